#pragma once
#include <memory>
#include <string>

#include "zav/CanShowResult.h"
#include "zav/ZavConfig.h"

namespace ZavNS {

class ZavCallbackManager;

// What the hosting game shows for the center. The center keeps a plain pointer: the host keeps its
// implementation alive while the center runs, or clears it with ZavSdk::SetZavUIInterface(nullptr).
class ZavUIInterface {
public:
    virtual ~ZavUIInterface() = default;
    virtual void OpenZav(std::shared_ptr<const ZavConfig> config, ZavCallbackManager& zavCallbackManager) = 0;
    virtual void ShowCollectPanel(const std::string& name, const CanShowResult& result) = 0;
    virtual void CollectAdFinish(bool isSuccess) = 0;
};

}  // namespace ZavNS

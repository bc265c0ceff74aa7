#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "zav/ZavConfig.h"
#include "zav/ZavRecords.h"

namespace ZavNS {

class ZavCenterCanvas;

// One layout of the cash-out center: what it shows and which item a cash-out request is for.
class ZavCenterCanvasInterface : public eng::Component {
public:
    virtual void Init(ZavCenterCanvas& zavCenterCanvas, std::shared_ptr<const ZavConfig> zavConfig) = 0;
    virtual void BeforeShowZavPanel() = 0;
    virtual ZavItem GetSubmitItem() = 0;
    virtual void UpdateAmount() = 0;
};

}  // namespace ZavNS

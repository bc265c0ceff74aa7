#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/format/Json.h"
#include "plinth/AttributionInfo.h"

namespace eng {
class GameObject;
}

namespace PlinthNS {

class PlinthConfig;

// Hands the install's attribution to the game's listener, once. The SDK-specific subclass starts
// its SDK; conversion data arrives on the main thread.
class AttributionHelper {
public:
    using Listener = std::function<void(const AttributionInfo&)>;

    virtual ~AttributionHelper() = default;

    virtual std::string getAttrName() const = 0;
    virtual std::string getAttrVersion() const = 0;
    virtual void InnerInit(eng::GameObject& owner, const PlinthConfig& config) = 0;
    virtual std::string GetAttributionDeviceId() const = 0;

    void Init(eng::GameObject& owner, const PlinthConfig& config) { InnerInit(owner, config); }
    // The SDK's conversion data, a text-keyed map; each report replaces `info`.
    void OnConversionData(const eng::Json& data);
    // Every frame: calls the listener the first time both it and `info` exist, and logs "attr_on".
    void Update();

    std::optional<AttributionInfo> info;
    Listener attributionInfoDelegate;
    bool hasCall = false;
};

}  // namespace PlinthNS

#pragma once
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/FrameUpdates.h"
#include "engine/scene/Component.h"
#include "plinth/AttributionHelper.h"
#include "plinth/AttributionInfo.h"
#include "plinth/PlinthConfig.h"
#include "plinth/PlinthHeartbeat.h"
#include "plinth/PlinthLogItem.h"
#include "plinth/StaticInfo.h"

namespace PlinthNS {

// The ads and analytics kit's scene object: one per run, surviving scene loads. It reads its
// configuration, starts the adverts, attribution, analytics and the heartbeat, and then, every
// frame, drives the analytics sender, the advert reloads and the attribution hand-over. The static
// calls may be made before it exists; Log may be called from any thread.
class Plinth : public eng::Component {
public:
    static constexpr const char* SDK_VERSION = "v0.2.2";

    // The live object, or null.
    static Plinth* instance;
    // Set once the configuration has been read.
    static std::optional<PlinthConfig> config;

    StaticInfo staticInfo;
    bool hasInit = false;

    // A second object removes itself at once; the first marks itself to survive scene loads.
    void Awake() override;
    // The live object's end is the end of the run: adverts, attribution and queued events go.
    void OnDestroy() override;

    // Also run on the object's first frame, once every object made with it has woken.
    void Init();
    void RunAfterGetConfig(std::optional<PlinthConfig> config);
    // The per-frame step.
    void Update();

    static void SetAttributionInfoListener(AttributionHelper::Listener listener);
    static std::optional<AttributionInfo> GetAttributionInfo();

    static void Log(std::string_view eventName);
    static void Log(std::string_view eventName, const PlinthParams& params);
    static void Log(std::string_view eventName, const std::map<std::string, std::string>& params);
    static void Log(PlinthLogItem logItem);
    // Parameters that all have a text; the record is put together in kept buffers, not on the heap.
    static void Log(std::string_view eventName, std::span<const LogField> params);
    static void LogPaySuccess(const std::string& store, const std::string& transactionID,
                              const std::string& productID, const std::string& purchaseDate, double price,
                              const std::string& priceString, const std::string& currency);
    // Empty until the kit has started.
    static StaticInfo GetStaticInfo();

    // The run's attribution helper (the install-attribution one).
    static AttributionHelper& Attribution();

private:
    void EndRun();
    void AddDumpSections();

    bool _initStarted = false;
    PlinthHeartbeat _heartbeat;
    eng::Subscription _update;
};

}  // namespace PlinthNS

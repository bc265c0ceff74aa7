#pragma once
#include <optional>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/format/Json.h"
#include "engine/task/Scheduler.h"

namespace PlinthNS::testsdk {

// What the attribution SDK calls back with (on the main thread).
class AttributionSdkListener {
public:
    virtual ~AttributionSdkListener() = default;
    virtual void onConversionDataSuccess(const eng::Json& conversionData) = 0;
};

// A TEST attribution SDK, standing in for the install-attribution vendor's: it knows nothing of
// real installs. After a delay it reports conversion data: "af_status" "Organic", or by the
// settings "Non-organic" with "media_source", "campaign" and "af_siteId"; it may report more than
// once, as the vendor's SDK does.
//
// Settings: attribution.delay_ms (1000), attribution.status ("Organic" or "Non-organic"),
// attribution.media_source, attribution.campaign, attribution.site_id, attribution.reports (1).
class TestAttributionSdk {
public:
    static constexpr const char* Name = "TestAttribution";
    static constexpr const char* Version = "1.0.0-test";

    struct Options {
        int delayMs = 1000;
        bool nonOrganic = false;
        std::string mediaSource = "test_network";
        std::string campaign = "test_campaign";
        std::string siteId = "test_site";
        int reports = 1;
        static Options FromSettings();
        // Tells the settings which keys are read here.
        static void Declare();
    };

    // Without options the settings are read when the SDK starts.
    explicit TestAttributionSdk(std::optional<Options> options = std::nullopt) : _given(std::move(options)) {}

    // Made from the engine's device id, so it stays the same across runs.
    std::string GetDeviceId() const;
    void SetIsDebug(bool on) { _debug = on; }
    bool IsDebug() const { return _debug; }
    void SetCollectAndroidId(bool on) { _collectAndroidId = on; }
    bool CollectsAndroidId() const { return _collectAndroidId; }
    // Starts the reports; they go to `listener` while `listenerGuard` lives. Starting again
    // restarts them.
    void Start(const std::string& devKey, AttributionSdkListener& listener, eng::Guard listenerGuard);
    bool Started() const { return _started; }
    int Reported() const { return _reported; }

private:
    void ScheduleReport();
    eng::Json ConversionData() const;

    std::optional<Options> _given;
    Options _options;
    bool _debug = false;
    bool _collectAndroidId = false;
    bool _started = false;
    int _reported = 0;
    AttributionSdkListener* _listener = nullptr;
    eng::Guard _listenerGuard;
    eng::Subscription _timer;
};

}  // namespace PlinthNS::testsdk

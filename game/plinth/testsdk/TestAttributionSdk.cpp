/*
 * Plays an install-attribution SDK with made-up data. Start picks the options and resets the
 * count, then a timer delivers each report and books the next one until the wanted number is
 * reached. The reports differ only in whether they claim to be the first launch.
 */
#include "plinth/testsdk/TestAttributionSdk.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/format/Md5.h"

namespace PlinthNS::testsdk {

void TestAttributionSdk::Options::Declare() {
    for (const char* key : {"attribution.delay_ms", "attribution.status", "attribution.media_source",
                            "attribution.campaign", "attribution.site_id", "attribution.reports"})
        eng::Settings::Known(key);
}

TestAttributionSdk::Options TestAttributionSdk::Options::FromSettings() {
    Declare();
    Options o;
    // A negative delay becomes 0.
    o.delayMs = std::max(0, eng::Settings::GetInt("attribution.delay_ms", o.delayMs));
    // Only the exact text "Non-organic" counts; any other spelling gives an organic install.
    o.nonOrganic = eng::Settings::GetString("attribution.status", "Organic") == "Non-organic";
    o.mediaSource = eng::Settings::GetString("attribution.media_source", o.mediaSource);
    o.campaign = eng::Settings::GetString("attribution.campaign", o.campaign);
    o.siteId = eng::Settings::GetString("attribution.site_id", o.siteId);
    // At least one report is sent and at most 100: 0 becomes 1, and 500 becomes 100.
    o.reports = std::clamp(eng::Settings::GetInt("attribution.reports", o.reports), 1, 100);
    return o;
}

// The first 16 of the hash's 32 hex digits, so the id has 21 characters with its prefix.
std::string TestAttributionSdk::GetDeviceId() const {
    return "test-" + eng::Md5Hex(eng::Platform::DeviceId()).substr(0, 16);
}

void TestAttributionSdk::Start(const std::string&, AttributionSdkListener& listener, eng::Guard listenerGuard) {
    // Options given to the constructor win; otherwise the settings are read anew at every start.
    _options = _given ? *_given : Options::FromSettings();
    _listener = &listener;
    _listenerGuard = std::move(listenerGuard);
    _started = true;
    _reported = 0;
    ScheduleReport();
}

void TestAttributionSdk::ScheduleReport() {
    _timer = eng::Timer::After(
        _options.delayMs,
        [this] {
            // With the listener gone the chain ends here, as nothing more is booked.
            if (!_listenerGuard.Alive()) return;
            // Counted before the data is built, so the first report sees 1 and has is_first_launch
            // true. With reports = 3 the counts are 1, 2 and 3, and the third books no more.
            ++_reported;
            if (_reported < _options.reports) ScheduleReport();
            eng::Json data = ConversionData();
            if (_debug) eng::log::Info("testattribution: conversion data " + data.dump());
            _listener->onConversionDataSuccess(data);
        },
        false);
}

eng::Json TestAttributionSdk::ConversionData() const {
    if (!_options.nonOrganic) return eng::Json{{"af_status", "Organic"}, {"is_first_launch", _reported == 1}};
    return eng::Json{{"af_status", "Non-organic"},
                     {"media_source", _options.mediaSource},
                     {"campaign", _options.campaign},
                     {"af_siteId", _options.siteId},
                     {"is_first_launch", _reported == 1}};
}

}  // namespace PlinthNS::testsdk

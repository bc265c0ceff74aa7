#pragma once
#include <optional>
#include <string>

#include "engine/format/Json.h"

namespace PlinthNS {

// Facts about the device and the install, gathered once when the kit starts; every analytics
// record carries them.
struct StaticInfo {
    std::string gameName;
    std::string pn;
    std::string deviceid;
    std::string platform;
    std::string idfa;
    std::string uid;
    std::string sessionId;
    std::string idfv;
    std::string android_id;
    std::string attrid;
    std::optional<std::string> band;
    std::string model;
    std::string deviceName;
    std::string systemVersion;
    std::string network;

    // Main thread (it reads the engine's platform facts).
    static StaticInfo Build(const std::optional<std::string>& gameName, std::string attributionDeviceId);
};

}  // namespace PlinthNS

#include "plinth/StaticInfo.h"

#include <random>
#include <stdexcept>
#include <utility>

#include "engine/core/Platform.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

namespace {

// The advertising id and the Android id come from the phone's system services; a desktop build
// has neither, which is the same outcome as a phone that refuses them.
std::runtime_error Unavailable(const char* what) {
    return std::runtime_error(std::string(what) + " is not available on " + eng::Platform::PlatformName());
}

std::string NetworkName() {
    // The engine knows only whether a network is reachable, not which kind.
    return eng::Platform::NetworkReachable() ? "wifi" : "none";
}

int SessionSalt() {
    // Not the game's seeded generator: the kit must not shift the board's random sequence.
    std::random_device device;
    return std::uniform_int_distribution<int>(0, 99)(device);
}

}  // namespace

StaticInfo StaticInfo::Build(const std::optional<std::string>& gameName, std::string attributionDeviceId) {
    StaticInfo info;
    info.gameName = gameName.value_or("");
    info.pn = std::string(eng::Platform::AppId());
    info.deviceid = eng::Platform::DeviceId();
    info.platform = "android";
    PlinthBase::Log("get idfa catch exception", Unavailable("the advertising id"));
    info.sessionId = info.deviceid + "_" + std::to_string(PlinthBase::GetTimestamp()) + "_" + std::to_string(SessionSalt());
    PlinthBase::Log("get android id catch exception", Unavailable("the android id"));
    info.attrid = std::move(attributionDeviceId);
    info.model = eng::Platform::DeviceModel();
    info.deviceName = eng::Platform::DeviceModel();
    info.systemVersion = eng::Platform::SystemInfo();
    info.network = NetworkName();
    return info;
}

}  // namespace PlinthNS

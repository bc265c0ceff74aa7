#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Lifetime.h"
#include "plinth/AdTypes.h"
#include "plinth/MediationSdk.h"
#include "plinth/PlinthEvent.h"

namespace PlinthNS {

// What tells the rewarded video from the interstitial: the log texts, the analytics type and the
// SDK calls that prepare, load, ask about and show a placement of the format.
struct FullScreenAdFormat {
    using Load = void (MediationSdk::*)(const std::string& placementId, const MediationSdk::Extra& extra);
    using Ready = bool (MediationSdk::*)(const std::string& placementId);
    using Show = void (MediationSdk::*)(const std::string& placementId);

    std::string_view tag;     // "[reward]"
    std::string_view plural;  // "rewarded videos"
    std::string_view noun;    // "reward", as in "load reward rv_0001"
    PlinthAdType type;
    Load prepare;  // once, when the placement is set up; null when the format needs nothing
    Load load;
    Ready ready;
    Show show;
};

// One full-screen advert placement kept loaded and shown for the game: the part the rewarded and
// the interstitial controllers share. The SDK's callbacks reach it through the format's listener
// object on any SDK thread: the status, the playing flag, the log and the analytics change in the
// callback itself, while the game hears of it one frame later on the main thread.
class FullScreenAdController {
public:
    // Tells the game's listener, given the ad entry of the show request.
    using TellGame = std::function<void(const std::string& adEntry)>;

    static constexpr size_t MinPlacementLength = 4;

    FullScreenAdController(const FullScreenAdController&) = delete;
    FullScreenAdController& operator=(const FullScreenAdController&) = delete;

    // A placement id shorter than 4 characters leaves the format off.
    void Init(const std::optional<std::string>& id, MediationSdk& sdk);
    void TryLoad();
    bool Ready() const;
    void Show(const std::string& adEntry);
    eng::Guard GetGuard() const { return _lifetime.GetGuard(); }

    // The placement name of the game's current show request.
    void SetAdEntry(std::string adEntry);
    std::string AdEntry() const;

    // The reactions to the SDK's callbacks; `line` is the callback's own log line.
    void Loaded(std::string_view line, const std::string& placementId);
    void LoadFailed(std::string_view callback, const std::string& placementId, const AdError& error);
    void Started(std::string_view line, const std::string& placementId, const AdCallbackInfo& info, TellGame tell);
    // Playing ends and the next advert is asked for before the game hears of the close.
    void Closed(std::string_view line, TellGame tell);
    void Clicked(std::string_view line, const std::string& placementId, const AdCallbackInfo& info, TellGame tell);
    void Tell(std::string_view line, TellGame tell);

    bool hasInit = false;
    std::string placementId;
    // Written by SDK callbacks on their threads.
    std::atomic<LoadingStatus> status{LoadingStatus::UNKNOW};
    std::atomic<bool> isPlaying{false};

protected:
    explicit FullScreenAdController(const FullScreenAdFormat& format) : _format(format) {}
    ~FullScreenAdController() = default;

private:
    void TellNextFrame(TellGame tell);

    const FullScreenAdFormat& _format;
    MediationSdk* _sdk = nullptr;
    mutable std::mutex _mutex;
    std::string _adEntry;
    eng::Lifetime _lifetime;
};

}  // namespace PlinthNS

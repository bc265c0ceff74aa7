#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Lifetime.h"

namespace PlinthNS {

// The kit's configuration, read from "PlinthConfig.json" in the packaged-assets folder.
class PlinthConfig {
public:
    std::optional<std::string> gameName;
    // Keys of three attribution vendors; only the install-attribution key is used here.
    std::optional<std::string> attributionKey;
    std::optional<std::string> attributionKey2;
    std::optional<std::string> attributionKey3;
    std::optional<std::string> attributionChannel;
    std::string appleid;  // no Apple build: always empty
    std::optional<std::string> mediationAppId;
    std::optional<std::string> mediationAppKey;
    std::optional<std::string> rewardPlacementId;
    std::optional<std::string> interstitialPlacementId;
    std::optional<std::string> bannePlacementId;
    int bannerWidth = 0;
    int bannerHeight = 0;
    bool chn = false;
    std::optional<std::string> adtag;
    bool debug = false;

    // Receives the configuration read from the file (none when that failed) and returns the one
    // the kit is to use.
    using Loader = std::function<std::optional<PlinthConfig>(std::optional<PlinthConfig>)>;
    using Callback = std::function<void(std::optional<PlinthConfig>)>;

    static inline Loader configLoader;
    static constexpr const char* fileName = "PlinthConfig.json";
    static inline Callback configCallback;

    static void SetPlinthConfigLoader(Loader loader);
    // Reads the file, runs the loader, then hands the result to `callback` (on the main thread,
    // while `owner` lives).
    static void GetConfig(eng::Guard owner, Callback callback);
    // None, after logging why, for an empty text, one that is not a JSON object, or a field of the
    // wrong type. Missing banner sizes, and sizes that cannot fit the screen, take the defaults.
    static std::optional<PlinthConfig> ParseFileContent(std::string_view text);
    // One line listing every field.
    std::string toString() const;

    // The banner defaults for the current screen: width − 10 wide, a sixth of that high.
    static int DefaultBannerWidth();
    static int DefaultBannerHeight();
};

}  // namespace PlinthNS

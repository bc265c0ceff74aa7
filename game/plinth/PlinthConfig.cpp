/*
 * Turns the packaged JSON file into a PlinthConfig and lets an optional loader replace the result
 * before the callback gets it. GetConfig starts the read, and ParseFileContent fills the fields
 * and checks the banner sizes against the screen. A failed read or parse travels on as an empty
 * optional, through the loader to the callback. Loader and callback are static: the loader must be
 * set before the read finishes, and a second GetConfig replaces the callback of the first.
 */
#include "plinth/PlinthConfig.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/format/Json.h"
#include "plinth/PlinthBase.h"

namespace PlinthNS {

namespace {

// A screen not known yet counts as the reference phone width.
int ScreenWidth() {
    int w = eng::Platform::ScreenSize().x;
    // Widths up to 10 are refused because the default banner is 10 pixels narrower than the screen
    // and would otherwise be zero or negative.
    return w > 10 ? w : 1080;
}

int ScreenHeight() {
    int h = eng::Platform::ScreenSize().y;
    return h > 0 ? h : 1920;
}

void ReadText(const eng::Json& json, const char* key, std::optional<std::string>& out) {
    auto it = json.find(key);
    // A missing key and an explicit null are treated alike: the field stays unset.
    if (it == json.end() || it->is_null()) return;
    std::string value, error;
    // Converted into a local first, so `out` changes only on success. The exception ends the whole
    // parse and is caught in ParseFileContent.
    if (!eng::AsString(*it, value, &error)) throw std::runtime_error(std::string("\"") + key + "\": " + error);
    out = std::move(value);
}

void ReadFlag(const eng::Json& json, const char* key, bool& out) {
    auto it = json.find(key);
    // Without a value the flag keeps the default it has in the class.
    if (it == json.end() || it->is_null()) return;
    std::string error;
    if (!eng::AsBool(*it, out, &error)) throw std::runtime_error(std::string("\"") + key + "\": " + error);
}

// A size outside 1..limit would put the banner off the screen: the default takes its place.
int ReadSize(const eng::Json& json, const char* key, int fallback, int limit) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    // A wrong type fails the whole configuration, while a number out of range only costs this
    // field. A value written as 320.0 is not an integer here and throws.
    if (!it->is_number_integer())
        throw std::runtime_error(std::string("\"") + key + "\": expected an integer, got " + it->type_name());
    int32_t value = 0;
    // The conversion also fails for integers beyond 32 bits, which then take the fallback. On a
    // 1080-pixel-wide screen a bannerWidth of 1200 is over the limit and becomes 1070.
    if (!eng::AsInt32(*it, value) || value < 1 || value > limit) {
        eng::log::Warning(std::string("Plinth ") + key + " " + it->dump() + " does not fit a " + std::to_string(limit) +
                          "-pixel screen; using " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

// An unset text prints as null and an empty one as nothing, so the two can be told apart in the
// log.
std::string Show(const std::optional<std::string>& text) { return text ? *text : "null"; }

}  // namespace

void PlinthConfig::SetPlinthConfigLoader(Loader loader) { configLoader = std::move(loader); }

int PlinthConfig::DefaultBannerWidth() { return ScreenWidth() - 10; }
// Integer division rounds down: a 1080-pixel-wide screen gives 1070 / 6 = 178.
int PlinthConfig::DefaultBannerHeight() { return (ScreenWidth() - 10) / 6; }

void PlinthConfig::GetConfig(eng::Guard owner, Callback callback) {
    configCallback = std::move(callback);
    PlinthBase::ReadStreamAssetsFile(fileName, std::move(owner), [](std::optional<std::string> text) {
        // An unreadable file is passed on as an empty text, so it takes the same logged failure
        // path as an empty one.
        std::optional<PlinthConfig> config = ParseFileContent(text.value_or(""));
        if (configLoader) {
            eng::log::Info("Plinth run config loader");
            // The loader also runs when the file failed, so it can supply a whole configuration by
            // itself. Its result is not checked again: a PlinthConfig it builds from scratch has
            // banner sizes of 0 unless it sets them.
            config = configLoader(std::move(config));
        }
        if (configCallback) {
            eng::log::Info("config load finish and callback");
            configCallback(std::move(config));
        }
    });
}

std::optional<PlinthConfig> PlinthConfig::ParseFileContent(std::string_view text) {
    std::optional<eng::Json> json;
    if (!text.empty()) json = eng::ParseJson(text);
    if (!json || !json->is_object()) {
        eng::log::Error("Plinth fail to read config file");
        return std::nullopt;
    }
    // The fields are read into a local object, so one bad field discards everything read before it
    // and no half-filled configuration gets out.
    try {
        PlinthConfig c;
        ReadText(*json, "gameName", c.gameName);
        ReadText(*json, "attributionKey", c.attributionKey);
        ReadText(*json, "attributionKey2", c.attributionKey2);
        ReadText(*json, "attributionKey3", c.attributionKey3);
        ReadText(*json, "attributionChannel", c.attributionChannel);
        ReadText(*json, "mediationAppId", c.mediationAppId);
        ReadText(*json, "mediationAppKey", c.mediationAppKey);
        ReadText(*json, "rewardPlacementId", c.rewardPlacementId);
        ReadText(*json, "interstitialPlacementId", c.interstitialPlacementId);
        ReadText(*json, "bannePlacementId", c.bannePlacementId);
        c.bannerWidth = ReadSize(*json, "bannerWidth", DefaultBannerWidth(), ScreenWidth());
        // The height may take at most half the screen: 960 on one 1920 pixels high.
        c.bannerHeight = ReadSize(*json, "bannerHeight", DefaultBannerHeight(), ScreenHeight() / 2);
        ReadFlag(*json, "chn", c.chn);
        ReadText(*json, "adtag", c.adtag);
        ReadFlag(*json, "debug", c.debug);
        eng::log::Info("Plinth load config success from file ");
        return c;
    } catch (const std::exception& e) {
        eng::log::Error(std::string("get config from file getting unknow error ") + e.what());
        return std::nullopt;
    }
}

std::string PlinthConfig::toString() const {
    return "{gameName=" + Show(gameName) + ", attributionKey=" + Show(attributionKey) +
           ", attributionKey2=" + Show(attributionKey2) + ", attributionKey3=" + Show(attributionKey3) +
           ", attributionChannel=" + Show(attributionChannel) + ", appleid=" + appleid +
           ", mediationAppId=" + Show(mediationAppId) + ", mediationAppKey=" + Show(mediationAppKey) +
           ", rewardPlacementId=" + Show(rewardPlacementId) +
           ", interstitialPlacementId=" + Show(interstitialPlacementId) +
           ", bannePlacementId=" + Show(bannePlacementId) + ", bannerWidth=" + std::to_string(bannerWidth) +
           ", bannerHeight=" + std::to_string(bannerHeight) + ", chn=" + (chn ? "True" : "False") +
           ", adtag=" + Show(adtag) + ", debug=" + (debug ? "True" : "False") + "}";
}

}  // namespace PlinthNS

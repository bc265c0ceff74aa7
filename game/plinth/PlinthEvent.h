/*
 * Fixes the texts that analytics records use for event names and advert types, and turns an advert
 * type into its text at compile time or at run time.
 */
#pragma once
#include <string_view>

namespace PlinthNS {

// Event names and advert type texts of the kit's analytics records.
namespace PlinthEvent {
inline constexpr std::string_view GAME_START = "game_start";
inline constexpr std::string_view ATTR_ON = "attr_on";
inline constexpr std::string_view HEARTBEAT = "heartbeat";
inline constexpr std::string_view AD_LOAD = "ad_load";
inline constexpr std::string_view AD_LOAD_FAIL = "ad_load_fail";
inline constexpr std::string_view AD_SHOW = "ad_show";
inline constexpr std::string_view AD_SHOW_FAIL = "ad_show_fail";
inline constexpr std::string_view AD_CLICK = "ad_click";
inline constexpr std::string_view PAY_SUCCESS = "pay_success";
inline constexpr std::string_view AD_TYPE_REWARD = "reward";
inline constexpr std::string_view AD_TYPE_INTERSTITIAL = "interstitial";
inline constexpr std::string_view AD_TYPE_BANNER = "banner";
}  // namespace PlinthEvent

enum class PlinthAdType { reward = 0, interstitial = 1, banner = 2 };

constexpr std::string_view AdTypeName(PlinthAdType type) {
    switch (type) {
        case PlinthAdType::reward: return PlinthEvent::AD_TYPE_REWARD;
        case PlinthAdType::interstitial: return PlinthEvent::AD_TYPE_INTERSTITIAL;
        case PlinthAdType::banner: return PlinthEvent::AD_TYPE_BANNER;
    }
    // Reached only by a value outside the three enumerators, such as a cast of 3; it is then named
    // "reward", so a caller gets a non-empty text for any input.
    return PlinthEvent::AD_TYPE_REWARD;
}

}  // namespace PlinthNS

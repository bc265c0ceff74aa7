/*
 * Holds the small enumerations the advert code shares, and the text form of a loading status.
 */
#pragma once
#include <string_view>

namespace PlinthNS {

enum class LoadingStatus { LOADING = 0, SUCCESS = 1, FAILED = 2, UNKNOW = 3 };
enum class BannerPos { TOP = 0, BOTTOM = 1 };
enum class Adtype { REWARD = 0, INTER = 1, BANNER = 2 };

constexpr std::string_view StatusName(LoadingStatus status) {
    switch (status) {
        case LoadingStatus::LOADING: return "LOADING";
        case LoadingStatus::SUCCESS: return "SUCCESS";
        case LoadingStatus::FAILED: return "FAILED";
        case LoadingStatus::UNKNOW: return "UNKNOW";
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return "UNKNOW";
}

}  // namespace PlinthNS

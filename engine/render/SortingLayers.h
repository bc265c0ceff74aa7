#pragma once
#include <string_view>

namespace eng {

// The sorting layers, lowest first: "Default", "UI", "OverUI". Drawing order is sorting layer,
// then sorting order, then (world drawings) distance from the camera, farther first.
namespace SortingLayers {
// Index of a layer name; an unknown name counts as "Default" (with one warning per name).
int Index(std::string_view name);
}  // namespace SortingLayers

}  // namespace eng

/*
 * Finds a layer's rank by linear search in a fixed table whose order is the drawing order.
 */
#include "engine/render/SortingLayers.h"

#include <array>
#include <set>
#include <string>

#include "engine/core/Log.h"

namespace eng::SortingLayers {

int Index(std::string_view name) {
    static constexpr std::array<std::string_view, 3> names = {"Default", "UI", "OverUI"};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    static std::set<std::string, std::less<>> warned;
    // An empty name falls to 0 silently; insert succeeds once per name, so later lookups stay
    // quiet.
    if (!name.empty() && warned.insert(std::string(name)).second)
        log::Warning("unknown sorting layer \"" + std::string(name) + "\" drawn as \"Default\"");
    return 0;
}

}  // namespace eng::SortingLayers

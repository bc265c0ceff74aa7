#pragma once
#include <string>
#include <string_view>

namespace eng {

// Joins text pieces with one allocation. Preferred over `"literal" + std::string(...)`, which
// g++ 12 also flags with a false -Wrestrict warning in optimised builds.
template <class... Parts>
std::string Concat(const Parts&... parts) {
    std::string out;
    out.reserve((std::string_view(parts).size() + ... + 0));
    (out.append(std::string_view(parts)), ...);
    return out;
}

}  // namespace eng

#pragma once
// A stored document that nests deeper than any JSON writer could write it: {"_id": 1, name: x}
// where x holds `depth` documents (type 0x03) or arrays (0x04) one in another, each under the key
// "0". Built byte by byte, in one pass.
#include <cstddef>
#include <string>
#include <string_view>

inline std::string NestedBson(int depth, char type, std::string_view name) {
    const size_t wrappers = size_t(depth) - 1;  // levels around the innermost, empty one
    const size_t nested = 5 + 8 * wrappers;     // each adds its length, type, "0\0" and terminator
    const size_t top = 4 + (1 + 4 + 4) + (1 + name.size() + 1) + nested + 1;
    std::string b;
    b.reserve(top);
    auto int32 = [&](size_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    int32(top);
    b += '\x10';
    b += std::string_view("_id\0", 4);
    int32(1);
    b += type;
    b += name;
    b += '\0';
    for (size_t i = 0; i < wrappers; ++i) {
        int32(nested - 8 * i);
        b += type;
        b += std::string_view("0\0", 2);
    }
    int32(5);
    b += '\0';
    b.append(wrappers + 1, '\0');
    return b;
}

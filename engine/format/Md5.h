#pragma once
#include <string>
#include <string_view>

namespace eng {

// MD5 of the bytes of `data`, two lower-case hex digits per byte (32 characters).
std::string Md5Hex(std::string_view data);

}  // namespace eng

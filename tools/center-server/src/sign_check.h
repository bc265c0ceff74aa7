#pragma once

#include <string>
#include <string_view>

namespace center {

// Lower-case hexadecimal MD5 digest of the bytes of `text`.
std::string Md5Hex(std::string_view text);

// The "sign" header the game sends: MD5 of the raw body bytes followed directly by the secret.
std::string SignOf(std::string_view body, std::string_view secret);

// True when `header` is exactly SignOf(body, secret); compared in constant time.
bool SignMatches(std::string_view body, std::string_view secret, std::string_view header);

}  // namespace center

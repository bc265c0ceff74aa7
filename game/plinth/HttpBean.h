#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PlinthNS {

enum class HttpMethod { GET = 0, POST = 1, POSTJSON = 2 };

// One request of the kit, as the retry manager replays it.
struct HttpBean {
    HttpMethod method = HttpMethod::GET;
    std::string url;
    std::string rawbody;
    std::optional<std::vector<std::pair<std::string, std::string>>> headers;
};

}  // namespace PlinthNS

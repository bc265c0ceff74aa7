#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST", or another method token
    std::string url;             // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Both time-outs always apply; a value of 0 or less means the default. On a fixed-step clock
    // the total time-out counts game time (see HttpClient).
    int timeoutMs = 10000;
    int connectTimeoutMs = 5000;
    size_t maxBytes = 256 * 1024;  // a longer answer ends the transfer with "response too large"
};

struct HttpResponse {
    long status = 0;    // the HTTP status; 0 when no answer came
    // Empty on success; else a fixed text saying what failed (the transport's error, "HTTP <status>"
    // for a non-2xx answer), followed by ": " and the details of this one try when there are any.
    std::string error;
    std::string body;   // the answer's body (also for a non-2xx answer); empty after a transport error
    bool timedOut = false;  // no answer within the request's time-outs
    bool Ok() const { return error.empty(); }
    // What failed without the details of this try (how many milliseconds a time-out took, which
    // port refused): two tries that failed the same way have the same kind.
    std::string_view ErrorKind() const {
        std::string_view text = error;
        return text.substr(0, text.find(": "));
    }
};

}  // namespace eng

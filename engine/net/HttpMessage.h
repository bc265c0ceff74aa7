#pragma once
#include <cstddef>
#include <string>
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
    std::string error;  // empty on success; the transport's error, or "HTTP <status>" for a non-2xx answer
    std::string body;   // the answer's body (also for a non-2xx answer); empty after a transport error
    bool timedOut = false;  // no answer within the request's time-outs
    bool Ok() const { return error.empty(); }
};

}  // namespace eng

#pragma once
#include <vector>

#include "engine/net/HttpBackend.h"

namespace eng::web {

// HttpClient's transfers in the browser, on the page's fetch(). The browser runs them and hands the
// answers over between frames; Collect passes them on, so completions still come from
// HttpClient::Poll on the main loop. Both time-outs apply: the connect time-out until the answer's
// headers arrive (a page cannot see the connection itself), the total one until its last byte. A
// body larger than the cap stops the transfer. Errors read as on the desktop: "HTTP <status>" for
// a non-2xx answer, "response too large", "Timeout was reached: ..." (timedOut set), and
// "Couldn't connect to server: ..." for every other failure, which is all a page is told of a
// refused connection, a failed name lookup or a cross-origin refusal.
class FetchBackend final : public HttpBackend {
public:
    FetchBackend();
    ~FetchBackend() override;
    FetchBackend(const FetchBackend&) = delete;
    FetchBackend& operator=(const FetchBackend&) = delete;

    void Start(Id id, HttpRequest request) override;
    void Cancel(Id id) override;
    void Collect(std::vector<Ended>& out) override;
    // A page cannot wait: answers arrive only once the frame has returned to the browser.
    bool WaitForEnd(std::chrono::milliseconds) override { return false; }

    // How a transfer ended, as the page reports it.
    enum class Outcome { Answered = 0, TimedOut = 1, TooLarge = 2, Failed = 3 };
    void OnEnded(Id id, Outcome outcome, long status, const char* message, const char* body, size_t size);

private:
    std::vector<Ended> _ended;
};

}  // namespace eng::web

#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/net/HttpBackend.h"

namespace eng {

// The schemes a redirect from `url` may lead to, in curl's list form. An answer sent over TLS is
// never followed down to plain http: the next request would carry its body and headers (a signed
// POST, say) in the clear. Only a plain http origin may be sent on to either.
const char* RedirectSchemes(std::string_view url);

// libcurl's multi interface on a worker thread of its own, which the first transfer starts, with
// curl and its TLS library (and loads them: see CurlLibrary). Until then the backend costs no
// thread and none of their memory, which a game that is not on line never needs. Name resolution, connecting, TLS and
// certificate checks all happen there, so no frame ever waits on them; the main thread only hands
// requests over and collects ended transfers under a short lock. curl's resolver threads are
// never joined (quick exit): a lookup that hangs holds up neither a cancel nor the exit.
class CurlBackend final : public HttpBackend {
public:
    CurlBackend();
    ~CurlBackend() override;
    CurlBackend(const CurlBackend&) = delete;
    CurlBackend& operator=(const CurlBackend&) = delete;

    void Start(Id id, HttpRequest request) override;
    void Cancel(Id id) override;
    void Collect(std::vector<Ended>& out) override;
    bool WaitForEnd(std::chrono::milliseconds bound) override;
    bool WakesLoopOnEnd() const override { return true; }

    struct Transfer;
    struct Shared;

private:
    std::shared_ptr<Shared> _shared;
    std::thread _worker;
};

}  // namespace eng

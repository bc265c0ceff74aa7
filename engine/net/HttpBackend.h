#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/net/HttpMessage.h"

namespace eng {

// Where HttpClient's transfers run: libcurl on a thread of its own on the desktop, the browser's
// fetch in the web build. A backend never makes its caller wait on the network: Start and Cancel
// return at once, Collect hands over what has ended. All three are called on the main thread.
class HttpBackend {
public:
    using Id = uint64_t;
    struct Ended {
        Id id = 0;
        HttpResponse response;
    };

    virtual ~HttpBackend() = default;

    // `request` has passed HttpClient's checks (method token, address present, header text).
    // The time-outs and the size cap are the backend's to enforce.
    virtual void Start(Id id, HttpRequest request) = 0;
    // The transfer ends without being collected; an unknown or ended id is ignored.
    virtual void Cancel(Id id) = 0;
    // Appends the transfers that ended since the last call to `out`.
    virtual void Collect(std::vector<Ended>& out) = 0;
    // Blocks until a transfer ends or `bound` has passed; returns false at once when the backend
    // cannot wait (the browser delivers only between frames). For the fixed-step clock only.
    virtual bool WaitForEnd(std::chrono::milliseconds bound) = 0;
    // Whether the end of a transfer wakes a sleeping main loop (LoopWake::Wake), so that the loop
    // may sleep while its transfers only wait on the network. One that hands over only between
    // the frames it is given does not.
    virtual bool WakesLoopOnEnd() const { return false; }
};

// The platform's backend.
std::unique_ptr<HttpBackend> MakeDefaultHttpBackend();

}  // namespace eng

/*
 * Runs HTTP requests on the page's fetch() and queues their answers until the game collects them.
 * Start hands a request to JavaScript, which files it under owner pointer and id; when it ends,
 * the answer is copied into the program's memory and linkfall_fetch_ended passes it to OnEnded of
 * the owning backend, if that is still in the live list. OnEnded turns the outcome into a response
 * and queues it, and Collect empties the queue. Cancel and the destructor silence a transfer first
 * and abort it second.
 */
#include "engine/web/FetchBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/format/Json.h"

namespace eng {

std::unique_ptr<HttpBackend> MakeDefaultHttpBackend() { return std::make_unique<web::FetchBackend>(); }

}  // namespace eng

namespace eng::web {

namespace {

// Both defaults stand in for a request value of zero or less.
constexpr int kDefaultTimeoutMs = 10000;
constexpr int kDefaultConnectTimeoutMs = 5000;

// The live backends, so an answer for one that is gone is dropped instead of touching freed memory.
std::vector<FetchBackend*>& Live() {
    static std::vector<FetchBackend*> live;
    return live;
}

// Runs one transfer on fetch() with an AbortController for the time-outs, the size cap and Cancel.
// The answer goes back through linkfall_fetch_ended (outcome codes as FetchBackend::Outcome).
EM_JS(void, FetchStart, (void* owner, double id, const char* method, const char* url, const char* headersJson,
                         const char* body, size_t bodySize, int connectTimeoutMs, int timeoutMs, double maxBytes), {
    var all = Module['linkfallFetches'] || (Module['linkfallFetches'] = new Map());
    var key = owner + ':' + id;
    var controller = new AbortController();
    var entry = {controller : controller, why : 0, cancelled : false, timers : []};
    all.set(key, entry);
    function stop(why) {
        // The first reason wins and must be set before the abort: the aborted fetch merely
        // rejects, and the catch handler below reads the reason from here.
        if (entry.why == 0) entry.why = why;
        controller.abort();
    }
    entry.timers.push(setTimeout(function() { stop(1); }, connectTimeoutMs));
    entry.timers.push(setTimeout(function() { stop(1); }, timeoutMs));
    function end(outcome, status, message, bytes) {
        entry.timers.forEach(clearTimeout);
        all.delete(key);
        // Timers and map entry are cleared for a cancelled transfer too; only the report is
        // skipped, as its owner may be gone.
        if (entry.cancelled) return;
        // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte.
        var messageSize = lengthBytesUTF8(message) + 1;
        var messagePtr = _malloc(messageSize);
        stringToUTF8(message, messagePtr, messageSize);
        var size = bytes ? bytes.length : 0;
        var bodyPtr = _malloc(Math.max(size, 1));
        if (size) HEAPU8.set(bytes, bodyPtr);
        // Both buffers are freed right after this call, so the receiving side has to copy what it
        // keeps.
        _linkfall_fetch_ended(owner, id, outcome, status, messagePtr, bodyPtr, size);
        _free(bodyPtr);
        _free(messagePtr);
    }
    var init = {
        method : UTF8ToString(method),
        headers : JSON.parse(UTF8ToString(headersJson)),
        signal : controller.signal,
        redirect : 'follow',
        credentials : 'omit',
        cache : 'no-store'
    };
    if (bodySize > 0 || init.method == 'POST') init.body = HEAPU8.slice(body, body + bodySize);
    var status = 0;
    fetch(UTF8ToString(url), init)
        .then(function(response) {
            status = response.status;
            // Timer 0 is the connect time-out, pushed first. The total time-out keeps running
            // while the body is read.
            clearTimeout(entry.timers[0]);
            // A missing length counts as 0 and passes here; the running total in pump then
            // enforces the cap.
            var declared = Number(response.headers.get('content-length') || 0);
            if (declared > maxBytes) {
                stop(2);
                throw new Error('too large');
            }
            // Without a stream the whole body becomes a list of one chunk, the shape the next step
            // expects.
            if (!response.body) return response.arrayBuffer().then(function(b) { return [new Uint8Array(b)]; });
            var reader = response.body.getReader();
            var chunks = [];
            var total = 0;
            function pump() {
                return reader.read().then(function(part) {
                    if (part.done) return chunks;
                    // Counted even when a length was declared, since that gives the compressed
                    // size while the chunks arrive decompressed. With a cap of 1000, chunks of 600
                    // and 500 stop at 1100, before the second is kept.
                    total += part.value.length;
                    if (total > maxBytes) {
                        stop(2);
                        throw new Error('too large');
                    }
                    chunks.push(part.value);
                    return pump();
                });
            }
            return pump();
        })
        .then(function(chunks) {
            // Joins the chunks in order: 3 and 5 bytes land at offsets 0 and 3 of an 8-byte array.
            var total = chunks.reduce(function(n, c) { return n + c.length; }, 0);
            var bytes = new Uint8Array(total);
            var at = 0;
            chunks.forEach(function(c) {
                bytes.set(c, at);
                at += c.length;
            });
            // Any HTTP status counts as answered here, a 404 included; OnEnded adds the error
            // text.
            end(0, status, "", bytes);
        })
        .catch(function(error) {
            var why = entry.why;
            if (why == 1) end(1, 0, 'no answer within the time-out', null);
            else if (why == 2) end(2, status, "", null);
            else end(3, 0, String(error && error.message || error), null);
        });
});

// An id that is unknown or has already ended is ignored. Otherwise the abort makes the fetch
// reject, and end() then removes the entry without reporting.
EM_JS(void, FetchCancel, (void* owner, double id), {
    var all = Module['linkfallFetches'];
    var entry = all && all.get(owner + ':' + id);
    if (!entry) return;
    entry.cancelled = true;
    entry.controller.abort();
});

}  // namespace

FetchBackend::FetchBackend() { Live().push_back(this); }

FetchBackend::~FetchBackend() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    EM_ASM({
        var all = Module['linkfallFetches'];
        if (!all) return;
        all.forEach(function(entry, key) {
            // The colon keeps one owner from matching another whose number merely starts alike:
            // "12:" does not match "120:5".
            if (key.startsWith($0 + ':')) {
                entry.cancelled = true;
                entry.controller.abort();
            }
        });
    }, this);
}

void FetchBackend::Start(Id id, HttpRequest request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    int timeout = request.timeoutMs > 0 ? request.timeoutMs : kDefaultTimeoutMs;
    int connectTimeout = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kDefaultConnectTimeoutMs;
    // A header value that is not UTF-8 goes out with its bad bytes replaced rather than the
    // request throwing.
    std::string headersJson = headers.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The connect time-out never exceeds the total: with 3000 ms in total and no connect value,
    // the default 5000 becomes 3000. The pointers need to last only for this call, as the script
    // copies strings and body before it returns. Ids travel as doubles, exact up to 2^53.
    FetchStart(this, double(id), request.method.c_str(), request.url.c_str(), headersJson.c_str(),
               request.body.data(), request.body.size(), std::min(connectTimeout, timeout), timeout,
               double(request.maxBytes));
}

// Also drops an answer already queued, so Collect hands out nothing for this id afterwards.
void FetchBackend::Cancel(Id id) {
    FetchCancel(this, double(id));
    _ended.erase(std::remove_if(_ended.begin(), _ended.end(), [id](const Ended& e) { return e.id == id; }),
                 _ended.end());
}

void FetchBackend::Collect(std::vector<Ended>& out) {
    for (auto& ended : _ended) out.push_back(std::move(ended));
    _ended.clear();
}

void FetchBackend::OnEnded(Id id, Outcome outcome, long status, const char* message, const char* body,
                           size_t size) {
    Ended ended;
    ended.id = id;
    HttpResponse& r = ended.response;
    r.status = status;
    switch (outcome) {
        case Outcome::Answered:
            r.body.assign(body, size);
            // The body is kept for an error status as well, so a caller can still read what the
            // server said.
            if (status < 200 || status >= 300) r.error = "HTTP " + std::to_string(status);
            break;
        case Outcome::TimedOut:
            r.error = std::string("Timeout was reached: ") + message;
            r.timedOut = true;
            break;
        case Outcome::TooLarge:
            r.error = "response too large";
            break;
        case Outcome::Failed:
            r.error = std::string("Couldn't connect to server: ") + message;
            break;
    }
    _ended.push_back(std::move(ended));
}

}  // namespace eng::web

extern "C" EMSCRIPTEN_KEEPALIVE void linkfall_fetch_ended(void* owner, double id, int outcome, int status,
                                                          const char* message, const char* body, size_t size) {
    using eng::web::FetchBackend;
    auto& live = eng::web::Live();
    // The pointer is only compared until it is found in the list; the cast and the call come after
    // that.
    if (std::find(live.begin(), live.end(), owner) == live.end()) return;
    static_cast<FetchBackend*>(owner)->OnEnded(FetchBackend::Id(id), FetchBackend::Outcome(outcome), status,
                                               message, body, size);
}

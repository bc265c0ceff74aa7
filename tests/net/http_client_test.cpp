/*
 * Drives HttpClient against real HTTP and TLS servers on the loopback, and against a scripted
 * backend where a test must choose when and in which order transfers end. The servers answer from
 * threads of their own, while the client reports results from Poll on the test's thread, so
 * callbacks write to test locals without a lock. RunToEnd wraps the usual path of send, poll and
 * result; tests about timing or cancelling call Send, Settle and Poll themselves. Where a test has
 * both, the server is declared before the client, so the client is destroyed first.
 */
#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "engine/ScratchDir.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/net/CurlBackend.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

namespace {

using namespace std::chrono_literals;

// A server on a free loopback port, in its own thread. "/gate" answers only once Release() is called.
class LoopbackServer {
public:
    // Takes a ready-made server so that a test can add routes of its own or pass a TLS server; the
    // shared routes are added to whichever one it gets.
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {
        _server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        _server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        _server->Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            _entered = true;
            _changed.notify_all();
            // Waiting gives up the mutex, so Entered() and Release() can get in meanwhile. The 20
            // s bound lets the handler end even if no one releases it.
            _changed.wait_for(lock, 20s, [this] { return _released; });
            res.set_content("late", "text/plain");
        });
        // n bytes as a declared length, chunked, or compressible text (the client asks for gzip).
        _server->Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
            // Without "how" the body is sent as plain binary with a known length, so "/bytes?n=2"
            // answers "bb".
            size_t n = std::stoul(req.get_param_value("n"));
            std::string how = req.get_param_value("how");
            if (how == "chunked") {
                // The provider is called again and again with a growing offset until it calls
                // done(), and the client is never told a total. For n = 4000 that makes thirteen
                // pieces of 300 bytes and a last one of 100. n is captured by value because the
                // provider runs after this handler has returned.
                res.set_chunked_content_provider("application/octet-stream", [n](size_t offset, httplib::DataSink& sink) {
                    if (offset >= n) {
                        sink.done();
                        return true;
                    }
                    std::string part(std::min<size_t>(300, n - offset), 'c');
                    return sink.write(part.data(), part.size());
                });
            } else {
                res.set_content(std::string(n, 'b'), how == "text" ? "text/plain" : "application/octet-stream");
            }
        });
        // Keeps the whole request for the test to look at afterwards. The 201 shows that the
        // client passes on the server's own status and not a fixed 200.
        _server->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            _received = req;
            res.status = 201;
            res.set_content("got " + req.body, "text/plain");
        });
        // Counting on the server's side lets a test show that a request never left the client.
        _server->set_logger([this](const httplib::Request&, const httplib::Response&) {
            std::lock_guard lock(_mutex);
            ++_requests;
        });
        // Binding happens here and not in the thread, so the port is known before the thread
        // starts and Url() can read it without a lock.
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // A stop before the loop runs would be missed and the join would hang.
        while (!_server->is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // The gate is opened first, or a handler still waiting there would hold up the shutdown
        // for as long as its 20 s bound. The join comes last and must finish before the members
        // go, because the handlers use them through this.
        Release();
        _server->stop();
        _thread.join();
    }

    // The scheme changes the text alone; "https" makes sense when the constructor was given a TLS
    // server.
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port) + path;
    }
    void Release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    bool Entered() {
        std::lock_guard lock(_mutex);
        return _entered;
    }
    // Returns a copy made under the lock, as a later request would overwrite the stored one from a
    // server thread.
    httplib::Request Received() {
        std::lock_guard lock(_mutex);
        return _received;
    }
    int Requests() {
        std::lock_guard lock(_mutex);
        return _requests;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _changed;
    // This field and the three below are shared between the server's threads and the test, and are
    // read and written under _mutex. The two flags go from false to true once and stay there, so a
    // released gate remains open for later requests.
    bool _entered = false;
    bool _released = false;
    httplib::Request _received;
    int _requests = 0;
};

// Polls as a frame loop would; the limit only keeps a broken client from hanging the test run.
template <class Done>
void PollUntil(HttpClient& client, Done done) {
    // The condition is tested before the first Poll, so one that already holds costs nothing.
    // Running out of time is not reported: the loop just ends, and the caller has to check the
    // condition again.
    auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
}

// Sends one request and polls until its callback has run. If that does not happen in time, the
// caller gets status 0 and the text "never finished", so its own checks fail with a readable
// reason.
HttpResponse RunToEnd(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> result;
    client.Send(std::move(request), [&](const HttpResponse& r) { result = r; });
    PollUntil(client, [&] { return result.has_value(); });
    return result.value_or(HttpResponse{0, "never finished", ""});
}

// Everything but the address keeps the defaults of HttpRequest; tests then overwrite the fields
// they are about.
HttpRequest Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// Finds a port on which nothing listens. The zeroed address asks for port 0, so the system picks a
// free one; getsockname reads back which, and closing the socket leaves it without a listener, so
// a connection there is refused.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    // The address holds the port in network byte order.
    return ntohs(address.sin_port);
}

// A certificate no authority signed, valid for 127.0.0.1: only the trust check can fail it.
void WriteSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3600 seconds, so the dates cannot be what makes the check fail.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer and subject are the same name and the key below signs its own certificate, which is
    // what makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The address is given as an IP entry in the alternative names, where a client looks when the
    // URL holds an address.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one still has to be freed here.
    X509_EXTENSION_free(san);
    // The signature covers the fields set above, so signing comes after the last change to the
    // certificate.
    X509_sign(cert, key, EVP_sha256());
    BIO* out = BIO_new_file(certFile.c_str(), "w");
    PEM_write_bio_X509(out, cert);
    BIO_free(out);
    out = BIO_new_file(keyFile.c_str(), "w");
    // No cipher and no password: the key is written unencrypted, so the server can load it without
    // asking.
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Linux lists one entry per thread of the process in this directory, so the count includes threads
// that libraries started.
size_t ThreadCount() {
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                std::filesystem::directory_iterator()));
}

}  // namespace

// An HTTP error still counts as an answer: the 404 keeps its status and its body and gets an error
// text as well, which is why Ok() is expected to be false for it.
TEST(HttpClient, AnswersCarryStatusErrorAndBody) {
    LoopbackServer server;
    HttpClient client;
    struct Case {
        const char* path;
        long status;
        const char* error;
        const char* body;
    };
    const Case cases[] = {
        {"/hello", 200, "", "hello"},
        {"/missing", 404, "HTTP 404", "nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse r = RunToEnd(client, Get(server.Url(c.path)));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.Ok(), std::string(c.error).empty());
        EXPECT_EQ(r.body, c.body);
    }
    EXPECT_EQ(client.ActiveCount(), 0u);
}

// Checks both ends: what the client got back, and what the server says it received. The é takes
// two bytes in UTF-8, so a length counted in characters would cut the body short.
TEST(HttpClient, PostSendsBodyAndHeaders) {
    LoopbackServer server;
    HttpClient client;
    HttpRequest request = Get(server.Url("/echo"));
    request.method = "POST";
    request.body = std::string(5000, 'j') + "{\"a\":\"é\"}";  // long enough that curl would wait for 100-continue
    request.headers = {{"Content-Type", "application/json;charset=utf-8"}, {"sign", "0123abcd"}};
    HttpResponse r = RunToEnd(client, request);
    EXPECT_EQ(r.status, 201);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "got " + request.body);
    httplib::Request received = server.Received();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, request.body);
    EXPECT_EQ(received.get_header_value("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(received.get_header_value("sign"), "0123abcd");
}

// Where a request may be redirected depends on the scheme it starts with: https stays on https,
// while http may go to either. Upper and lower case make no difference. The function is called
// directly, so no network is involved.
TEST(HttpClient, RedirectsFromTlsNeverLeadToPlainHttp) {
    struct Case {
        const char* url;
        const char* schemes;
    };
    const Case cases[] = {
        {"https://center.example/v1/rule/get", "https"},
        {"HTTPS://center.example/v1/rule/get", "https"},
        {"http://center.example/v1/rule/get", "http,https"},
        {"HtTp://center.example/", "http,https"},
        // No scheme, or one curl does not take: held to the safer list.
        {"center.example/v1/rule/get", "https"},
        {"http:/center.example", "https"},
        {"", "https"},
    };
    for (const Case& c : cases) EXPECT_STREQ(eng::RedirectSchemes(c.url), c.schemes) << c.url;
}

TEST(HttpClient, PlainRedirectsAreFollowedButNeverOffTheWeb) {
    auto http = std::make_unique<httplib::Server>();
    http->Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello", 302); });
    http->Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    // The redirect points at a local file, which curl could read if its file scheme were allowed.
    // The request has to fail and give back no body.
    http->Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname", 302);
    });
    // The redirect routes are registered before the server is handed over, since the constructor
    // starts listening at once.
    LoopbackServer server(std::move(http));
    HttpClient client;
    struct Case {
        const char* method;
        const char* path;
        bool ok;
        const char* body;
    };
    const Case cases[] = {
        {"GET", "/moved", true, "hello"},
        // A 307 keeps the method and the body.
        {"POST", "/moved", true, "got {\"a\":1}"},
        {"GET", "/to-file", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        HttpRequest request = Get(server.Url(c.path));
        request.method = c.method;
        if (request.method == "POST") request.body = "{\"a\":1}";
        HttpResponse r = RunToEnd(client, request);
        EXPECT_EQ(r.Ok(), c.ok) << r.error;
        EXPECT_EQ(r.body, c.body);
    }
}

TEST(HttpClient, FailuresEndWithoutAnAnswer) {
    LoopbackServer server;
    HttpClient client;

    // Nobody releases the gate during this test, so the client's own 200 ms limit has to end the
    // request.
    HttpRequest slow = Get(server.Url("/gate"));
    slow.timeoutMs = 200;
    HttpResponse timedOut = RunToEnd(client, slow);
    EXPECT_EQ(timedOut.status, 0);
    EXPECT_NE(timedOut.error.find("Timeout"), std::string::npos) << timedOut.error;
    EXPECT_TRUE(timedOut.body.empty());

    HttpResponse refused = RunToEnd(client, Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.Ok());
    EXPECT_NE(refused.error.find("connect"), std::string::npos) << refused.error;

    // No server is needed for this one, as the scheme itself is refused.
    HttpResponse ftp = RunToEnd(client, Get("ftp://127.0.0.1/file"));
    EXPECT_FALSE(ftp.Ok()) << "only http and https are allowed";
}

TEST(HttpClient, TriesThatFailAlikeHaveOneErrorKindWhateverTheirDetails) {
    LoopbackServer server;
    HttpClient client;
    std::vector<HttpResponse> timeOuts;
    // Two different limits make the two error texts differ, which gives the comparison of kinds
    // below something to ignore.
    for (int ms : {150, 450}) {
        HttpRequest slow = Get(server.Url("/gate"));
        slow.timeoutMs = ms;
        timeOuts.push_back(RunToEnd(client, slow));
    }
    const int closed = ClosedPort();
    HttpResponse refused = RunToEnd(client, Get("http://127.0.0.1:" + std::to_string(closed) + "/"));
    HttpResponse missing = RunToEnd(client, Get(server.Url("/missing")));

    // The texts keep what tells one try from another; the kind leaves it out.
    EXPECT_NE(timeOuts[0].error, timeOuts[1].error);
    EXPECT_EQ(timeOuts[0].ErrorKind(), timeOuts[1].ErrorKind());
    // Found at position 0, so the kind is the beginning of the error text and not a separate
    // wording.
    EXPECT_EQ(timeOuts[0].error.find(std::string(timeOuts[0].ErrorKind())), 0u);
    EXPECT_NE(refused.error.find(std::to_string(closed)), std::string::npos) << refused.error;
    EXPECT_EQ(refused.ErrorKind().find(std::to_string(closed)), std::string::npos) << refused.ErrorKind();
    EXPECT_EQ(missing.ErrorKind(), "HTTP 404");
    // Compares each pair once: time-out with refusal, time-out with 404, and refusal with 404. A
    // kind that was empty or too general would fail here.
    const std::string_view kinds[] = {timeOuts[0].ErrorKind(), refused.ErrorKind(), missing.ErrorKind()};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_FALSE(kinds[i].empty()) << i;
        for (size_t j = i + 1; j < std::size(kinds); ++j) EXPECT_NE(kinds[i], kinds[j]) << i << " " << j;
    }
}

// The cap is inclusive: 4000 bytes pass and 4001 fail. The three ways of sending matter because a
// declared length can be judged before the body comes, a chunked body must be counted as it
// arrives, and compressed text can be far smaller on the wire than the size the cap is about.
TEST(HttpClient, ResponseSizeIsCapped) {
    LoopbackServer server;
    HttpClient client;
    constexpr size_t kCap = 4000;
    for (const char* how : {"length", "chunked", "text"}) {
        for (size_t n : {kCap, kCap + 1}) {
            SCOPED_TRACE(std::string(how) + " " + std::to_string(n));
            HttpRequest request = Get(server.Url("/bytes?how=" + std::string(how) + "&n=" + std::to_string(n)));
            request.maxBytes = kCap;
            HttpResponse r = RunToEnd(client, request);
            if (n <= kCap) {
                EXPECT_TRUE(r.Ok()) << r.error;
                EXPECT_EQ(r.body.size(), n);
            } else {
                EXPECT_EQ(r.error, "response too large");
                // What had arrived before the limit was hit is dropped, so no caller can take a
                // cut body for a whole one.
                EXPECT_TRUE(r.body.empty());
            }
        }
    }
}

TEST(HttpClient, PollNeverWaitsForTheNetwork) {
    LoopbackServer server;
    HttpClient client;
    std::optional<HttpResponse> result;
    client.Send(Get(server.Url("/gate")), [&](const HttpResponse& r) { result = r; });
    // Waits until the request has reached the handler, so the frames below run while an answer is
    // truly outstanding. A Poll that blocked would sit there until the gate's 20 s bound let the
    // answer out, and result would then be set.
    PollUntil(client, [&] { return server.Entered(); });
    ASSERT_TRUE(server.Entered());
    // The server holds its answer: every one of these frames must get through Poll without it.
    for (int frame = 0; frame < 200; ++frame) client.Poll();
    EXPECT_FALSE(result);
    EXPECT_EQ(client.ActiveCount(), 1u);
    server.Release();
    PollUntil(client, [&] { return result.has_value(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "late");
}

TEST(HttpClient, CancelledOrOrphanedRequestsCallNothing) {
    LoopbackServer server;
    HttpClient client;
    int calls = 0;
    // Two ways to silence a callback: cancelling by the id that Send returned, and ending the
    // Lifetime whose guard was passed along.
    auto cancelled = client.Send(Get(server.Url("/hello")), [&](const HttpResponse&) { ++calls; });
    eng::Lifetime owner;
    client.Send(Get(server.Url("/hello")), [&](const HttpResponse&) { ++calls; }, owner.GetGuard());
    client.Cancel(cancelled);
    owner.End();
    // A third request to the same server runs to its end, which gives the first two time to be
    // answered as well. Only after that, and once nothing is active, does a count of 0 mean that
    // they stayed silent.
    HttpResponse last = RunToEnd(client, Get(server.Url("/hello")));
    PollUntil(client, [&] { return client.ActiveCount() == 0; });
    EXPECT_TRUE(last.Ok());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST(HttpClient, UnsafeRequestsAreRefusedThroughPoll) {
    LoopbackServer server;
    HttpClient client;
    // Each list holds one header that must not go out: a value with a line break, which would
    // begin a second header, a name with a space, and an empty name.
    const std::vector<std::pair<std::string, std::string>> badHeaders[] = {
        {{"sign", "x\r\nInjected: yes"}},
        {{"Bad Name", "x"}},
        {{"", "x"}},
    };
    for (const auto& headers : badHeaders) {
        HttpRequest request = Get(server.Url("/hello"));
        request.headers = headers;
        std::optional<HttpResponse> result;
        client.Send(request, [&](const HttpResponse& r) { result = r; });
        EXPECT_FALSE(result) << "completions come from Poll, never from Send";
        // One Poll is enough, since a refusal does not wait for any network.
        client.Poll();
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->Ok());
        EXPECT_EQ(result->status, 0);
    }
    HttpRequest badMethod = Get(server.Url("/hello"));
    // The method is written at the start of the request line, so a line break in it would let the
    // text run on into lines of its own.
    badMethod.method = "GET /x HTTP/1.1\r\n";
    EXPECT_FALSE(RunToEnd(client, badMethod).Ok());
    // Status 0 alone would also fit a lost answer; the server's count shows that none of the four
    // requests reached it.
    EXPECT_EQ(server.Requests(), 0);
}

// A game that never goes on line must not pay for a network thread or for starting TLS. Threads
// of earlier tests may still end meanwhile (curl's lookups are never joined), never start.
TEST(HttpClient, NoThreadRunsBeforeTheFirstTransfer) {
    size_t before = ThreadCount();
    HttpClient client;
    // An empty address is refused, so this goes through Send and Poll without a transfer.
    HttpRequest refused = Get("");
    EXPECT_FALSE(RunToEnd(client, refused).Ok());
    // The number does not come from Send. Cancelling it must do nothing, and above all must not
    // start the network.
    client.Cancel(12345);
    EXPECT_LE(ThreadCount(), before);
}

// Linux lists the files mapped into the process here, including shared libraries loaded at run
// time. The slash ties the match to the start of a file name.
bool LibcurlIsMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl.so") != std::string::npos) return true;
    return false;
}

TEST(HttpClient, LibcurlIsLoadedByTheFirstTransferOnly) {
    // In a process of its own, since any earlier test's transfer has loaded it for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style gtest starts the test program again and runs this test in the new
    // process. The exit code is 0 only if the library was absent before the request, the answer
    // was right, and the library was present afterwards. _exit leaves at once, without running
    // destructors.
    EXPECT_EXIT(
        {
            LoopbackServer server;
            HttpClient client;
            bool early = LibcurlIsMapped();
            HttpResponse r = RunToEnd(client, Get(server.Url("/hello")));
            bool served = r.Ok() && r.body == "hello";
            _exit(!early && served && LibcurlIsMapped() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(HttpClient, SendAsyncResumesFromPoll) {
    LoopbackServer server;
    HttpClient client;
    std::optional<HttpResponse> result;
    // The lambda needs a name: its captures live in the lambda object and not in the coroutine, so
    // the object must outlast the task.
    auto fetch = [&]() -> eng::Task<> { result = co_await client.SendAsync(Get(server.Url("/hello"))); };
    // Nothing below starts the task, so this call itself has to run it as far as the co_await and
    // send the request. Poll then resumes it once the answer is there.
    eng::Task<> task = fetch();
    EXPECT_FALSE(task.Done());
    PollUntil(client, [&] { return task.Done(); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "hello");
}

TEST(HttpClient, UntrustedCertificateIsRejected) {
    ScratchDir dir;
    WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
    auto tls = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    // Makes sure that the certificate and key were loaded, so that a later failure is about trust
    // and not about a broken server.
    ASSERT_TRUE(tls->is_valid());
    LoopbackServer server(std::move(tls));
    HttpClient client;
    HttpResponse r = RunToEnd(client, Get(server.Url("/hello", "https")));
    // The handshake fails before any HTTP is spoken, so there is no status and no body, and the
    // error text has to name the certificate.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
}

namespace {

// Ends transfers only when the test says so.
class ScriptedBackend final : public eng::HttpBackend {
public:
    // Ids are recorded in the order the client hands them over; the requests themselves are
    // dropped, since nothing is sent.
    std::vector<Id> started, cancelled;
    std::vector<Ended> ready;
    void Start(Id id, HttpRequest) override { started.push_back(id); }
    void Cancel(Id id) override { cancelled.push_back(id); }
    // Hands over the ended transfers and empties the list, so each one is reported once.
    void Collect(std::vector<Ended>& out) override {
        for (auto& e : ready) out.push_back(std::move(e));
        ready.clear();
    }
    int waits = 0;
    // Returns at once instead of waiting and counts the call. The result tells whether an end is
    // ready to be collected.
    bool WaitForEnd(std::chrono::milliseconds) override {
        ++waits;
        return !ready.empty();
    }
    // Only queues the answer; the client hears of it when it next collects. Cancelled ids are
    // accepted too, so a test can let a transfer end after its cancel.
    void End(Id id, std::string body) { ready.push_back({id, HttpResponse{200, "", std::move(body)}}); }
};

// The fixed-step clock for one test, as --fixed-dt sets it.
struct FixedClock {
    // The clock is global, so it is reset here as well as in the destructor; time left from
    // another test would shift the time-outs.
    explicit FixedClock(double stepMs) {
        eng::Time() = eng::FrameTime{};
        eng::Time().fixedStepMs = stepMs;
    }
    ~FixedClock() { eng::Time() = eng::FrameTime{}; }
    // Advance takes seconds, so a step of 16 ms is passed as 0.016.
    void Frame() { eng::Time().Advance(eng::Time().fixedStepMs / 1000.0); }
};

}  // namespace

TEST(HttpClient, CompletionsComeInTheOrderOfSendingAndCancelsReachTheBackend) {
    auto owned = std::make_unique<ScriptedBackend>();
    // Taken before the move below, as the client owns the backend from then on. The reference
    // holds for as long as the client lives.
    ScriptedBackend& backend = *owned;
    HttpClient client(std::move(owned));
    std::vector<std::string> heard;
    for (const char* name : {"a", "b", "c", "d"})
        client.Send(Get("http://example.test/" + std::string(name)), [&heard, name](const HttpResponse&) {
            heard.push_back(name);
        });
    ASSERT_EQ(backend.started.size(), 4u);
    client.Cancel(backend.started[1]);
    EXPECT_EQ(backend.cancelled, (std::vector<uint64_t>{backend.started[1]}));
    // The network ends them in another order, the cancelled one too.
    for (size_t i : {3u, 1u, 0u, 2u}) backend.End(backend.started[i], "x");
    client.Poll();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST(HttpClient, OnAFixedClockTheTimeOutCountsGameTime) {
    LoopbackServer server;
    // Declared before the client, so the fixed step is set when the client is made and still holds
    // when it is destroyed.
    FixedClock clock(16);
    HttpClient client;
    HttpRequest request = Get(server.Url("/gate"));
    request.timeoutMs = 100;
    std::optional<HttpResponse> result;
    int frames = 0;
    client.Send(request, [&](const HttpResponse& r) { result = r; });
    // The server never answers in time; however long a frame takes in real time, the seventh
    // 16 ms frame is the first at or past 100 ms.
    while (!result && frames < 50) {
        // The order within a frame is clock, Settle, Poll. Six frames reach 96 ms, which is short
        // of the limit; the seventh reaches 112 ms, and its Poll reports the time-out.
        clock.Frame();
        ++frames;
        client.Settle(10ms);
        client.Poll();
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(frames, 7);
    EXPECT_TRUE(result->timedOut);
    EXPECT_FALSE(result->Ok());
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST(HttpClient, OnAFixedClockSettleBringsEveryAnswerToTheNextFrame) {
    LoopbackServer server;
    FixedClock clock(16);
    HttpClient client;
    std::vector<std::string> bodies;
    // The bodies have lengths 1, 2 and 3, so the result shows which request each answer belongs
    // to.
    for (int i = 0; i < 3; ++i)
        client.Send(Get(server.Url("/bytes?n=" + std::to_string(i + 1))),
                    [&](const HttpResponse& r) { bodies.push_back(r.body); });
    clock.Frame();
    // The 20 s are an upper bound in real time. Settle has to wait for all three transfers,
    // because the single Poll after it must deliver every body in the order of sending.
    client.Settle(20s);
    client.Poll();
    EXPECT_EQ(bodies, (std::vector<std::string>{"b", "bb", "bbb"}));
}

TEST(HttpClient, SettleWaitsForATransferOnceAndNotAfterItsBound) {
    FixedClock clock(16);
    auto owned = std::make_unique<ScriptedBackend>();
    ScriptedBackend& backend = *owned;
    HttpClient client(std::move(owned));
    client.Settle(1s);
    EXPECT_EQ(backend.waits, 0) << "nothing in flight, nothing to wait for";
    client.Send(Get("http://example.test/"), [](const HttpResponse&) {});
    // The backend is asked to wait once and reports that nothing ended, so the transfer has now
    // used up its bound.
    client.Settle(1s);
    EXPECT_EQ(backend.waits, 1);
    // The same transfer is still in flight, but it must not hold up a second frame, so the count
    // stays at 1.
    client.Settle(1s);
    EXPECT_EQ(backend.waits, 1) << "a transfer past its bound goes on in game time";
}

/*
 * Gives tests an HTTP server on loopback with scripted answers, and a port that refuses
 * connections. One catch-all route records each request, looks up a handler by path and runs it,
 * or answers 404. The test thread and the server's threads share the handlers and the request log,
 * so one mutex guards both; a second mutex with a condition variable holds the requests that must
 * hang.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "ReferenceServer.h"

namespace zavtest {

// A loopback HTTP server whose answers a test scripts per path, and which records what it got.
class FaultServer {
public:
    struct Request {
        std::string method, path, body, sign, contentType;
        // A missing header and an empty one both read as an empty string, so this flag tells them
        // apart.
        bool hasSign = false;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    FaultServer() {
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            // The handler is copied under the lock but run after its release. A handler that
            // blocks, as NeverAnswer() installs, would otherwise keep On(), Count() and further
            // requests waiting for the mutex.
            Handler handler;
            {
                std::lock_guard lock(_mutex);
                // Recorded before any handler runs, so requests that get a 404 or no answer at all
                // are counted too.
                _requests.push_back({req.method, req.path, req.body, req.get_header_value("sign"),
                                     req.get_header_value("Content-Type"), req.has_header("sign")});
                auto it = _handlers.find(req.path);
                if (it != _handlers.end()) handler = it->second;
            }
            if (handler)
                handler(req, res);
            else
                res.status = 404;
        };
        // One request per connection: the client's idle connections must not hold up Stop().
        _server.set_keep_alive_max_count(1);
        _server.Get(".*", route);
        _server.Post(".*", route);
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        // Listening blocks, so it gets its own thread. The loop after it waits until the server
        // runs, so that no test sends a request or destroys the server before then.
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FaultServer() {
        // Held requests must be let go first: the server waits for its running handlers before
        // listening ends, so the join would hang.
        Release();
        _server.stop();
        _thread.join();
    }
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

    void On(const std::string& path, Handler handler) {
        std::lock_guard lock(_mutex);
        _handlers[path] = std::move(handler);
    }
    void Answer(const std::string& path, int status, std::string body) {
        On(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    // Holds every request to `path` without an answer until the server stops.
    void NeverAnswer(const std::string& path) {
        On(path, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_holdMutex);
            // The predicate covers spurious wake-ups and also lets a request through at once if it
            // arrives after the release.
            _hold.wait(lock, [this] { return _released; });
            res.status = 500;
        });
    }

    std::vector<Request> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    size_t Count(const std::string& path) const {
        std::lock_guard lock(_mutex);
        size_t n = 0;
        for (const Request& r : _requests) n += r.path == path;
        return n;
    }

private:
    void Release() {
        {
            std::lock_guard lock(_holdMutex);
            _released = true;
        }
        _hold.notify_all();
    }

    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::map<std::string, Handler> _handlers;
    std::vector<Request> _requests;
    std::mutex _holdMutex;
    std::condition_variable _hold;
    bool _released = false;
};

// A port on loopback that nobody listens on: connections are refused at once.
inline int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, so bind() lets the system pick a free one and
    // getsockname() reads the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot pick a loopback port");
    close(fd);  // bound, never listened on, now free: connecting is refused
    return ntohs(address.sin_port);
}

}  // namespace zavtest

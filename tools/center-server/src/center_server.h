#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "center_store.h"
#include "rule_book.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace center {

struct CenterSettings {
  std::string secret;
  bool closed = false;
  // Milliseconds since 1970-01-01 UTC; the system clock unless a test fixes it.
  std::function<std::int64_t()> nowMs;
  // Receives one line per request; stderr unless replaced.
  std::function<void(const std::string&)> log;
  // Page origins whose scripts may call the center from a browser; none allows no browser page.
  std::vector<std::string> allowedOrigins;
};

// The HTTP face of the center: routes, signing checks and answers. Serves on its own thread
// between Start and Stop; requests are handled on the HTTP library's worker threads.
class CenterServer {
 public:
  CenterServer(CenterSettings settings, const RuleBook& rules, CenterStore& store);
  ~CenterServer();
  CenterServer(const CenterServer&) = delete;
  CenterServer& operator=(const CenterServer&) = delete;

  // Binds and starts serving; returns the bound port (the chosen one when `port` is 0).
  // Throws std::runtime_error when the address cannot be bound.
  int Start(const std::string& host, int port);
  void Stop();

 private:
  void Route();
  bool AnswerCrossOrigin(const httplib::Request& req, httplib::Response& res) const;
  void HandleRule(const httplib::Request& req, httplib::Response& res);
  void HandleReview(const httplib::Request& req, httplib::Response& res);
  void HandleTimestamp(httplib::Response& res);
  void HandleTrack(const httplib::Request& req, httplib::Response& res);
  void HandleTrackCount(httplib::Response& res);
  bool SignIsValid(const httplib::Request& req, httplib::Response& res) const;
  void LogRequest(const httplib::Request& req, const httplib::Response& res);

  CenterSettings _settings;
  const RuleBook& _rules;
  CenterStore& _store;
  std::unique_ptr<httplib::Server> _http;
  std::thread _listener;
  std::mutex _logLock;
};

}  // namespace center

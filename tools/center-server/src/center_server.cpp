#include "center_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include <httplib.h>
#include <sys/socket.h>

#include "center_answer.h"
#include "review_request.h"
#include "rule_request.h"
#include "sign_check.h"
#include "track_batch.h"

namespace center {

namespace {

constexpr const char* kJsonType = "application/json;charset=utf-8";
// A batch of 100 analytics records is far below this; anything larger is not a game client.
constexpr std::size_t kMaxBodyBytes = 1 << 20;
constexpr time_t kKeepAliveSeconds = 1;
// What the game and its ads kit send from a browser: signed JSON posts, the time, analytics batches.
constexpr const char* kCrossOriginMethods = "GET, POST";
constexpr const char* kCrossOriginHeaders = "content-type, sign, x-log-apiversion, x-log-bodyrawsize";
constexpr const char* kPreflightCacheSeconds = "600";

std::int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Answer(httplib::Response& res, const Json& answer, int status = 200) {
  res.status = status;
  res.set_content(answer.dump(), kJsonType);
}

void Answer(httplib::Response& res, CenterCode code, std::string_view msg, int status = 200) {
  Answer(res, AnswerJson(code, msg), status);
}

void AnswerMalformed(httplib::Response& res, std::string_view detail, int status = 200) {
  Answer(res, CenterCode::Malformed, "malformed request: " + std::string(detail), status);
}

std::optional<std::string> Header(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

}  // namespace

CenterServer::CenterServer(CenterSettings settings, const RuleBook& rules, CenterStore& store)
    : _settings(std::move(settings)), _rules(rules), _store(store), _http(std::make_unique<httplib::Server>()) {
  if (!_settings.nowMs) _settings.nowMs = SystemNowMs;
  if (!_settings.log) _settings.log = [](const std::string& line) { std::cerr << line << '\n'; };
  Route();
}

CenterServer::~CenterServer() { Stop(); }

void CenterServer::Route() {
  // The library's default also sets SO_REUSEPORT, which lets a second server start on a taken port
  // and silently take half the requests into its own database. Address reuse alone still allows a
  // quick restart.
  _http->set_socket_options([](int sock) {
    const int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  _http->set_payload_max_length(kMaxBodyBytes);
  // Stop() waits for every worker, and a worker holding an idle kept-alive connection only looks
  // again when this wait ends (5 s by default). The game's requests are seconds apart, so a short
  // wait costs nothing and SIGTERM ends the server within a second.
  _http->set_keep_alive_timeout(kKeepAliveSeconds);
  _http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return AnswerCrossOrigin(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
  });
  _http->Post("/v1/rule/get", [this](const httplib::Request& req, httplib::Response& res) { HandleRule(req, res); });
  _http->Post("/v1/cash/review", [this](const httplib::Request& req, httplib::Response& res) { HandleReview(req, res); });
  _http->Get("/timestamp", [this](const httplib::Request&, httplib::Response& res) { HandleTimestamp(res); });
  _http->Post("/logstores/sdklog/track",
              [this](const httplib::Request& req, httplib::Response& res) { HandleTrack(req, res); });
  _http->Get("/debug/track-count", [this](const httplib::Request&, httplib::Response& res) { HandleTrackCount(res); });
  _http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Answer(res, CenterCode::ServerError, "server error", 500);
  });
  _http->set_logger([this](const httplib::Request& req, const httplib::Response& res) { LogRequest(req, res); });
}

int CenterServer::Start(const std::string& host, int port) {
  if (_listener.joinable()) throw std::logic_error("center server already started");
  int bound = port;
  if (port == 0) {
    bound = _http->bind_to_any_port(host);
  } else if (!_http->bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound < 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  auto ended = std::make_shared<std::atomic<bool>>(false);
  _listener = std::thread([this, ended] {
    _http->listen_after_bind();
    ended->store(true);
  });
  // Stop() only reaches a server that has entered its accept loop, so wait for it here.
  while (!_http->is_running() && !ended->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void CenterServer::Stop() {
  if (!_listener.joinable()) return;
  _http->stop();
  _listener.join();
}

// Marks answers readable by pages of an allowed origin, and answers their preflight requests. Every
// request is still served as before: the browser, not the server, keeps other pages from reading the
// answer. Returns true when the request was a preflight and has been answered.
bool CenterServer::AnswerCrossOrigin(const httplib::Request& req, httplib::Response& res) const {
  const auto& allowed = _settings.allowedOrigins;
  if (allowed.empty()) return false;
  // The answer depends on the Origin header, so a cache must not hand one page's answer to another.
  res.set_header("Vary", "Origin");
  const std::string origin = req.get_header_value("Origin");
  if (origin.empty() || std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) return false;
  res.set_header("Access-Control-Allow-Origin", origin);
  if (req.method != "OPTIONS" || !req.has_header("Access-Control-Request-Method")) return false;
  res.set_header("Access-Control-Allow-Methods", kCrossOriginMethods);
  res.set_header("Access-Control-Allow-Headers", kCrossOriginHeaders);
  res.set_header("Access-Control-Max-Age", kPreflightCacheSeconds);
  res.status = 204;
  return true;
}

bool CenterServer::SignIsValid(const httplib::Request& req, httplib::Response& res) const {
  if (SignMatches(req.body, _settings.secret, req.get_header_value("sign"))) return true;
  Answer(res, CenterCode::BadSign, "bad sign");
  return false;
}

void CenterServer::HandleRule(const httplib::Request& req, httplib::Response& res) {
  if (!SignIsValid(req, res)) return;
  const Json body = Json::parse(req.body, nullptr, false);
  try {
    if (body.is_discarded()) throw FormatError("body: not valid JSON");
    CheckRuleRequest(body);
  } catch (const FormatError& e) {
    AnswerMalformed(res, e.what());
    return;
  }
  if (_settings.closed) {
    Answer(res, CenterCode::Closed, "center closed");
    return;
  }
  Answer(res, AnswerJson(CenterCode::Ok, "ok", _rules.Data()));
}

void CenterServer::HandleReview(const httplib::Request& req, httplib::Response& res) {
  if (!SignIsValid(req, res)) return;
  const Json body = Json::parse(req.body, nullptr, false);
  ReviewRequest request;
  try {
    if (body.is_discarded()) throw FormatError("body: not valid JSON");
    request = ParseReviewRequest(body);
  } catch (const FormatError& e) {
    AnswerMalformed(res, e.what());
    return;
  }
  const ReviewVerdict verdict = JudgeReview(request, _rules);
  if (verdict.code != CenterCode::Ok) {
    Answer(res, verdict.code, verdict.message);
    return;
  }
  try {
    const std::int64_t id = _store.AddReview(request, _settings.nowMs());
    Answer(res, AnswerJson(CenterCode::Ok, "ok", Json{{"review_id", std::to_string(id)}}));
  } catch (const StoreError&) {
    // The game lowers the balance on success, so an unrecorded request must never look accepted.
    Answer(res, CenterCode::ServerError, "review not recorded", 500);
  }
}

void CenterServer::HandleTimestamp(httplib::Response& res) {
  Json answer = AnswerJson(CenterCode::Ok, "ok");
  answer["timestamp"] = _settings.nowMs();
  Answer(res, answer);
}

void CenterServer::HandleTrack(const httplib::Request& req, httplib::Response& res) {
  // The ads kit only looks at the HTTP status of this endpoint, so refusals use 400.
  TrackBatch batch;
  try {
    batch = ParseTrackBatch(Header(req, "x-log-apiversion"), Header(req, "x-log-bodyrawsize"), req.body);
  } catch (const FormatError& e) {
    AnswerMalformed(res, e.what(), 400);
    return;
  }
  try {
    _store.AddTrackBatch(batch, req.body, _settings.nowMs());
    Answer(res, CenterCode::Ok, "ok");
  } catch (const StoreError&) {
    Answer(res, CenterCode::ServerError, "batch not recorded", 500);
  }
}

void CenterServer::HandleTrackCount(httplib::Response& res) {
  const TrackCounts counts = _store.CountTrack();
  Answer(res, AnswerJson(CenterCode::Ok, "ok", Json{{"batches", counts.batches}, {"logs", counts.logs}}));
}

void CenterServer::LogRequest(const httplib::Request& req, const httplib::Response& res) {
  const auto code = AnswerCode(res.body);
  const std::string line = req.method + " " + req.path + " " + std::to_string(res.status) + " code=" +
                           (code ? std::to_string(*code) : std::string("-"));
  std::lock_guard guard(_logLock);
  _settings.log(line);
}

}  // namespace center

/*
 * Drives a CenterServer through real HTTP requests on a loopback port and checks the HTTP status,
 * the state code inside the JSON answer, the headers, the log lines and the rows that reached the
 * store. The fixture builds store, server and client in that order, and the helpers sign and send
 * bodies to them. Refusals decided by the endpoint's own rules mostly come back as HTTP 200 with a
 * nonzero state code, so tests look at both numbers. A test that needs other settings stops the
 * running server and calls StartServer again, or overrides SetUp.
 */
#include "center_server.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include "center_answer.h"
#include "center_test_bodies.h"
#include "scratch_folder.h"
#include "sign_check.h"

namespace center {
namespace {

using testing_bodies::kSecret;
using testing_bodies::ReviewBody;
using testing_bodies::RuleRequestBody;
using testing_bodies::TrackBody;

// The trailing 123 milliseconds matter: a server that rounded to whole seconds would answer
// 1718000000000 and fail the comparisons with this value.
constexpr std::int64_t kNowMs = 1718000000123;

// A server on a free loopback port with a fixed clock and captured log lines.
class CenterServerTest : public testing::Test {
 protected:
  // May run twice in one test, since SetUp has already started a server with the defaults. Call
  // Stop before a second run: the assignments below destroy the store the earlier server was
  // working on and only later replace that server.
  void StartServer(bool closed = false, const std::string& dbPath = ":memory:",
                   std::vector<std::string> allowedOrigins = {}) {
    _store = std::make_unique<CenterStore>(dbPath);
    CenterSettings settings{.secret = kSecret,
                            .closed = closed,
                            .nowMs = [] { return kNowMs; },
                            .log = [this](const std::string& line) {
                              // The callback runs on the server's worker threads while the test
                              // thread may be reading the list through Log, so both sides take
                              // this lock.
                              std::lock_guard guard(_logLock);
                              _log.push_back(line);
                            },
                            .allowedOrigins = std::move(allowedOrigins)};
    _server = std::make_unique<CenterServer>(std::move(settings), _rules, *_store);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide. Start returns
    // the port really chosen, which is why the client can only be built afterwards.
    _port = _server->Start("127.0.0.1", 0);
    _client = std::make_unique<httplib::Client>("127.0.0.1", _port);
  }
  void SetUp() override { StartServer(); }
  // Stopping here, before the members go away, matters because _log and _logLock are declared
  // after _server and are therefore destroyed before it. Several tests have already called Stop
  // themselves, so a second call has to be harmless.
  void TearDown() override { _server->Stop(); }

  // The sign is computed over the exact bytes that are sent. Passing another secret gives a
  // well-formed sign that does not belong to this server.
  httplib::Result Post(const std::string& path, const std::string& body, const std::string& secret = kSecret) {
    return _client->Post(path.c_str(), {{"sign", SignOf(body, secret)}}, body, "application/json;charset=utf-8");
  }
  // Track batches carry no sign; the two x-log headers take its place, and the raw size is the
  // byte length of the body.
  httplib::Result Track(const std::string& body) {
    return _client->Post("/logstores/sdklog/track",
                         {{"x-log-apiversion", "0.6.0"}, {"x-log-bodyrawsize", std::to_string(body.size())}}, body,
                         "application/json;charset=utf-8");
  }
  // Needs a result that holds a response. A connection that failed leaves it empty, so tests
  // assert on the result before they look at its parts.
  static Json Body(const httplib::Result& res) { return Json::parse(res->body); }
  static int Code(const httplib::Result& res) { return Body(res)["state"]["code"].get<int>(); }
  // Returns a copy made under the lock, which the caller can sort without disturbing the callback.
  std::vector<std::string> Log() {
    std::lock_guard guard(_logLock);
    return _log;
  }

  // Declared before _server so that it outlives it, and kept unchanged when a test restarts the
  // server.
  const RuleBook _rules = testing_bodies::SampleRules();
  std::unique_ptr<CenterStore> _store;
  std::unique_ptr<CenterServer> _server;
  std::unique_ptr<httplib::Client> _client;
  int _port = 0;
  std::mutex _logLock;
  std::vector<std::string> _log;
};

TEST_F(CenterServerTest, RuleAnswerCarriesTheRulesFile) {
  const auto res = Post("/v1/rule/get", RuleRequestBody().dump());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json;charset=utf-8");
  const Json answer = Body(res);
  EXPECT_EQ(answer["state"]["code"], 0);
  // Both sides are parsed JSON, so key order and spacing in the rules file do not affect the
  // comparison.
  EXPECT_EQ(answer["data"], _rules.Data());
  // The game reads every item value as a text and every param as a decimal text.
  EXPECT_TRUE(answer["data"]["items"][0]["value"].is_string());
}

TEST_F(CenterServerTest, ClosedCenterAnswersCodeOneWithoutData) {
  _server->Stop();
  // SetUp started an open server, so this one replaces it with closed set to true.
  StartServer(true);
  const auto res = Post("/v1/rule/get", RuleRequestBody().dump());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json answer = Body(res);
  EXPECT_EQ(answer["state"]["code"], 1);
  EXPECT_FALSE(answer.contains("data"));
  // Cash-out requests are still taken: closing only stops new rule answers.
  EXPECT_EQ(Code(Post("/v1/cash/review", ReviewBody().dump())), 0);
}

TEST_F(CenterServerTest, MalformedRuleRequestIsRefused) {
  Json body = RuleRequestBody();
  // The usual body holds these same digits as a text. Sending them as a JSON number must be
  // refused, so the type counts and not just the value. Post signs the changed body correctly,
  // which leaves the content as the only ground for refusal.
  body["timestamp"] = 1718000000000LL;
  EXPECT_EQ(Code(Post("/v1/rule/get", body.dump())), static_cast<int>(CenterCode::Malformed));
  EXPECT_EQ(Code(Post("/v1/rule/get", "device_id=1")), static_cast<int>(CenterCode::Malformed));
}

// The name becomes the suffix of the test's name, so it has to be unique within the suite and made
// of letters, digits and underscores.
struct BadSignCase {
  const char* name;
  const char* path;
  const char* signHeader;  // null leaves the header out; "@other" is the right sign of another body
};

// GoogleTest finds this through the namespace of the argument and prints the name in failure
// messages; without it the parameter would show up as raw bytes.
void PrintTo(const BadSignCase& c, std::ostream* os) { *os << c.name; }

class BadSignTest : public CenterServerTest, public testing::WithParamInterface<BadSignCase> {};

TEST_P(BadSignTest, SignedEndpointsRefuseAWrongSign) {
  const BadSignCase& c = GetParam();
  // The body fits the endpoint and would be accepted with a right sign, so a refusal can only come
  // from the sign.
  const std::string body = std::string(c.path) == "/v1/rule/get" ? RuleRequestBody().dump() : ReviewBody().dump();
  httplib::Headers headers;
  if (c.signHeader) {
    // The added space leaves the JSON meaning unchanged but changes the bytes. The case thus shows
    // that the sign covers the raw body and not its parsed content.
    headers.emplace("sign", std::string(c.signHeader) == "@other" ? SignOf(body + " ", kSecret) : c.signHeader);
  }
  const auto res = _client->Post(c.path, headers, body, "application/json;charset=utf-8");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json answer = Body(res);
  EXPECT_EQ(answer["state"]["code"], static_cast<int>(CenterCode::BadSign));
  EXPECT_FALSE(answer.contains("data"));
  // Has weight for the review cases: a request with a wrong sign must not leave a row behind, even
  // though its body is valid.
  EXPECT_EQ(_store->ReviewCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSignTest,
    testing::Values(BadSignCase{"rule_missing", "/v1/rule/get", nullptr},
                    BadSignCase{"rule_garbage", "/v1/rule/get", "not-a-sign"},
                    BadSignCase{"rule_other_body", "/v1/rule/get", "@other"},
                    BadSignCase{"review_missing", "/v1/cash/review", nullptr},
                    BadSignCase{"review_empty", "/v1/cash/review", ""},
                    BadSignCase{"review_other_body", "/v1/cash/review", "@other"}),
    [](const testing::TestParamInfo<BadSignCase>& info) { return std::string(info.param.name); });

// Everything but the secret is right here, so the server must have recomputed the sign with its
// own secret and not merely checked its form.
TEST_F(CenterServerTest, SignWithAnotherSecretIsRefused) {
  EXPECT_EQ(Code(Post("/v1/rule/get", RuleRequestBody().dump(), "another-secret-18c")),
            static_cast<int>(CenterCode::BadSign));
  EXPECT_EQ(Code(Post("/v1/cash/review", ReviewBody().dump(), "")), static_cast<int>(CenterCode::BadSign));
}

TEST_F(CenterServerTest, AcceptedReviewsGetGrowingIdsAndAreRecorded) {
  const auto first = Post("/v1/cash/review", ReviewBody("g0", 10000, 12345).dump());
  // Asks for exactly the item's value, 20000 against 20000, which is still enough. The refused
  // case below_amount covers the other side of the limit with 9999 against 10000.
  const auto second = Post("/v1/cash/review", ReviewBody("g1", 20000, 20000).dump());
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(Code(first), 0);
  EXPECT_EQ(Code(second), 0);
  const std::string firstId = Body(first)["data"]["review_id"].get<std::string>();
  const std::string secondId = Body(second)["data"]["review_id"].get<std::string>();
  // Ids travel as text but are compared as numbers, because as text "10" would sort before "9".
  EXPECT_GT(std::stoll(secondId), std::stoll(firstId));
  // The game appends ids to a comma-separated list.
  EXPECT_EQ(secondId.find(','), std::string::npos);

  EXPECT_EQ(_store->ReviewCount(), 2);
  // The id in the answer, read as a number, is the key of the stored row, so an answered id can be
  // traced back to its request.
  const auto stored = _store->FindReview(std::stoll(secondId));
  ASSERT_TRUE(stored);
  // Proves that the time comes from the injected clock and is not taken from the request, which
  // carries none.
  EXPECT_EQ(stored->receivedMs, kNowMs);
  EXPECT_EQ(stored->request.itemName, "g1");
  EXPECT_EQ(stored->request.amount, 20000);
}

// Holds the body as finished text so that broken JSON and an empty body can be cases too.
struct RefusedReviewCase {
  const char* name;
  std::string body;
  CenterCode code;
};

void PrintTo(const RefusedReviewCase& c, std::ostream* os) { *os << c.name; }

class RefusedReviewTest : public CenterServerTest, public testing::WithParamInterface<RefusedReviewCase> {};

TEST_P(RefusedReviewTest, IsAnsweredWithItsCodeAndNotRecorded) {
  const RefusedReviewCase& c = GetParam();
  // Post signs each body correctly, even the broken ones, so the request passes the sign check and
  // is refused for its content.
  const auto res = Post("/v1/cash/review", c.body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json answer = Body(res);
  EXPECT_EQ(answer["state"]["code"], static_cast<int>(c.code));
  EXPECT_FALSE(answer.contains("data"));
  EXPECT_EQ(_store->ReviewCount(), 0);
}

// Removes one nested field from an otherwise valid request, so that the missing email is the only
// thing wrong with it.
Json WithoutEmail() {
  Json body = ReviewBody();
  body["cash_info"].erase("email");
  return body;
}

// Each case breaks one condition while the others hold. In cheaper_than_rules the amount of 50000
// easily covers the claimed value of 1, so the amount check alone would let it through; it is
// refused because g2 has another value in the rules, and the answer is the same code as for an
// item that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReviewTest,
    testing::Values(RefusedReviewCase{"below_amount", ReviewBody("g0", 10000, 9999).dump(), CenterCode::AmountTooLow},
                    RefusedReviewCase{"unknown_item", ReviewBody("gold", 10000, 50000).dump(), CenterCode::UnknownItem},
                    RefusedReviewCase{"cheaper_than_rules", ReviewBody("g2", 1, 50000).dump(),
                                      CenterCode::UnknownItem},
                    RefusedReviewCase{"missing_email", WithoutEmail().dump(), CenterCode::Malformed},
                    RefusedReviewCase{"not_json", R"({"game_id": "linkfall",)", CenterCode::Malformed},
                    RefusedReviewCase{"empty_body", "", CenterCode::Malformed},
                    RefusedReviewCase{"json_array", "[1,2,3]", CenterCode::Malformed}),
    [](const testing::TestParamInfo<RefusedReviewCase>& info) { return std::string(info.param.name); });

TEST_F(CenterServerTest, UnrecordedReviewIsNeverAnsweredAsAccepted) {
  _server->Stop();
  const testing_files::ScratchFolder folder;
  // A real file is needed because a ":memory:" database belongs to one connection and could not be
  // locked from a second one.
  const std::string path = folder.File("center.db");
  StartServer(false, path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // The second connection now holds the write lock, so the server can neither store the review nor
  // the track batch and has to report both as HTTP 500.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto review = Post("/v1/cash/review", ReviewBody().dump());
  const auto track = Track(TrackBody(2));
  // The lock is released before the answers are checked, since an ASSERT leaves the test at once
  // and ReviewCount below has to read the same file.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  ASSERT_TRUE(review);
  EXPECT_EQ(review->status, 500);
  EXPECT_EQ(Code(review), static_cast<int>(CenterCode::ServerError));
  EXPECT_FALSE(Body(review).contains("data"));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->status, 500);
  EXPECT_EQ(_store->ReviewCount(), 0);
  // The local folder is destroyed at the end of this body, before TearDown runs. The server must
  // therefore have stopped and the store have closed its database file by then.
  _server->Stop();
  _store.reset();
}

TEST_F(CenterServerTest, TimestampIsServerMillisecondsAsInteger) {
  const auto res = _client->Get("/timestamp");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const Json answer = Body(res);
  // The answer uses a JSON integer, unlike the rule request, whose timestamp is a text. It is read
  // as 64 bits because the milliseconds do not fit into 32.
  ASSERT_TRUE(answer["timestamp"].is_number_integer());
  EXPECT_EQ(answer["timestamp"].get<std::int64_t>(), kNowMs);
  EXPECT_EQ(answer["state"]["code"], 0);
}

TEST_F(CenterServerTest, TrackBatchesAreAcceptedAndCounted) {
  EXPECT_EQ(Track(TrackBody(3))->status, 200);
  EXPECT_EQ(Track(TrackBody(100))->status, 200);

  // A refused batch answers an HTTP error, the only thing the ads kit looks at.
  const std::string body = TrackBody(4);
  // Differs from Track only in the missing x-log-apiversion header, so that header alone decides
  // the refusal.
  const auto refused = _client->Post("/logstores/sdklog/track", {{"x-log-bodyrawsize", std::to_string(body.size())}},
                                     body, "application/json;charset=utf-8");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(Code(refused), static_cast<int>(CenterCode::Malformed));

  const auto counts = _client->Get("/debug/track-count");
  ASSERT_TRUE(counts);
  // Two batches with 3 + 100 = 103 records; the refused batch of 4 appears in neither number. The
  // extra parentheses keep the preprocessor from splitting the macro argument at the commas inside
  // the braces.
  EXPECT_EQ(Body(counts)["data"], (Json{{"batches", 2}, {"logs", 103}}));
}

TEST_F(CenterServerTest, OversizedBodyIsRefusedWithoutHarm) {
  // 2 << 20 is 2097152 bytes, and the sign is right, so it is the size that gets the 413. The
  // normal request afterwards shows that the server goes on working.
  const auto res = Post("/v1/cash/review", std::string(2 << 20, ' '));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_EQ(Code(Post("/v1/cash/review", ReviewBody().dump())), 0);
}

TEST_F(CenterServerTest, LogsOneLinePerRequestWithoutTheSecret) {
  Post("/v1/rule/get", RuleRequestBody().dump());
  Post("/v1/cash/review", ReviewBody("g0", 10000, 1).dump());
  Post("/v1/cash/review", ReviewBody().dump(), "wrong");
  _client->Get("/timestamp");
  _client->Get("/nowhere");
  // Stop has to come before Log: an answer can reach the client before its line is written, and
  // reading earlier could miss the last ones.
  _server->Stop();
  // Lines are written after each answer has gone out, so their order follows the worker threads.
  std::vector<std::string> lines = Log();
  // Sorting makes the comparison independent of that order, so the expected list below must be
  // kept in sorted order as well. The unknown path has no state code and is logged with a dash.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"GET /nowhere 404 code=-", "GET /timestamp 200 code=0",
                                             "POST /v1/cash/review 200 code=2", "POST /v1/cash/review 200 code=4",
                                             "POST /v1/rule/get 200 code=0"}));
}

constexpr const char* kPage = "http://127.0.0.1:8080";
constexpr const char* kOtherPage = "https://linkfall.example";

// One request from a page: the origins the server allows, the origin the browser reports, and the
// status and headers it must get back.
struct CrossOriginCase {
  const char* name;
  std::vector<std::string> allowed;
  const char* origin;  // null sends no Origin header
  bool preflight;      // an OPTIONS request as a browser sends it before a signed post
  const char* allowOrigin;  // the Access-Control-Allow-Origin expected; empty for none
  int status;
};

void PrintTo(const CrossOriginCase& c, std::ostream* os) { *os << c.name; }

class CrossOriginTest : public CenterServerTest, public testing::WithParamInterface<CrossOriginCase> {
 protected:
  // Replaces the base SetUp instead of calling it, so only one server is started, already with the
  // origins of this case.
  void SetUp() override { StartServer(false, ":memory:", GetParam().allowed); }
};

TEST_P(CrossOriginTest, OnlyAllowedOriginsMayReadTheAnswer) {
  const CrossOriginCase& c = GetParam();
  httplib::Headers headers;
  if (c.origin) headers.emplace("Origin", c.origin);
  const std::string body = RuleRequestBody().dump();
  // A browser asks first with an OPTIONS request that only names the headers it wants to send. It
  // holds no sign, so the server must answer it without a sign check.
  if (c.preflight) {
    headers.emplace("Access-Control-Request-Method", "POST");
    headers.emplace("Access-Control-Request-Headers", "content-type,sign");
  } else {
    headers.emplace("sign", SignOf(body, kSecret));
  }
  const auto res = c.preflight ? _client->Options("/v1/rule/get", headers)
                               : _client->Post("/v1/rule/get", headers, body, "application/json;charset=utf-8");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, c.status);
  // A header that is absent reads as an empty text, so the empty expected value means that no
  // permission was given.
  EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowOrigin);
  // A cache in between must keep the answers of different pages apart.
  EXPECT_EQ(res->get_header_value("Vary"), c.allowed.empty() ? "" : "Origin");
  // The second condition is true when the expected origin is not empty, so this branch covers the
  // granted preflights only.
  if (c.preflight && *c.allowOrigin) {
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
    const std::string allowHeaders = res->get_header_value("Access-Control-Allow-Headers");
    for (const char* header : {"content-type", "sign", "x-log-apiversion", "x-log-bodyrawsize"}) {
      EXPECT_NE(allowHeaders.find(header), std::string::npos) << header;
    }
  } else {
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Methods"));
  }
  // Whatever the origin, a signed request is served exactly as before.
  if (!c.preflight) {
    EXPECT_EQ(Code(res), 0);
  }
}

// Origins must match as a whole. In longer_host the allowed origin is a prefix of the one sent, so
// a prefix comparison would wrongly grant it; other_port and other_scheme differ in just one part.
// A refused preflight gets 404, while a refused post is still served with 200 and only lacks the
// header, as it is the browser that withholds such an answer from the page.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossOriginTest,
    testing::Values(
        CrossOriginCase{"allowed_post", {kPage}, kPage, false, kPage, 200},
        CrossOriginCase{"allowed_preflight", {kPage}, kPage, true, kPage, 204},
        CrossOriginCase{"second_allowed_is_echoed", {kPage, kOtherPage}, kOtherPage, false, kOtherPage, 200},
        CrossOriginCase{"second_allowed_preflight", {kPage, kOtherPage}, kOtherPage, true, kOtherPage, 204},
        CrossOriginCase{"other_origin_post", {kPage}, kOtherPage, false, "", 200},
        CrossOriginCase{"other_origin_preflight", {kPage}, kOtherPage, true, "", 404},
        CrossOriginCase{"other_port", {kPage}, "http://127.0.0.1:8081", false, "", 200},
        CrossOriginCase{"longer_host", {kPage}, "http://127.0.0.1:8080.example", true, "", 404},
        CrossOriginCase{"other_scheme", {kPage}, "https://127.0.0.1:8080", true, "", 404},
        CrossOriginCase{"no_origin", {kPage}, nullptr, false, "", 200},
        CrossOriginCase{"none_allowed_post", {}, kPage, false, "", 200},
        CrossOriginCase{"none_allowed_preflight", {}, kPage, true, "", 404}),
    [](const testing::TestParamInfo<CrossOriginCase>& info) { return std::string(info.param.name); });

TEST_F(CenterServerTest, AllowedOriginDoesNotLoosenTheSignCheck) {
  _server->Stop();
  StartServer(false, ":memory:", {kPage});
  const std::string body = ReviewBody().dump();
  // The refusal still carries the origin header, so the page can read the code and learn why it
  // was refused.
  const auto res = _client->Post("/v1/cash/review", {{"Origin", kPage}, {"sign", "0"}}, body,
                                 "application/json;charset=utf-8");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kPage);
  EXPECT_EQ(Code(res), static_cast<int>(CenterCode::BadSign));
  EXPECT_EQ(_store->ReviewCount(), 0);
  // An endpoint without a sign gets the same header, so the permission is not tied to the signed
  // ones.
  const auto track = _client->Get("/timestamp", {{"Origin", kPage}});
  ASSERT_TRUE(track);
  EXPECT_EQ(track->get_header_value("Access-Control-Allow-Origin"), kPage);
}

TEST(CenterServerStartTest, PortInUseIsAnError) {
  const RuleBook rules = testing_bodies::SampleRules();
  CenterStore store(":memory:");
  CenterServer first({.secret = kSecret, .closed = false, .nowMs = {}, .log = {}, .allowedOrigins = {}}, rules, store);
  const int port = first.Start("127.0.0.1", 0);
  CenterServer second({.secret = kSecret, .closed = false, .nowMs = {}, .log = {}, .allowedOrigins = {}}, rules, store);
  // The first server is still listening on this exact port. The failure has to surface as an
  // exception, since a returned port would look like a successful start.
  EXPECT_THROW(second.Start("127.0.0.1", port), std::runtime_error);
}

}  // namespace
}  // namespace center

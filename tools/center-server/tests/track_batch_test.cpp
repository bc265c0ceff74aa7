/*
 * Tests the parsing of a batch of tracking records and the UTF-16 length it relies on for
 * non-ASCII bodies. ParseTrackBatch takes two header values, the API version and the claimed raw
 * size, along with the body. The good cases check the count and sizes it returns; the bad ones
 * expect a FormatError naming the header or the record at fault.
 */
#include "track_batch.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "center_test_bodies.h"
#include "json_fields.h"

namespace center {
namespace {

using testing_bodies::TrackBody;

// One record with a Chinese parameter text and an emoji: 3 + 4 UTF-8 bytes, 1 + 2 UTF-16 units.
const std::string kWideBody =
    std::string(R"({"__logs__":[{"ev":"ad_show","value":"{\"unitId\":\")") + "\xE4\xB8\xAD\xF0\x9F\x98\x80" + R"(\"}"}]})";

TEST(Utf16LengthTest, CountsSurrogatePairsAsTwo) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length("a\xE4\xB8\xAD\xF0\x9F\x98\x80"), 4u);
  // The wide characters take 7 bytes but 3 units, and the rest is ASCII and counts the same both
  // ways, which leaves a difference of 4.
  EXPECT_EQ(kWideBody.size() - Utf16Length(kWideBody), 4u);
}

TEST(ParseTrackBatchTest, CountsTheRecords) {
  const std::string body = TrackBody(3);
  const TrackBatch batch = ParseTrackBatch("0.6.0", std::to_string(body.size()), body);
  EXPECT_EQ(batch.logCount, 3u);
  EXPECT_EQ(batch.bodyRawSize, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(batch.apiVersion, "0.6.0");
}

TEST(ParseTrackBatchTest, RawSizeMayCountBytesOrCharacters) {
  EXPECT_NO_THROW(ParseTrackBatch("0.6.0", std::to_string(kWideBody.size()), kWideBody));
  EXPECT_NO_THROW(ParseTrackBatch("0.6.0", std::to_string(Utf16Length(kWideBody)), kWideBody));
  // One less than the byte count lies between the two accepted sizes, since the UTF-16 count is 4
  // less, so it matches neither.
  EXPECT_THROW(ParseTrackBatch("0.6.0", std::to_string(kWideBody.size() - 1), kWideBody), FormatError);
}

struct TrackCase {
  const char* name;
  std::optional<std::string> apiVersion;
  std::optional<std::string> rawSize;  // "*" stands for the body's true size
  std::string body;
  const char* errorNames;
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class BadTrackBatchTest : public testing::TestWithParam<TrackCase> {};

TEST_P(BadTrackBatchTest, IsRefusedNamingTheProblem) {
  const TrackCase& c = GetParam();
  // An absent size does not equal "*" and is passed on as absent, which is what the no_raw_size
  // case needs.
  const auto rawSize = c.rawSize == "*" ? std::optional(std::to_string(c.body.size())) : c.rawSize;
  try {
    ParseTrackBatch(c.apiVersion, rawSize, c.body);
    FAIL() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find(c.errorNames), std::string::npos) << "error was: " << e.what();
  }
}

// Cases about the body use "*" so that the size is right and the error can only come from the
// content. The header cases use a good body for the same reason. In value_not_text the first
// record is sound, so the index in "__logs__[1].logIndex" shows that later records are checked too
// and counted from zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTrackBatchTest,
    testing::Values(TrackCase{"no_api_version", std::nullopt, "*", TrackBody(1), "x-log-apiversion"},
                    TrackCase{"other_api_version", "0.5.0", "*", TrackBody(1), "x-log-apiversion"},
                    TrackCase{"no_raw_size", "0.6.0", std::nullopt, TrackBody(1), "x-log-bodyrawsize"},
                    TrackCase{"raw_size_word", "0.6.0", "large", TrackBody(1), "x-log-bodyrawsize"},
                    TrackCase{"raw_size_negative", "0.6.0", "-1", TrackBody(1), "x-log-bodyrawsize"},
                    TrackCase{"raw_size_wrong", "0.6.0", "3", TrackBody(1), "x-log-bodyrawsize"},
                    TrackCase{"not_json", "0.6.0", "*", R"({"__logs__":[)", "body"},
                    TrackCase{"no_logs", "0.6.0", "*", R"({"logs":[]})", "__logs__"},
                    TrackCase{"logs_object", "0.6.0", "*", R"({"__logs__":{}})", "__logs__"},
                    TrackCase{"record_not_object", "0.6.0", "*", R"({"__logs__":["ev"]})", "__logs__[0]"},
                    TrackCase{"value_not_text", "0.6.0", "*", R"({"__logs__":[{"ev":"a"},{"logIndex":1}]})",
                              "__logs__[1].logIndex"}),
    [](const testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace center

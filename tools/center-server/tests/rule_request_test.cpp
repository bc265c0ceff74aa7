/*
 * Tests the check made on a rule request body. CheckRuleRequest hands back nothing that is
 * examined here: it passes quietly or throws a FormatError. One test passes the body as the game
 * sends it, and the others change a single member of that body and look for its path in the
 * message.
 */
#include "rule_request.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "center_test_bodies.h"

namespace center {
namespace {

TEST(CheckRuleRequestTest, AcceptsTheGameBody) { EXPECT_NO_THROW(CheckRuleRequest(testing_bodies::RuleRequestBody())); }

struct RuleRequestCase {
  const char* name;
  const char* pointer;
  std::optional<Json> replacement;  // none removes the member
  const char* errorNames;
};

void PrintTo(const RuleRequestCase& c, std::ostream* os) { *os << c.name; }

class MalformedRuleRequestTest : public testing::TestWithParam<RuleRequestCase> {};

// Since the untouched body is accepted by the test above, a refusal here can only come from the
// one changed member.
TEST_P(MalformedRuleRequestTest, IsRefusedNamingTheMember) {
  const RuleRequestCase& c = GetParam();
  Json body = testing_bodies::RuleRequestBody();
  const Json::json_pointer pointer(c.pointer);
  if (c.replacement) {
    body[pointer] = *c.replacement;
  } else {
    body[pointer.parent_pointer()].erase(pointer.back());
  }
  try {
    CheckRuleRequest(body);
    FAIL() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find(c.errorNames), std::string::npos) << "error was: " << e.what();
  }
}

// The VPN flag and the timestamp must be text, so a JSON false or a bare number is refused even
// when its value makes sense. Text alone is not enough for the timestamp: "1718000000.5" fails for
// its fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRuleRequestTest,
    testing::Values(RuleRequestCase{"vpn_flag_bool", "/isVPN", Json(false), "isVPN"},
                    RuleRequestCase{"no_device_id", "/device_id", std::nullopt, "device_id"},
                    RuleRequestCase{"timestamp_number", "/timestamp", Json(1718000000000LL), "timestamp"},
                    RuleRequestCase{"timestamp_seconds_fraction", "/timestamp", Json("1718000000.5"), "timestamp"},
                    RuleRequestCase{"no_model", "/device_info/model", std::nullopt, "device_info.model"},
                    RuleRequestCase{"no_package_info", "/package_info", std::nullopt, "package_info"},
                    RuleRequestCase{"game_id_number", "/package_info/game_id", Json(1), "package_info.game_id"}),
    [](const testing::TestParamInfo<RuleRequestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace center

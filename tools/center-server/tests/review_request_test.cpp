/*
 * Tests the parsing of a review request, the e-mail check and the verdict reached by judging a
 * parsed request against a rule book. The malformed cases each start from a good ReviewBody,
 * damage one member and expect a FormatError whose message contains that member's dotted path. The
 * verdict cases run the whole chain, parsing first and then calling JudgeReview with the sample
 * rules, so a body that fails to parse never reaches a verdict. Nothing is shared between cases,
 * because each builds its own body and rules.
 */
#include "review_request.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "center_test_bodies.h"

namespace center {
namespace {

using testing_bodies::ReviewBody;

// The two amounts differ, 20000 for the item and 25000 for the balance, as do the PayPal account
// and the e-mail, so a parser that swapped either pair would fail here.
TEST(ParseReviewRequestTest, ReadsEveryField) {
  const ReviewRequest r = ParseReviewRequest(ReviewBody("g1", 20000, 25000));
  EXPECT_EQ(r.gameId, "linkfall");
  EXPECT_EQ(r.pn, "com.example.linkfall");
  EXPECT_EQ(r.deviceId, "d-42");
  EXPECT_EQ(r.amount, 25000);
  EXPECT_EQ(r.paypalAccount, "player@example.com");
  EXPECT_EQ(r.email, "player.mail@example.org");
  EXPECT_EQ(r.itemName, "g1");
  EXPECT_EQ(r.itemValue, 20000);
  EXPECT_EQ(r.configVersion, "3");
  EXPECT_EQ(r.achievement["ZAV_SDK_active_day-1"], "5");
}

struct MalformedCase {
  const char* name;
  const char* pointer;
  std::optional<Json> replacement;  // none removes the member
  // Matched as a substring of the error text, so the wording around the path may change but the
  // path itself may not.
  const char* errorNames;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in place of
// raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedReviewTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReviewTest, IsRefusedNamingTheMember) {
  const MalformedCase& c = GetParam();
  Json body = ReviewBody();
  const Json::json_pointer pointer(c.pointer);
  if (c.replacement) {
    // Writing through a pointer creates a member that does not exist, so a misspelt path would add
    // an unrelated member and leave the body well formed; the test then ends in "accepted".
    body[pointer] = *c.replacement;
  } else {
    // A member can only be erased through its parent: "/cash_info/item_value" splits into
    // "/cash_info" and "item_value". For "/game_id" the parent is the empty pointer, which is the
    // whole body.
    body[pointer.parent_pointer()].erase(pointer.back());
  }
  try {
    ParseReviewRequest(body);
    // FAIL records the failure and returns from the test; it is reached only when parsing threw
    // nothing.
    FAIL() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find(c.errorNames), std::string::npos) << "error was: " << e.what();
  }
}

// The amount must be a whole JSON number that fits a signed 32-bit integer: 3000000000 is above
// 2147483647 and -3000000000 is below -2147483648. Achievement values go the other way and must be
// text, so the number 5 is refused where "5" is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReviewTest,
    testing::Values(
        MalformedCase{"no_game_id", "/game_id", std::nullopt, "game_id"},
        MalformedCase{"pn_number", "/pn", Json(7), "pn"},
        MalformedCase{"no_cash_info", "/cash_info", std::nullopt, "cash_info"},
        MalformedCase{"cash_info_text", "/cash_info", Json("{}"), "cash_info"},
        MalformedCase{"amount_text", "/cash_info/amount", Json("12345"), "cash_info.amount"},
        MalformedCase{"amount_fraction", "/cash_info/amount", Json(123.45), "cash_info.amount"},
        MalformedCase{"amount_beyond_32_bits", "/cash_info/amount", Json(3000000000LL), "cash_info.amount"},
        MalformedCase{"amount_below_32_bits", "/cash_info/amount", Json(-3000000000LL), "cash_info.amount"},
        MalformedCase{"no_item_value", "/cash_info/item_value", std::nullopt, "cash_info.item_value"},
        MalformedCase{"item_value_text", "/cash_info/item_value", Json("10000"), "cash_info.item_value"},
        MalformedCase{"email_without_at", "/cash_info/email", Json("player.example.com"), "cash_info.email"},
        MalformedCase{"empty_account", "/cash_info/paypal_account", Json(""), "cash_info.paypal_account"},
        MalformedCase{"no_config_version", "/condition_info/config_version", std::nullopt,
                      "condition_info.config_version"},
        MalformedCase{"achievement_list", "/condition_info/achievement", Json::array(), "condition_info.achievement"},
        MalformedCase{"achievement_number", "/condition_info/achievement/ZAV_SDK_active_day-1", Json(5),
                      "condition_info.achievement.ZAV_SDK_active_day-1"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ParseReviewRequestTest, RefusesABodyThatIsNotAnObject) {
  EXPECT_THROW(ParseReviewRequest(Json::array({1, 2})), FormatError);
  EXPECT_THROW(ParseReviewRequest(Json("review")), FormatError);
}

TEST(LooksLikeEmailTest, FollowsTheGamePatternAndSurvivesHugeInput) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"a.b-c_d@mail.example.co", true},
      {"user@[10.0.0.1]", true},
      {"user@example", false},
      {"user name@example.com", false},
      {"user@example.museum", false},
      {"user@example.com\n", false},
      // The game accepts any length, so the server must too; a backtracking matcher would overflow
      // its stack or take exponential time on these.
      {std::string(1 << 20, 'a') + "@example.com", true},
      {std::string(1 << 20, 'a') + "@example.com!", false},
  };
  // The message is cut to 40 characters so that a failing megabyte-long case does not flood the
  // log.
  for (const Case& c : cases) EXPECT_EQ(LooksLikeEmail(c.text), c.valid) << c.text.substr(0, 40);
}

struct VerdictCase {
  const char* name;
  const char* itemName;
  int itemValue;
  int amount;
  CenterCode code;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class JudgeReviewTest : public testing::TestWithParam<VerdictCase> {};

// The expected code depends on both the item's name and its value in the sample rules, so changing
// those rules can change these results.
TEST_P(JudgeReviewTest, DecidesAgainstTheRulesItemValue) {
  const VerdictCase& c = GetParam();
  const RuleBook rules = testing_bodies::SampleRules();
  EXPECT_EQ(JudgeReview(ParseReviewRequest(ReviewBody(c.itemName, c.itemValue, c.amount)), rules).code, c.code);
}

// For g0, worth 10000, a balance of 12345 passes and 9999 does not, while g5 passes at exactly
// 100000, so the limit is inclusive. A negative balance parses without error and is turned down
// only by the verdict. An item value that differs from the rules gives the same code as an unknown
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeReviewTest,
    testing::Values(VerdictCase{"above_value", "g0", 10000, 12345, CenterCode::Ok},
                    VerdictCase{"exactly_value", "g5", 100000, 100000, CenterCode::Ok},
                    VerdictCase{"one_cent_short", "g0", 10000, 9999, CenterCode::AmountTooLow},
                    VerdictCase{"negative_balance", "g0", 10000, -5, CenterCode::AmountTooLow},
                    VerdictCase{"unknown_item", "g9", 10000, 12345, CenterCode::UnknownItem},
                    // A client claiming a cheaper item value than the rules must not pass on its own number.
                    VerdictCase{"value_not_the_rules", "g3", 100, 20000, CenterCode::UnknownItem}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace center

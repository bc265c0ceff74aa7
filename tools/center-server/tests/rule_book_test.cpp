/*
 * Tests loading a rule book from JSON or from a file, and the lookups it offers afterwards. The
 * sample rules serve as the known good input: some tests read them through SampleRules, others
 * take the raw JSON from SampleData, change one member and load the result. LoadError turns the
 * outcome of a load into text, so that tests can search it for the path of the offending member or
 * for the file name.
 */
#include "rule_book.h"

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "center_test_bodies.h"
#include "scratch_folder.h"

namespace center {
namespace {

using testing_bodies::SampleRules;

// Reads the file anew on each call, so a test may change its copy without affecting another. A
// file that cannot be opened makes the parse throw, which fails the calling test.
Json SampleData() {
  std::ifstream file(CENTER_SAMPLE_RULES);
  return Json::parse(file);
}

// Gives the FormatError message, or empty text when the load succeeds. Searching empty text for a
// path finds nothing, so a load that wrongly succeeds fails the caller's check. Exceptions of
// other types pass through and fail the test as well.
std::string LoadError(const std::function<RuleBook()>& load) {
  try {
    load();
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

TEST(SampleRulesTest, CoverEveryRewardEventOfTheGame) {
  const RuleBook rules = SampleRules();
  std::set<std::string> events;
  for (const Json& rule : rules.Data()["pop_rules"]) {
    // Rules named global_date_limit are skipped before their event is read. The set merges several
    // rules for one event, so the check covers which events occur and not how often.
    if (rule["name"] != "global_date_limit") events.insert(rule["event"].get<std::string>());
  }
  EXPECT_EQ(events, (std::set<std::string>{"FreePP", "PassLevel", "Repeat", "Progress", "Sign", "Combo", "Gift",
                                           "BigNumber", "LevelPP"}));
  EXPECT_EQ(rules.ItemValue("g0"), 10000);
  EXPECT_EQ(rules.ItemValue("g5"), 100000);
  // An unknown item gives no value instead of zero or an exception.
  EXPECT_EQ(rules.ItemValue("g6"), std::nullopt);
  EXPECT_EQ(rules.ConfigVersion(), "3");
}

// Comparing the dumped text, not the JSON values, makes a change in member order show up as well.
TEST(SampleRulesTest, DataIsTheFileUnchangedInOrder) {
  // The member order is kept so that the answer reads like the operator's file.
  EXPECT_EQ(SampleRules().Data().dump(), SampleData().dump());
}

struct BrokenCase {
  const char* name;
  const char* pointer;
  std::optional<Json> replacement;  // none removes the member
  const char* errorNames;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenRulesTest : public testing::TestWithParam<BrokenCase> {};

// The pointer addresses list entries as "/items/0/value" while the error must write them as
// "items[0].value", so each case spells its location in both forms.
TEST_P(BrokenRulesTest, AreRefusedNamingTheMember) {
  const BrokenCase& c = GetParam();
  Json data = SampleData();
  const Json::json_pointer pointer(c.pointer);
  if (c.replacement) {
    data[pointer] = *c.replacement;
  } else {
    // Only object members can be removed this way, since erasing by name does not work on a list.
    data[pointer.parent_pointer()].erase(pointer.back());
  }
  const std::string error = LoadError([&] { return RuleBook::FromJson(data); });
  EXPECT_NE(error.find(c.errorNames), std::string::npos) << "error was: " << error;
}

// Types differ between members: item values and pop rule parameters must be text, whereas a
// condition's parameter must not be. A tier holds exactly three numbers, the second not above the
// third, so "0,1.2,0.5" is refused though "0,0.5,1.2" is fine. A duplicate name is reported at the
// later item, and an empty item list is refused like a missing section.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRulesTest,
    testing::Values(
        BrokenCase{"item_value_number", "/items/0/value", Json(10000), "items[0].value"},
        BrokenCase{"item_value_dollars", "/items/0/value", Json("100.00"), "items[0].value"},
        BrokenCase{"item_value_zero", "/items/2/value", Json("0"), "items[2].value"},
        BrokenCase{"no_items", "/items", Json::array(), "items"},
        BrokenCase{"duplicate_item", "/items/1/name", Json("g0"), "items[1].name"},
        BrokenCase{"condition_param_text", "/items/0/item_conditions/0/param", Json("3"),
                   "items[0].item_conditions[0].param"},
        BrokenCase{"condition_unknown_op", "/items/1/item_conditions/1/op", Json("atLeast"),
                   "items[1].item_conditions[1].op"},
        BrokenCase{"pop_param_word", "/pop_rules/1/param", Json("often"), "pop_rules[1].param"},
        BrokenCase{"pop_param_number", "/pop_rules/1/param", Json(0), "pop_rules[1].param"},
        BrokenCase{"pop_param_negative", "/pop_rules/0/param", Json("-1"), "pop_rules[0].param"},
        BrokenCase{"rate_above_100", "/pop_rules/8/param", Json("150"), "pop_rules[8].param"},
        BrokenCase{"unknown_style", "/pop_rules/2/style", Json("float"), "pop_rules[2].style"},
        BrokenCase{"unknown_pick", "/pop_rules/2/pick_condition", Json("video"), "pop_rules[2].pick_condition"},
        BrokenCase{"unknown_rule_kind", "/pop_rules/3/name", Json("event_with_luck"), "pop_rules[3].name"},
        BrokenCase{"event_rule_without_event", "/pop_rules/4/event", std::nullopt, "pop_rules[4].event"},
        BrokenCase{"no_cash_rule", "/cash_rule", std::nullopt, "cash_rule"},
        BrokenCase{"other_cash_rule", "/cash_rule/name", Json("cost_each"), "cash_rule.name"},
        BrokenCase{"tier_two_numbers", "/cash_rule/params/0", Json("0,0.5"), "cash_rule.params[0]"},
        BrokenCase{"tier_four_numbers", "/cash_rule/params/0", Json("0,0.5,1,2"), "cash_rule.params[0]"},
        BrokenCase{"tier_word", "/cash_rule/params/1", Json("5,low,0.6"), "cash_rule.params[1]"},
        BrokenCase{"tier_reversed", "/cash_rule/params/0", Json("0,1.2,0.5"), "cash_rule.params[0]"},
        BrokenCase{"tiers_not_rising", "/cash_rule/params/2", Json("5,0.1,0.3"), "cash_rule.params[2]"},
        BrokenCase{"text_not_text", "/text_map/cond_show_ad/en", Json(5), "text_map.cond_show_ad.en"},
        BrokenCase{"no_global_config", "/global_config", std::nullopt, "global_config"},
        BrokenCase{"version_number", "/global_config/config_version", Json(3), "global_config.config_version"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(RuleBookTest, OptionalMembersMayBeLeftOut) {
  Json data = SampleData();
  data.erase("text_map");
  data["pop_rules"][0].erase("event");
  // The braces make a list with one text, so a single tier is enough, and the spaces around its
  // numbers must be tolerated.
  data["cash_rule"]["params"] = {" 0 , 0.5 , 1.2 "};
  EXPECT_NO_THROW(RuleBook::FromJson(data));
}

TEST(RuleBookTest, FileProblemsNameTheFile) {
  EXPECT_NE(LoadError([] { return RuleBook::FromFile("/nonexistent/rules.json"); }).find("/nonexistent/rules.json"),
            std::string::npos);

  const testing_files::ScratchFolder folder;
  const std::string path = folder.File("broken-rules.json");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // FromFile reads it. The JSON is cut off inside the list to force a parse error.
  std::ofstream(path) << R"({"items": [)";
  const std::string notJson = LoadError([&] { return RuleBook::FromFile(path); });
  EXPECT_NE(notJson.find(path), std::string::npos);
  EXPECT_NE(notJson.find("not valid JSON"), std::string::npos);

  // Opening for output empties the file first, so this replaces the broken text with valid JSON
  // that breaks a rule instead. That error must name the member.
  std::ofstream(path) << R"({"items": []})";
  EXPECT_NE(LoadError([&] { return RuleBook::FromFile(path); }).find("items"), std::string::npos);
}

}  // namespace
}  // namespace center

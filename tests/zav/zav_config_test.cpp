/*
 * Checks how a rule answer in JSON text becomes a config object, how its items are looked up, and
 * what the config request sends. Many of the parse tests build the sample answer as JSON, change a
 * single member, dump it and parse the text again, so a different outcome comes from that one
 * change. Parsing is all or nothing: a malformed member yields no config, while a non-zero code
 * yields a config that carries the code and no items. The parse fixture runs with debug on, and
 * the log is captured where the message matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ZavSampleAnswer.h"
#include "ZavTestSupport.h"
#include "engine/core/Log.h"
#include "zav/ZavConfig.h"
#include "zav/ZavConfigManager.h"

using namespace ZavNS;
using eng::Json;

namespace {

class ZavConfigParse : public ::testing::Test {
protected:
    // Debug is a static switch shared by the whole test process, so TearDown puts it back even
    // when an ASSERT ends a test early; otherwise later tests would inherit it.
    void SetUp() override { ZavBase::SetDebug(true); }
    void TearDown() override { ZavBase::SetDebug(false); }
};

TEST_F(ZavConfigParse, ReadsEveryMemberOfARuleAnswer) {
    auto config = ZavConfig::Parse(zavtest::SampleAnswerText());
    // ASSERT rather than EXPECT, because the lines below dereference the result. The size checks
    // further down guard their indexing in the same way.
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->IsOK());
    EXPECT_EQ(config->configVersion, "3");
    ASSERT_EQ(config->items.size(), 2u);
    // The sample lists "g1" before "g0", so finding "g0" at position 1 shows that parsing keeps
    // the order of the answer and does not sort by name.
    EXPECT_EQ(config->items[1].name, "g0");
    // The amount travels as decimal text and is converted to an int here; a JSON number in its
    // place is rejected, as the table of failures below shows.
    EXPECT_EQ(config->items[1].value, 10000);
    ASSERT_EQ(config->items[1].conditions.size(), 2u);
    const ZavItemCondition& c = config->items[1].conditions[1];
    EXPECT_EQ(c.name, "show_ad_number");
    EXPECT_EQ(c.value, 50);
    EXPECT_EQ(c.textId, "cond_show_ad");
    EXPECT_EQ(c.op, "equal");
    ASSERT_EQ(config->popRules.size(), 5u);
    EXPECT_EQ(config->popRules[0].name, "global_date_limit");
    EXPECT_EQ(config->popRules[0].eventName, "");  // "event" is optional
    EXPECT_EQ(config->popRules[2].eventName, "Repeat");
    EXPECT_EQ(config->popRules[2].param, "1");
    EXPECT_EQ(config->popRules[2].style, PopStyle::flying);
    EXPECT_EQ(config->popRules[2].pickCondition, PickCondition::ad);
    EXPECT_EQ(config->cashRule.name, "cost_total");
    // Tiers stay unparsed text at this stage. Splitting them into numbers is the work of
    // CostTotalCashRule, which reads "5,0.3,0.6" as 500, 30 and 60.
    EXPECT_EQ(config->cashRule.rules, (std::vector<std::string>{"0,0.5,1.2", "5,0.3,0.6"}));
    EXPECT_EQ(config->textMap.m.at("cond_active_day").at("zh"), "累计登录$天");
}

// Unrecognised words are tolerated, unlike a missing style, which fails the parse. The two
// fallbacks differ: style becomes direct, pick condition becomes ad. Matching is case-sensitive,
// so "Levitate" with "Direct" ends up as direct and ad.
TEST_F(ZavConfigParse, UnknownStyleIsDirectAndUnknownPickConditionIsAd) {
    struct Case {
        const char* style;
        const char* pick;
        PopStyle wantStyle;
        PickCondition wantPick;
    };
    const Case cases[] = {
        {"levitate", "ad", PopStyle::levitate, PickCondition::ad},
        {"flying", "direct", PopStyle::flying, PickCondition::direct},
        {"direct", "direct", PopStyle::direct, PickCondition::direct},
        {"sideways", "maybe", PopStyle::direct, PickCondition::ad},
        {"", "", PopStyle::direct, PickCondition::ad},
        {"Levitate", "Direct", PopStyle::direct, PickCondition::ad},
    };
    for (const Case& c : cases) {
        // A fresh sample for each row keeps one row's changes out of the next.
        Json answer = zavtest::SampleAnswer();
        answer["data"]["pop_rules"][1]["style"] = c.style;
        answer["data"]["pop_rules"][1]["pick_condition"] = c.pick;
        auto config = ZavConfig::Parse(answer.dump());
        ASSERT_TRUE(config) << c.style;
        EXPECT_EQ(config->popRules[1].style, c.wantStyle) << c.style;
        EXPECT_EQ(config->popRules[1].pickCondition, c.wantPick) << c.pick;
    }
}

TEST_F(ZavConfigParse, AMissingTextMapIsAnEmptyMap) {
    Json answer = zavtest::SampleAnswer();
    answer["data"].erase("text_map");
    auto config = ZavConfig::Parse(answer.dump());
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->textMap.m.empty());
    // With no entry for the id, the lookup gives the generic template, so a caller still has a
    // text to fill in.
    EXPECT_EQ(config->textMap.GetText("cond_active_day"), "$name needs $");
}

TEST_F(ZavConfigParse, ANonZeroCodeGivesAConfigWithOnlyTheCode) {
    // The capture has to exist before Parse runs, since it is what the log check below reads.
    eng::log::Capture capture;
    auto config = ZavConfig::Parse(zavtest::ClosedAnswerText());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->code, 1);
    EXPECT_FALSE(config->IsOK());
    EXPECT_TRUE(config->items.empty());
    EXPECT_TRUE(capture.Contains("zav:zav:get config but code is 1"));
    // This answer has no data at all and still parses, because a non-zero code makes the rest
    // unnecessary. The value is the largest signed 64-bit number; the table below has the next one
    // up, which is refused.
    auto big = ZavConfig::Parse(R"({"state":{"code":9223372036854775807}})");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->code, INT64_MAX);
}

// Each row spoils one member of an otherwise good answer. Together they pin the types (amounts and
// pop rule params are text, condition params and the code are whole numbers), the ranges, and
// rules between values, such as a tier whose lower draw may not exceed its upper one.
TEST_F(ZavConfigParse, AnyMissingMemberWrongTypeOrOutOfRangeNumberFailsTheWholeParse) {
    struct Case {
        const char* what;
        const char* pointer;  // JSON pointer of the member to change
        // Since null stands for removal, a row cannot express a member that is present with a JSON
        // null value.
        Json value;           // null: remove the member
    };
    const Json removed = nullptr;
    const Case cases[] = {
        {"item value as a number", "/data/items/0/value", 20000},
        {"item value with a fraction", "/data/items/0/value", "200.5"},
        {"item value beyond an int", "/data/items/0/value", "99999999999"},
        {"item value with a space", "/data/items/0/value", " 200"},
        {"item value empty", "/data/items/0/value", ""},
        {"condition param as text", "/data/items/0/item_conditions/0/param", "7"},
        {"condition param beyond an int", "/data/items/0/item_conditions/0/param", 3000000000LL},
        {"condition param fractional", "/data/items/0/item_conditions/0/param", 7.5},
        {"condition op missing", "/data/items/0/item_conditions/0/op", removed},
        {"conditions not a list", "/data/items/0/item_conditions", "none"},
        {"items missing", "/data/items", removed},
        {"items an object", "/data/items", Json::object()},
        {"item name a number", "/data/items/0/name", 1},
        {"pop rule param a number", "/data/pop_rules/1/param", 0},
        {"pop rule event a number", "/data/pop_rules/1/event", 5},
        {"pop rule style missing", "/data/pop_rules/1/style", removed},
        {"cash rule missing", "/data/cash_rule", removed},
        {"cash tier a number", "/data/cash_rule/params/0", 5},
        {"text map entry not an object", "/data/text_map/cond_active_day", "text"},
        {"text map text a number", "/data/text_map/cond_active_day/en", 3},
        {"text map a list", "/data/text_map", Json::array()},
        {"global config missing", "/data/global_config", removed},
        {"config version a number", "/data/global_config/config_version", 3},
        {"data missing", "/data", removed},
        {"data a list", "/data", Json::array()},
        {"state missing", "/state", removed},
        {"code as text", "/state/code", "0"},
        {"code fractional", "/state/code", 0.5},
        {"code beyond 64 bits", "/state/code", 9223372036854775808ULL},
        {"code as bool", "/state/code", false},
        {"a negative cash-out target", "/data/items/0/value", "-500"},
        {"a tier with a negative draw", "/data/cash_rule/params/0", "0,-0.5,1.2"},
        {"a tier from a negative balance", "/data/cash_rule/params/1", "-5,0.3,0.6"},
        {"an inverted tier", "/data/cash_rule/params/1", "5,0.6,0.3"},
        {"a text too long to show", "/data/text_map/cond_active_day/en", std::string(1025, 'x')},
        {"a condition name too long", "/data/items/0/item_conditions/0/name", std::string(1025, 'x')},
    };
    for (const Case& c : cases) {
        Json answer = zavtest::SampleAnswer();
        Json::json_pointer pointer(c.pointer);
        // Removal has to go through the parent object: for "/data/pop_rules/1/style" the parent is
        // rule 1 and back() is "style". This erases by key, so a removal row must name an object
        // member, not a list element.
        if (c.value.is_null())
            answer[pointer.parent_pointer()].erase(pointer.back());
        else
            answer[pointer] = c.value;
        // A new capture for each row, so the error logged for an earlier row cannot satisfy the
        // check for this one.
        eng::log::Capture capture;
        EXPECT_FALSE(ZavConfig::Parse(answer.dump())) << c.what;
        EXPECT_TRUE(capture.Contains("zav:zav:parse json error ")) << c.what;
    }
}

// The accepted side of the length limit: 1024 characters pass here, while the 1025 in the table
// above fail.
TEST_F(ZavConfigParse, ATextOfAKilobyteIsStillRead) {
    Json answer = zavtest::SampleAnswer();
    answer["data"]["text_map"]["cond_active_day"]["en"] = std::string(1024, 'x');
    auto config = ZavConfig::Parse(answer.dump());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->textMap.m.at("cond_active_day").at("en").size(), 1024u);
}

TEST_F(ZavConfigParse, TextThatIsNoAnswerFails) {
    std::string deep = R"({"state":{"code":0},"x":)" + std::string(64, '[') + std::string(64, ']') + "}";
    // The outer object counts as a level, so 63 nested lists make exactly 64. Code 1 lets the text
    // parse without data, and the unknown member "x" is ignored.
    std::string fine = R"({"state":{"code":1},"x":)" + std::string(63, '[') + std::string(63, ']') + "}";
    for (const std::string& text : {std::string(""), std::string("garbage"), std::string("[1,2]"), std::string("\"text\""),
                                    std::string("{\"state\":"), std::string("null"), deep})
        EXPECT_FALSE(ZavConfig::Parse(text)) << text.substr(0, 40);
    EXPECT_TRUE(ZavConfig::Parse(fine));  // 64 levels is still allowed
    // A repeated code or anything after a NUL byte must not slip past the reader.
    EXPECT_FALSE(ZavConfig::Parse(R"({"state":{"code":1,"code":0},"data":{}})"));
    // The NUL is added with push_back because appending the literal "\0" would add nothing. What
    // precedes it is a complete valid answer, so a reader that stopped at the NUL would accept the
    // text.
    std::string afterNul = zavtest::SampleAnswerText();
    afterNul.push_back('\0');
    afterNul += "garbage";
    EXPECT_FALSE(ZavConfig::Parse(afterNul));
    std::string why;
    // The optional second argument receives the reason for the failure. It must hold the path of
    // the offending member, index included, so that a bad answer can be traced to its entry.
    EXPECT_FALSE(ZavConfig::Parse(R"({"state":{"code":0},"data":{"items":[{"name":"g0","value":"-1"}]}})", &why));
    EXPECT_NE(why.find("data.items[0].value"), std::string::npos) << why;
}

// The index selects by name, "g" followed by the number, and not by position: index 0 finds "g0"
// although it stands second in the list.
TEST(ZavConfigItems, ByIndexFallsBackToTheFirstItem) {
    auto config = ZavConfig::Parse(zavtest::SampleAnswerText());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->GetZavItemByIndex(0).name, "g0");
    EXPECT_EQ(config->GetZavItemByIndex(1).name, "g1");
    EXPECT_EQ(config->GetZavItemByIndex(5).name, "g1");  // no "g5": the first item

    Json answer = zavtest::SampleAnswer();
    answer["data"]["items"].erase(1);  // no "g0" left
    auto withoutG0 = ZavConfig::Parse(answer.dump());
    ASSERT_TRUE(withoutG0);
    EXPECT_EQ(withoutG0->GetZavItemByIndex(0).name, "g1");
    EXPECT_EQ(withoutG0->GetZavItemByIndex(0).value, 20000);

    // A default config has no items, so there is no first one to fall back to and the call throws.
    // Callers need a config with at least one item.
    ZavConfig empty;
    EXPECT_THROW(empty.GetZavItemByIndex(0), std::logic_error);
}

TEST(ZavConfigRequest, BodyMembersComeInTheDocumentedOrder) {
    zavtest::UseScratchData();
    // Declared before the manager so that it is destroyed after it; the manager is built with a
    // guard taken from this lifetime.
    eng::Lifetime owner;
    ZavConfigManager manager(owner.GetGuard(), {}, InitInfo{"game-7", "idfa-1", "1.2.3", "device-9", "organic"});
    // An ordered_json keeps insertion order. The plain nlohmann::json type sorts its keys, which
    // would make the order checks below meaningless.
    nlohmann::ordered_json body = manager.RequestBody();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"device_id", "idfa", "isVPN", "timezone", "channel", "device_info",
                                              "package_info", "sdk_version", "timestamp"}));
    keys.clear();
    for (const auto& [key, value] : body["device_info"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"country", "language", "brand", "model", "system", "system_ver"}));
    keys.clear();
    for (const auto& [key, value] : body["package_info"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pn", "game_version", "game_id"}));

    EXPECT_EQ(body["device_id"], "device-9");
    EXPECT_EQ(body["idfa"], "idfa-1");
    // Sent as the text "false", not as a JSON boolean, so a change of type would fail here.
    EXPECT_EQ(body["isVPN"], "false");
    EXPECT_EQ(body["timezone"], "+0");
    EXPECT_EQ(body["channel"], "organic");
    EXPECT_EQ(body["device_info"]["brand"], "");
    EXPECT_EQ(body["device_info"]["system"], "android");
    EXPECT_EQ(body["package_info"]["pn"], "com.linkfall.game");
    EXPECT_EQ(body["package_info"]["game_version"], "1.2.3");
    EXPECT_EQ(body["package_info"]["game_id"], "game-7");
    EXPECT_EQ(body["sdk_version"], "v0.0.4");
    const std::string stamp = body["timestamp"].get<std::string>();
    ASSERT_GE(stamp.size(), 13u);  // milliseconds as decimal text
    // The time has whole-second precision written in milliseconds: 1700000000 seconds would be
    // sent as "1700000000000".
    EXPECT_TRUE(stamp.ends_with("000"));
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace

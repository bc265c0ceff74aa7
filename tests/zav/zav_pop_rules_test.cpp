/*
 * Checks the rules that decide whether an event may show a reward, and the tiers that set its
 * amount in cents. The manager draws an amount from the tier for the current balance, asks the
 * daily limits in list order, then the rule registered for the event. Interval rules keep a
 * counter between calls and rate rules use random numbers, so tests build fresh rules or seed the
 * generator where the sequence matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/PreferenceStore.h"
#include "zav/CostTotalCashRule.h"
#include "zav/EventWithInterval.h"
#include "zav/EventWithRate.h"
#include "zav/GlobalDateLimit.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavPopManager.h"

using namespace ZavNS;

namespace {

// The arguments are ordered for short calls: param comes right after the name, and the event may
// be left out for limit rules. PopRule itself takes style and pick condition before param, so the
// two orders must not be mixed up.
PopRule Rule(std::string name, std::string param, std::string event = "", PickCondition pc = PickCondition::direct) {
    return PopRule{std::move(name), PopStyle::direct, pc, std::move(param), std::move(event)};
}

CashRule Tiers(std::vector<std::string> tiers) { return CashRule{"cost_total", std::move(tiers)}; }

class PopRulesTest : public ::testing::Test {
protected:
    void SetUp() override { ZavBase::SetDebug(true); }
    void TearDown() override { ZavBase::SetDebug(false); }

    // Fills a config by hand instead of parsing an answer, so a test can give just the rules it
    // needs. The default tier draws from 50 up to but not including 120 cents.
    std::unique_ptr<ZavPopManager> Manager(std::vector<PopRule> rules, CashRule cash = Tiers({"0,0.5,1.2"})) {
        auto config = std::make_shared<ZavConfig>();
        config->popRules = std::move(rules);
        config->cashRule = std::move(cash);
        return std::make_unique<ZavPopManager>(config, achievements);
    }

    // Must stay above achievements, whose initializer takes it; members are initialized in the
    // order of declaration.
    eng::PreferenceStore prefs;  // memory only
    ZavAchievementManager achievements{prefs};
};

TEST_F(PopRulesTest, DailyLimitCountsCollectedRewards) {
    GlobalDateLimit none(Rule("global_date_limit", "0"), achievements);
    // CanShow returns an optional reason, where empty means allowed; value_or gives a readable
    // word if the block is missing. A limit of 0 blocks before any reward is collected.
    EXPECT_EQ(none.CanShow().value_or("allowed"), "block by GlobalDateLimit 0 0");

    GlobalDateLimit two(Rule("global_date_limit", "2"), achievements);
    EXPECT_FALSE(two.CanShow());
    achievements.SetAchievement(ZavAchievementManager::kTodayGetCashNumber, 1);
    EXPECT_FALSE(two.CanShow());
    achievements.SetAchievement(ZavAchievementManager::kTodayGetCashNumber, 2);
    // The limit is reached, not exceeded: with 2 allowed, a count of 1 passes and a count of 2
    // blocks.
    EXPECT_EQ(two.CanShow().value_or("allowed"), "block by GlobalDateLimit 2 2");
}

// After a shown call, the next N calls are blocked, and the reason counts down what is left. With
// "2" the calls run: shown, 2, 1, shown, 2. The first call is not blocked.
TEST_F(PopRulesTest, IntervalBlocksTheNextNCalls) {
    struct Case {
        const char* param;
        std::vector<std::string> outcomes;  // "" = shown
    };
    const Case cases[] = {
        {"0", {"", "", "", ""}},
        {"1", {"", "block by interval 1", "", "block by interval 1"}},
        {"2", {"", "block by interval 2", "block by interval 1", "", "block by interval 2"}},
    };
    for (const Case& c : cases) {
        // Built anew for each row because the countdown lives in the rule object.
        EventWithInterval rule(Rule("event_with_interval", c.param, "Combo", PickCondition::ad));
        EXPECT_EQ(rule.GetEventName(), "Combo");
        for (size_t i = 0; i < c.outcomes.size(); ++i) {
            CanShowResult r = rule.CanShowAndCount(17);
            EXPECT_EQ(r.canShow, c.outcomes[i].empty()) << c.param << " call " << i;
            EXPECT_EQ(r.reason, c.outcomes[i]) << c.param << " call " << i;
            EXPECT_EQ(r.value, r.canShow ? 17 : 0);
            // The rule uses ad so that the two results can be told apart: a blocked result carries
            // value 0 and falls back to direct, while a shown one passes on the amount and the
            // rule's own pick condition.
            EXPECT_EQ(r.pickCondition, r.canShow ? PickCondition::ad : PickCondition::direct);
        }
    }
}

TEST_F(PopRulesTest, RateZeroNeverShowsAndRateHundredAlwaysDoes) {
    EventWithRate never(Rule("event_with_rate", "0", "Gift"));
    EventWithRate always(Rule("event_with_rate", "100", "Gift"));
    // The outcome depends on a random draw, so many repeats are needed to catch a bound that is
    // off by one. ASSERT stops at the first failure instead of reporting up to 200.
    for (int i = 0; i < 200; ++i) {
        CanShowResult blocked = never.CanShowAndCount(5);
        ASSERT_FALSE(blocked.canShow);
        ASSERT_TRUE(blocked.reason.starts_with("block by rate ")) << blocked.reason;
        ASSERT_TRUE(blocked.reason.ends_with(" 0")) << blocked.reason;
        CanShowResult shown = always.CanShowAndCount(5);
        ASSERT_TRUE(shown.canShow);
        ASSERT_EQ(shown.value, 5);
    }
}

TEST_F(PopRulesTest, TheLaterRuleForAnEventWins) {
    // The interval of 0 alone would let each call through and the rate of 0 blocks each one, so
    // the reason shows which of the two rules is in force.
    auto manager = Manager({Rule("event_with_interval", "0", "Combo"), Rule("event_with_rate", "0", "Combo")});
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(manager->CanShow("Combo").reason.starts_with("block by rate")) << i;
}

TEST_F(PopRulesTest, LimitRulesComeFirstInListOrder) {
    achievements.SetAchievement(ZavAchievementManager::kTodayGetCashNumber, 3);
    // With 3 rewards collected, the limit of 5 passes and the limit of 3 blocks. The limit of 1
    // would block too, but it comes later, so its reason must not appear.
    auto manager = Manager({Rule("global_date_limit", "5"), Rule("global_date_limit", "3"),
                            Rule("global_date_limit", "1"), Rule("event_with_interval", "0", "Sign")});
    EXPECT_EQ(manager->CanShow("Sign").reason, "block by GlobalDateLimit 3 3");
}

TEST_F(PopRulesTest, AnUnknownEventFailsAfterTheAmountIsDrawn) {
    eng::log::Capture capture;
    // The tier spans 0 to 1000000 cents, wide enough that two successive draws are unlikely to be
    // equal.
    auto manager = Manager({Rule("event_with_interval", "0", "FreePP")}, Tiers({"0,0,10000"}));
    CanShowResult unknown = manager->CanShow("Nothing");
    EXPECT_FALSE(unknown.canShow);
    EXPECT_EQ(unknown.reason, "not found this event pop manager");
    EXPECT_TRUE(capture.Contains("zav:random gold 0 1000000 "));

    // The blocked event consumed one draw: the next reward is the generator's second value.
    eng::Random reference(7);
    int first = reference.Range(0, 1000000);
    int second = reference.Range(0, 1000000);
    // If both reference draws were equal, the final check could not tell whether a draw had been
    // consumed.
    ASSERT_NE(first, second);
    // Seeded after the earlier call, which already used the shared generator. From here the
    // unknown event takes the first value and "FreePP" the second.
    eng::Rng().Seed(7);
    manager->CanShow("Nothing");
    CanShowResult shown = manager->CanShow("FreePP");
    ASSERT_TRUE(shown.canShow);
    EXPECT_EQ(shown.value, second);
}

TEST_F(PopRulesTest, BuildingLogsAndRejectsUnusableRules) {
    eng::log::Capture capture;
    // An unknown rule name is logged and the manager is still built, whereas a known rule with an
    // unusable param throws, as checked below.
    Manager({Rule("no_such_rule", "1", "FreePP")});
    EXPECT_TRUE(capture.Contains("zav:unknow type of manager"));
    EXPECT_TRUE(capture.Contains("zav:init the popmanager"));

    // The whole param has to be an integer that fits an int: spaces, fractions, a lone sign and
    // overflow are refused.
    for (const char* param : {"", "abc", "1.5", " 1", "1 ", "+", "99999999999"}) {
        EXPECT_THROW(Manager({Rule("event_with_interval", param, "Combo")}), std::invalid_argument) << param;
        EXPECT_THROW(Manager({Rule("global_date_limit", param)}), std::invalid_argument) << param;
    }
    EXPECT_THROW(Manager({}, Tiers({})), std::invalid_argument);
    // One bad tier beside good ones is skipped, but a list with no usable tier at all throws.
    EXPECT_THROW(Manager({}, Tiers({"bad", "1,2"})), std::invalid_argument);
}

TEST_F(PopRulesTest, WithoutAnAmountRuleNoEventCanShow) {
    // A cash rule with another name does not stop construction. It leaves the manager without a
    // source of amounts, so even an interval of 0 cannot show the event.
    auto manager = Manager({Rule("event_with_interval", "0", "FreePP")}, CashRule{"other_rule", {"0,1,2"}});
    CanShowResult r = manager->CanShow("FreePP");
    EXPECT_FALSE(r.canShow);
    EXPECT_EQ(r.value, 0);
}

TEST(CostTotalTiers, ParseInSinglePrecisionAndSkipWhatDoesNotFit) {
    struct Case {
        const char* text;
        bool parses;
        // Amounts are in cents: the text is read as a float, multiplied by 100 in single precision
        // and truncated. That is why 0.53 gives 52, while 0.29 gives 29, its product having
        // rounded up to 29 exactly.
        CostTotalParam param;
    };
    const Case cases[] = {
        {"0,0.53,1", true, {0, 52, 100}},  // 0.53f * 100 is 52.999996
        {"0,0.29,1", true, {0, 29, 100}},
        {"5,0.3,0.6", true, {500, 30, 60}},
        {"95, 0.01 ,0.03", true, {9500, 1, 3}},
        {"20000000,0,1", true, {2000000000, 0, 100}},
        {"21474836,0,1", false, {}},  // rounds to 2^31 cents in single precision
        {"30000000,0,1", false, {}},  // 3e9 cents do not fit an int
        {"0,-30000000,1", false, {}},
        {"inf,0,1", false, {}},
        {"nan,0,1", false, {}},
        {"a,b,c", false, {}},
        {"1,2", false, {}},
        {"1,2,3,4", false, {}},
        {"1,,2", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        auto tier = CostTotalCashRule::ParseTier(c.text);
        ASSERT_EQ(tier.has_value(), c.parses) << c.text;
        // For a rejected text the check ends here, as there is no value to compare.
        if (!tier) continue;
        EXPECT_EQ(tier->minAmount, c.param.minAmount) << c.text;
        EXPECT_EQ(tier->randMin, c.param.randMin) << c.text;
        EXPECT_EQ(tier->randMax, c.param.randMax) << c.text;
    }
}

TEST(CostTotalTiers, PickTheTierWhoseSuccessorIsNotYetReached) {
    eng::PreferenceStore prefs;
    ZavAchievementManager achievements(prefs);
    CostTotalCashRule rule(Tiers({"0,0.5,1.2", "junk", "5,0.01,0.05", "20,0.3,0.6"}), achievements);
    ASSERT_EQ(rule.Params().size(), 3u);  // the bad tier is skipped, the others keep their order
    struct Case {
        int balance;
        int minAmount;
    };
    // Pairs on both sides of each threshold: 499 stays in the first tier and 500 enters the
    // second, 1999 stays and 2000 enters the third. A negative balance gets the first tier and the
    // largest int the last.
    const Case cases[] = {{0, 0}, {499, 0}, {500, 500}, {1999, 500}, {2000, 2000}, {INT_MAX, 2000}, {-10, 0}};
    for (const Case& c : cases) EXPECT_EQ(rule.PickParam(c.balance).minAmount, c.minAmount) << c.balance;

    CostTotalCashRule aboveMinimum(Tiers({"1,0.1,0.2", "5,0.01,0.02"}), achievements);
    EXPECT_EQ(aboveMinimum.PickParam(0).minAmount, 100);  // the first tier even below its own minimum
}

TEST(CostTotalTiers, DrawsFromTheBalancesTier) {
    eng::PreferenceStore prefs;
    ZavAchievementManager achievements(prefs);
    CostTotalCashRule rule(Tiers({"0,0.5,1.2", "5,0.01,0.05", "6,0.07,0.07"}), achievements);
    for (int i = 0; i < 100; ++i) {
        int v = rule.GetNextValue();
        ASSERT_GE(v, 50);
        // The upper bound is exclusive. The draws also leave the balance alone: a hundred amounts
        // of at least 50 would otherwise pass 500 and move to the next tier.
        ASSERT_LT(v, 120);
    }
    // The same rule object is used on purpose, since it must read the balance again for each draw
    // and not keep the tier it started with.
    achievements.AddCash(500);
    for (int i = 0; i < 100; ++i) {
        int v = rule.GetNextValue();
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
    }
    // Brings the balance to 600, the start of the tier "6,0.07,0.07".
    achievements.AddCash(100);
    EXPECT_EQ(rule.GetNextValue(), 7);  // equal bounds give the lower one
}

}  // namespace

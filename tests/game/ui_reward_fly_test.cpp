// The reward fly over the real game: coin counts by amount, the shared pool, arrival at the cash
// button, and the game screen starting it on "EZavPPMoneyChange".
#include <gtest/gtest.h>

#include <vector>

#include "core/GameEvents.h"
#include "engine/ui/RectTransform.h"
#include "sdk/RewardAnimationController.h"
#include "ui/GameUI.h"
#include "ui_Kit.h"

using ui_test::UiGameTest;

namespace {

// SetUp boots a fresh game for each test, so the coin pool starts empty and the counts below are
// exact. A fatal failure in SetUp keeps the test body from running.
class RewardFlyTest : public UiGameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Boot());
        RunMs(1200);
        // The counts belong to the concrete class, not the service interface. The game owns the
        // object; fly just points at it.
        fly = dynamic_cast<game::RewardAnimationController*>(&Get<game::IRewardAnimationCon>());
        ASSERT_NE(fly, nullptr);
    }
    eng::Vec3 CashButton() { return eng::GameObject::Find("GameUI")->GetComponent<game::GameUI>()->PPBtnPos(); }

    game::RewardAnimationController* fly = nullptr;
};

TEST_F(RewardFlyTest, CoinsByAmountAtMostTen) {
    struct Case {
        int cents, coins;
    };
    // One coin for every 5 cents begun, ten at most: 6 cents give 2 coins, 49 give 10, and zero or
    // less gives none.
    for (Case c : {Case{0, 0}, Case{-3, 0}, Case{1, 1}, Case{5, 1}, Case{6, 2}, Case{49, 10}, Case{50, 10}, Case{5000, 10}})
        EXPECT_EQ(game::RewardAnimationController::CoinCount(c.cents), c.coins) << c.cents << " cents";
}

TEST_F(RewardFlyTest, EachCoinReportsItsShareOnArrivalAndGoesBackToThePool) {
    std::vector<int> steps;
    fly->PlayPPAnim(CashButton(), 23, [&](int share) { steps.push_back(share); });
    EXPECT_EQ(fly->FlyingCount(), 5u);
    EXPECT_TRUE(steps.empty());
    RunMs(2500);
    // 23 cents make 5 coins, and 23 / 5 in whole cents is 4, so the reported shares add up to 20.
    EXPECT_EQ(steps, std::vector<int>(5, 4)) << "23 cents in five coins of 4";
    EXPECT_EQ(fly->FlyingCount(), 0u);
    EXPECT_EQ(fly->PooledCount(), 5u);
}

TEST_F(RewardFlyTest, CoinsEndOnTheTarget) {
    const eng::Vec3 target = CashButton();
    std::vector<eng::Vec3> arrived;
    auto* overlay = eng::GameObject::Find("EffCoinPrent");
    ASSERT_NE(overlay, nullptr);
    fly->PlayPPAnim(target, 10, [&](int) {
        // Records where the visible coins are at each arrival. The arriving coin is still active
        // during its callback, so the last entry is the last coin at its end point.
        for (const auto& child : overlay->Children())
            if (child->ActiveSelf()) arrived.push_back(child->transform().Position());
    });
    RunMs(2500);
    ASSERT_FALSE(arrived.empty());
    const eng::Vec3& last = arrived.back();
    EXPECT_NEAR(last.x, target.x, 1e-3);
    EXPECT_NEAR(last.y, target.y, 1e-3);
}

TEST_F(RewardFlyTest, TwoCollectsInARowFlyTogetherFromOnePool) {
    fly->PlayPPAnim(CashButton(), 50, nullptr);
    RunMs(100);
    fly->PlayPPAnim(CashButton(), 10, nullptr);
    // 50 cents give 10 coins and 10 cents give 2. PooledCount includes the coins in flight.
    EXPECT_EQ(fly->FlyingCount(), 12u);
    EXPECT_EQ(fly->PooledCount(), 12u);
    RunMs(2500);
    EXPECT_EQ(fly->FlyingCount(), 0u);
    // The next animation reuses the pooled coins.
    fly->PlayPPAnim(CashButton(), 50, nullptr);
    EXPECT_EQ(fly->PooledCount(), 12u);
}

TEST_F(RewardFlyTest, AnAmountOfZeroFliesNothing) {
    fly->PlayPPAnim(CashButton(), 0, nullptr);
    EXPECT_EQ(fly->FlyingCount(), 0u);
    EXPECT_EQ(fly->PooledCount(), 0u);
}

TEST_F(RewardFlyTest, TheGameScreenFliesTheCollectedMoney) {
    game::events::EZavPPMoneyChange money;
    money.Money = 30;
    eng::EventBus::Main().Raise("EZavPPMoneyChange", money);
    EXPECT_EQ(fly->FlyingCount(), 6u);
    eng::EventBus::Main().Raise("EZavPPMoneyChange", std::string("30"));
    // No frame runs between the two raises, so a second flight would show here as more than six
    // coins.
    EXPECT_EQ(fly->FlyingCount(), 6u) << "a payload of another type is ignored";
}

}  // namespace

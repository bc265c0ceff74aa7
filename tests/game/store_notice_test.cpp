// The player hears when progress stops being saved, and again when it is saved once more.
#include <gtest/gtest.h>

#include "engine/store/SaveState.h"
#include "ui_Kit.h"

using ui_test::UiGameTest;

namespace {

class SaveNoticeTest : public UiGameTest {
protected:
    void TearDown() override {
        // The save state outlives the test, so a failure left in it would carry over into the next
        // one.
        eng::SaveState::Main().Reset();
        UiGameTest::TearDown();
    }
};

}  // namespace

TEST_F(SaveNoticeTest, TheTipSaysOnceThatProgressIsNotSavedAndAgainWhenItIs) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    RunMs(1500);  // the side screens load after "GameStart"
    ASSERT_FALSE(Shown("TipUI"));

    auto& state = eng::SaveState::Main();
    state.Failed("Data.db", "disk full");
    ASSERT_TRUE(Shown("TipUI"));
    EXPECT_EQ(Texts()["TipUI/Text"], "PROGRESS IS NOT SAVED");
    RunMs(3000);
    EXPECT_FALSE(Shown("TipUI")) << "it hides itself";
    // The even rounds fail prefs.db and the odd ones Data.db. A second file that starts failing
    // while the first still does brings no new tip.
    for (int i = 0; i < 5; ++i) state.Failed(i % 2 ? "Data.db" : "prefs.db", "disk full");
    Frame();
    EXPECT_FALSE(Shown("TipUI")) << "saves that keep failing are not news";

    // Failures are kept by name: with both files failing, one of them recovering is not enough.
    state.Saved("Data.db");
    Frame();
    EXPECT_FALSE(Shown("TipUI")) << "the preferences are still not saved";
    state.Saved("prefs.db");
    ASSERT_TRUE(Shown("TipUI"));
    EXPECT_EQ(Texts()["TipUI/Text"], "PROGRESS IS SAVED AGAIN");
}

// The failure is reported while there is no tip to show it, which the Find above it makes sure of.
// The tip has to pick up the standing state when it loads, as no second report follows.
TEST_F(SaveNoticeTest, SavingThatStopsBeforeTheTipIsLoadedIsToldOnceItIs) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_EQ(eng::GameObject::Find("TipUI"), nullptr) << "the tip loads after the start";
    eng::SaveState::Main().Failed("Data.db", "read-only disk");
    RunMs(1500);
    ASSERT_TRUE(Shown("TipUI"));
    EXPECT_EQ(Texts()["TipUI/Text"], "PROGRESS IS NOT SAVED");
}

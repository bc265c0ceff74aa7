/*
 * Checks that a theme switch flips the dark flag, saves it and pushes the two new colours to
 * whoever registered. A raised event on the shared bus reaches the controller, which stores the
 * flag through the global record and then calls the positive callbacks before the negative ones.
 * Callbacks are tied to an owner and method, or to a handle that ends the subscription when it
 * goes. The later tests cover what happens when handles change in the middle of a push.
 */
#include <gtest/gtest.h>

#include <functional>

#include "controller/ThemeController.h"
#include "core/GameEvents.h"
#include "progress/GlobalController.h"
#include "spine_Fixture.h"
#include "engine/core/Concat.h"

using game::ThemeController;

namespace {

// A screen that keeps the colours it was given, as the settings and game screens do.
struct Screen {
    // Both callbacks write to one list, with + for positive and - for negative, so a test can
    // check the order between the two kinds as well as the colours.
    std::vector<std::string> calls;
    void OnPositive(const eng::Color& c) { calls.push_back(eng::Concat("+", c.ToHtmlRGB())); }
    void OnNegative(const eng::Color& c) { calls.push_back(eng::Concat("-", c.ToHtmlRGB())); }
};

class ThemeTest : public spine_test::DataDirTest {
protected:
    // Each object is built on the one before it. The members are declared in the same order and so
    // are destroyed in reverse, the controller before the record and the store it works on.
    void SetUp() override {
        DataDirTest::SetUp();
        _store = OpenStore();
        _global = std::make_unique<game::GlobalController>(*_store);
        _theme = std::make_unique<ThemeController>(*_global);
    }
    void Toggle() { eng::EventBus::Main().Raise(game::events::U2GTheme::Event); }
    bool StoredDark() {
        // Reads the flag through a second store on the same data folder, so the answer is what was
        // saved and not what _global holds in memory.
        auto store = OpenStore();
        return game::GlobalController(*store).Dark();
    }

    std::unique_ptr<game::WriteableManager> _store;
    std::unique_ptr<game::GlobalController> _global;
    std::unique_ptr<ThemeController> _theme;
};

}  // namespace

TEST_F(ThemeTest, FreshInstallIsDark) {
    EXPECT_TRUE(_theme->DarkTheme());
    EXPECT_EQ(_theme->GetPositivesColor().ToHtmlRGB(), "#FFFFFF");
    EXPECT_EQ(_theme->GetNegativesColor().ToHtmlRGB(), "#2C2C2C");
}

// Negatives are registered first on purpose: the + still has to come before the -, so the order
// follows the kind and not the time of registering. The list of a grows by two with each switch,
// while b, registered twice, gets one call.
TEST_F(ThemeTest, SwitchSavesAndPushesPositivesThenNegatives) {
    Screen a, b;
    _theme->RegisterNegative(&a, &Screen::OnNegative);
    _theme->RegisterPositive(&a, &Screen::OnPositive);
    _theme->RegisterNegative(&b, &Screen::OnNegative);
    _theme->RegisterNegative(&b, &Screen::OnNegative);  // the same pair again keeps one entry

    Toggle();
    EXPECT_FALSE(_theme->DarkTheme());
    EXPECT_FALSE(StoredDark());
    EXPECT_EQ(a.calls, (std::vector<std::string>{"+#323232", "-#FFFFFF"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"-#FFFFFF"}));
    EXPECT_EQ(_theme->GetPositivesColor().ToHtmlRGB(), "#323232");
    EXPECT_EQ(_theme->GetNegativesColor().ToHtmlRGB(), "#FFFFFF");

    Toggle();
    EXPECT_TRUE(_theme->DarkTheme());
    EXPECT_TRUE(StoredDark());
    EXPECT_EQ(a.calls, (std::vector<std::string>{"+#323232", "-#FFFFFF", "+#FFFFFF", "-#2C2C2C"}));
}

// A callback is found by owner and method together; a removal that matches just one of the two, or
// neither, leaves the list as it was. What remains is the positive callback of a, hence the single
// entry.
TEST_F(ThemeTest, RemovedAndUnknownCallbacks) {
    Screen a, stranger;
    _theme->RegisterPositive(&a, &Screen::OnPositive);
    _theme->RegisterNegative(&a, &Screen::OnNegative);
    _theme->RemoveNegative(&stranger, &Screen::OnNegative);  // never registered: nothing changes
    _theme->RemovePositive(&a, &Screen::OnNegative);          // right owner, other method: kept
    _theme->RemoveNegative(&a, &Screen::OnNegative);
    Toggle();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"+#323232"}));
    EXPECT_TRUE(stranger.calls.empty());
}

TEST_F(ThemeTest, SwitchWithoutCallbacksOnlyFlipsTheFlag) {
    Toggle();
    EXPECT_FALSE(StoredDark());
}

TEST_F(ThemeTest, RestartUsesTheSavedTheme) {
    Toggle();
    // The first controller leaves the bus before the second is built, so the new one has to get
    // its theme from the saved flag alone.
    _theme->Dispose();
    auto store = OpenStore();
    game::GlobalController global(*store);
    ThemeController theme(global);
    EXPECT_FALSE(theme.DarkTheme());
    EXPECT_EQ(theme.GetNegativesColor().ToHtmlRGB(), "#FFFFFF");
}

// With nobody listening the event changes nothing, and the stored flag keeps its dark default. The
// dump section goes away together with the controller.
TEST_F(ThemeTest, DisposeStopsListening) {
    _theme->Dispose();
    Toggle();
    EXPECT_TRUE(StoredDark());
    EXPECT_FALSE(eng::Dump::HasSection("theme"));
}

TEST_F(ThemeTest, DumpSection) {
    EXPECT_EQ(eng::Dump::Build()["theme"], (eng::Json{{"dark", true}, {"positive", "#FFFFFF"}, {"negative", "#2C2C2C"}}));
    Toggle();
    EXPECT_EQ(eng::Dump::Build()["theme"], (eng::Json{{"dark", false}, {"positive", "#323232"}, {"negative", "#FFFFFF"}}));
}

// The first switch reaches both callbacks. The inner handle ends with its scope, so the second
// switch adds only the + entry, and after Dispose the third adds nothing: three entries in all.
TEST_F(ThemeTest, ASubscriptionLastsAsLongAsItsHandle) {
    Screen a;
    eng::Subscription positive = _theme->SubscribePositive(&a, &Screen::OnPositive);
    {
        eng::Subscription negative = _theme->SubscribeNegative(&a, &Screen::OnNegative);
        Toggle();
    }
    Toggle();
    positive.Dispose();
    Toggle();
    EXPECT_EQ(a.calls, (std::vector<std::string>{"+#323232", "-#FFFFFF", "+#FFFFFF"}));
}

// Screens that subscribe or drop handles from inside a colour push.
TEST_F(ThemeTest, HandlesChangedDuringAPushTakeEffectAsTheyShould) {
    struct Case {
        const char* name;
        bool secondFromStart;
        // What the first callback does to the second handle (or to itself) during the push.
        std::function<void(eng::Subscription& self, eng::Subscription& other)> during;
        std::vector<std::string> firstPush, secondPush;
    };
    // Declared before the cases because their callbacks hold a reference to it.
    std::vector<std::string> heard;
    const std::vector<Case> cases = {
        {"drops the next one: it is not called in the same push", true,
         [](eng::Subscription&, eng::Subscription& other) { other.Dispose(); }, {"first"}, {"first"}},
        {"drops itself: the others still hear", true,
         [](eng::Subscription& self, eng::Subscription&) { self.Dispose(); }, {"first", "second"}, {"second"}},
        {"subscribes a new one: it hears from the next change on", false,
         [&](eng::Subscription&, eng::Subscription& other) {
             // The first callback runs again in the second push; the check keeps it from
             // subscribing a second time.
             if (!other.Active())
                 other = _theme->SubscribePositive([&](const eng::Color&) { heard.push_back("second"); });
         },
         {"first"}, {"first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Both handles exist before the callback that refers to them, and they end with the round,
        // so no subscription reaches the next case.
        eng::Subscription first, second;
        first = _theme->SubscribePositive([&](const eng::Color&) {
            heard.push_back("first");
            c.during(first, second);
        });
        if (c.secondFromStart)
            second = _theme->SubscribePositive([&](const eng::Color&) { heard.push_back("second"); });
        Toggle();
        EXPECT_EQ(heard, c.firstPush);
        heard.clear();
        // The second push runs the same action again. In the first case that disposes a handle
        // that is already disposed, which has to do no harm.
        Toggle();
        EXPECT_EQ(heard, c.secondPush);
    }
}

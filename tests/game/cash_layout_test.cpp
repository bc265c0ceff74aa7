// The cash screens as drawn on a 9:16 and a 9:19.5 phone: every text fits the box it is drawn in,
// each screen's parts stay on its panel, and the parts a player reads or taps do not cover each
// other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "sdk/UIPPCollectData.h"
#include "ui_Kit.h"

namespace ev = game::events;
using Box = eng::RectTransform::Box;

namespace {

// Half a pixel of slack for rounding.
constexpr float Slack = 0.5f;
// How far past its box a drawn text may reach.
constexpr float Reach = 1.02f;

bool Inside(const Box& inner, const Box& outer) {
    return inner.min.x >= outer.min.x - Slack && inner.min.y >= outer.min.y - Slack &&
           inner.max.x <= outer.max.x + Slack && inner.max.y <= outer.max.y + Slack;
}

bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x - Slack && b.min.x < a.max.x - Slack && a.min.y < b.max.y - Slack &&
           b.min.y < a.max.y - Slack;
}

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
    return out.str();
}

class CashLayoutTest : public ui_test::UiGameTest, public ::testing::WithParamInterface<eng::Int2> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Boot({.width = GetParam().x, .height = GetParam().y}));
        RunMs(1200);  // the loading curtain fades away
    }

    Box BoxOf(const std::string& path) {
        eng::GameObject* object = FindAny(path);
        auto* rect = object ? object->GetComponent<eng::RectTransform>() : nullptr;
        EXPECT_NE(rect, nullptr) << path;
        return rect ? rect->ScreenRect() : Box{};
    }

    void ExpectInside(const std::string& inner, const std::string& outer) {
        EXPECT_TRUE(Inside(BoxOf(inner), BoxOf(outer)))
            << inner << " " << Describe(BoxOf(inner)) << " leaves " << outer << " " << Describe(BoxOf(outer));
    }
    void ExpectApart(const std::string& a, const std::string& b) {
        EXPECT_FALSE(Overlap(BoxOf(a), BoxOf(b)))
            << a << " " << Describe(BoxOf(a)) << " covers " << b << " " << Describe(BoxOf(b));
    }

    // Every text shown on the screen, drawn now, within its own box.
    void ExpectTextsFit(const std::string& screen) {
        eng::Renderer::Main().RenderFrame();
        std::vector<eng::Text*> texts;
        FindAny(screen)->GetComponentsInChildren(texts, false);
        EXPECT_FALSE(texts.empty()) << screen;
        for (eng::Text* text : texts) {
            if (text->GetText().empty()) continue;
            const eng::TextRaster& raster = text->Raster();
            ASSERT_GT(raster.PixelSize(), 0) << screen << ": \"" << text->GetText() << "\" was never drawn";
            // A raster may be kept a little larger than drawn; measure it at the drawn size.
            auto* rect = text->gameObject().GetComponent<eng::RectTransform>();
            ASSERT_NE(rect, nullptr);
            Box box = rect->ScreenRect();
            float drawn = text->FontSize() * box.Size().y / std::max(rect->Size().y, 1.f);
            float scale = drawn / float(raster.PixelSize());
            // Glyphs may reach a few pixels past the wrapping width; a word too many is far more.
            EXPECT_LE(raster.Width() * scale, box.Size().x * Reach) << screen << ": \"" << text->GetText() << "\" is cut at the sides";
            EXPECT_LE(raster.Height() * scale, box.Size().y * Reach) << screen << ": \"" << text->GetText() << "\" is cut at the bottom";
        }
    }

    void Open(std::string_view event, const std::any& payload) {
        eng::EventBus::Main().Raise(event, payload);
        RunMs(1000);  // opening animations end
    }
};

}  // namespace

TEST_P(CashLayoutTest, AnAdvertOfferHoldsItsNoThanksOnThePanelApartFromTheOtherChoices) {
    auto offer = std::make_shared<game::UIPPCollectData>();
    offer->Result = ZavNS::CanShowResult::Success(ZavNS::PickCondition::ad, 117);
    offer->EventName = "Combo";
    Open(ev::U2GPPCollect::Event, ev::U2GPPCollect{true, offer});
    RunMs(2000);  // the no-thanks choice shows late
    ASSERT_TRUE(Shown("PPCollectUI"));
    ExpectInside("PPCollectUI/BtnNoThanks", "PPCollectUI/Panel");
    ExpectApart("PPCollectUI/BtnNoThanks", "PPCollectUI/BtnAd");
    ExpectApart("PPCollectUI/BtnNoThanks", "PPCollectUI/TxtCashOutTip");
    ExpectInside("PPCollectUI/TxtCashOutTip", "PPCollectUI/Panel");
    ExpectTextsFit("PPCollectUI");
}

TEST_P(CashLayoutTest, TheLoginScreensWaitSitsApartFromBothFields) {
    Open(ev::U2GPPLogin::Event, ev::U2GPPLogin{true});
    ASSERT_TRUE(Shown("PPLoginUI"));
    for (const char* part : {"InputAccount", "InputEmail", "BtnSure", "Hint"})
        ExpectInside(std::string("PPLoginUI/") + part, "PPLoginUI/Panel");
    ExpectTextsFit("PPLoginUI");
    // Submitting puts up the wait, as the screen does until the center answers.
    FindAny("PPLoginUI/Mask")->SetActive(true);
    Frame();
    ExpectApart("PPLoginUI/WaitPill", "PPLoginUI/InputEmail");
    ExpectApart("PPLoginUI/WaitPill", "PPLoginUI/InputAccount");
    ExpectInside("PPLoginUI/WaitPill", "PPLoginUI/Panel");
    ExpectTextsFit("PPLoginUI");
}

TEST_P(CashLayoutTest, TheRulesWrapByThemselvesOneRuleALineAndFitThePanel) {
    Open(ev::U2GPPRule::Event, ev::U2GPPRule{true});
    ASSERT_TRUE(Shown("PPRuleUI"));
    auto* rules = Part<eng::Text>("PPRuleUI/Text");
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->Wrap());
    // A line break only ever ends a rule: one put inside a sentence wraps badly on some width.
    std::istringstream lines(rules->GetText());
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.back(), '.') << "a line break inside a rule: \"" << line << "\"";
    ExpectInside("PPRuleUI/Text", "PPRuleUI/Panel");
    ExpectApart("PPRuleUI/Text", "PPRuleUI/BtnClose");
    ExpectTextsFit("PPRuleUI");
}

TEST_P(CashLayoutTest, TheCashOutScreenKeepsItsRowsAndTipsOnThePanel) {
    Open(ev::U2GPPCashOut::Event, ev::U2GPPCashOut{{}, true});
    ASSERT_TRUE(Shown("PPCashOutUI"));
    for (const char* part : {"BtnPPCashOut", "BtnAmzCashOut", "Tip", "Tip1", "Balance"})
        ExpectInside(std::string("PPCashOutUI/") + part, "PPCashOutUI/Panel");
    ExpectApart("PPCashOutUI/BtnPPCashOut", "PPCashOutUI/BtnAmzCashOut");
    ExpectApart("PPCashOutUI/Tip", "PPCashOutUI/BtnPPCashOut");
    ExpectApart("PPCashOutUI/Tip1", "PPCashOutUI/BtnAmzCashOut");
    ExpectTextsFit("PPCashOutUI");
    // Without a center the missing amount is hidden; with one the line must hold a large figure.
    auto* missing = Part<eng::Text>("PPCashOutUI/Tip1");
    ASSERT_NE(missing, nullptr);
    missing->gameObject().SetActive(true);
    missing->SetText("9999.99 more to cash out");
    ExpectTextsFit("PPCashOutUI");
}

INSTANTIATE_TEST_SUITE_P(Phones, CashLayoutTest, ::testing::Values(eng::Int2{540, 960}, eng::Int2{1080, 2340}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

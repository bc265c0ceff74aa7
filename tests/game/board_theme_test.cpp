/*
 * Checks how the board's outline and background follow the colour theme. The tests boot the game,
 * read the look from scene objects found by name and raise the theme event to switch it. A plain
 * boot is dark, and a stored light setting must already show when the boot ends.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace {

// What the board's surroundings show: outline and background colours, the light decoration.
struct Look {
    std::string outline, bkg;
    bool decoration;
    bool operator==(const Look&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Look;
// without it a failed comparison would print raw bytes.
void PrintTo(const Look& l, std::ostream* os) {
    *os << "{" << l.outline << ", " << l.bkg << ", " << (l.decoration ? "decorated" : "plain") << "}";
}

const Look Dark{"#4B4B4B", "#2C2C2C", false};
const Look Light{"#D5D5D5", "#FFFFFF", true};

class BoardThemeTest : public game_test::GameFixture {
protected:
    // Relies on the decoration being the first child of board_bkg, so that object must have a
    // child.
    static Look Now() {
        auto* outline = eng::GameObject::Find("board_outline")->GetComponent<eng::SpriteRenderer>();
        eng::GameObject* bkg = eng::GameObject::Find("board_bkg");
        return {outline->Color().ToHtmlRGB(), bkg->GetComponent<eng::SpriteRenderer>()->Color().ToHtmlRGB(),
                bkg->Children().front()->ActiveSelf()};
    }
    void Toggle() {
        eng::EventBus::Main().Raise(game::events::U2GTheme::Event);
        Frame();
    }
};

}  // namespace

TEST_F(BoardThemeTest, TheBoardFitsAroundTheView) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    auto* outline = eng::GameObject::Find("board_outline")->GetComponent<eng::SpriteRenderer>();
    auto* bkg = eng::GameObject::Find("board_bkg")->GetComponent<eng::SpriteRenderer>();
    EXPECT_EQ(outline->transform().Position(), (eng::Vec3{4.5f, 4.5f, 1}));
    // Five cells of 1.8 make a board 9 wide, so 9.4 leaves a border of 0.2 on each side.
    EXPECT_NEAR(outline->Size().x, 9.4f, 1e-5);
    EXPECT_NEAR(outline->Size().y, 9.4f, 1e-5);
    EXPECT_EQ(bkg->transform().Position(), (eng::Vec3{4.5f, 4.5f, 1}));
    EXPECT_EQ(bkg->Size(), (eng::Vec2{100, 100}));
}

TEST_F(BoardThemeTest, SwitchingTwiceComesBackToTheFirstLook) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_EQ(Now(), Dark);
    Toggle();
    EXPECT_EQ(Now(), Light);
    Toggle();
    EXPECT_EQ(Now(), Dark);
}

TEST_F(BoardThemeTest, AGameStartedInTheLightThemeLooksLightAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Boot({.board = std::nullopt, .global = {{"Dark", false}}}));
    EXPECT_EQ(Now(), Light);
    Toggle();
    EXPECT_EQ(Now(), Dark);
}

// A long seeded session of play: chains, stray drags, taps and double taps on the four props (all
// free), props granted by an advert's reward and milestones claimed at any moment, resets through
// the pause and reset screens, pauses and resumes, each started at a random frame whether or not
// the board is busy; the level rises on the way, since the bar starts nearly full. After
// every frame the board must be sound (BoardInvariant), and at rest the saved board must be the one
// on screen. Played at 60 and at 120 frames a second, since a step of 8 ms opens windows a step of
// 16 ms steps over.
//
// LINKFALL_SOAK_FRAMES sets the number of frames per run (default 6000), LINKFALL_SOAK_SEED the
// seed of the hand (default 20261224).
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BoardWatch.h"
#include "core/GameEvents.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "progress/ILevel.h"
#include "ui_Kit.h"

namespace {

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// One frame of the scripted hand: where the pointer goes and whether it goes down or up there.
struct Step {
    enum Kind { Down, Move, Up, Tap, Wait, Pause, Resume, Reward, Milestone } kind;
    eng::Vec2 at{};
    int which = 0;  // the prop an advert rewards, the milestone claimed
};

// The prop placements an advert's reward names.
constexpr const char* Placements[] = {"ShuffleProp", "FilterProp", "DoubleProp", "MultipleProp"};

class BoardSoakTest : public ui_test::UiGameTest, public ::testing::WithParamInterface<int> {
protected:
    void Start() {
        const int many = 100000;
        ASSERT_NO_FATAL_FAILURE(Boot({.level = {{"LevelStep", 35}},
                                      .global = {{"PropShuffleNum", many},
                                                  {"PropFilterNum", many},
                                                  {"PropDoubleNum", many},
                                                  {"PropMultipleNum", many}},
                                      .seed = 11,
                                      .frameMs = GetParam()}));
        RunMs(1200);  // the pause and reset screens finish loading after the start
        eng::EventBus& bus = eng::EventBus::Main();
        bus.Register("U2GReset", eng::EventBus::DefaultGroup, this, "soak", [this](const std::any&) { ++_resets; });
        bus.Register("GameLevelUp", eng::EventBus::DefaultGroup, this, "soak", [this](const std::any& payload) {
            if (auto* e = eng::As<game::events::GameLevelUp>(payload); e && e->LevelUp) ++_levelUps;
        });
        for (const char* name : game_test::BoardWatch::Props)
            _propAt.push_back(At(std::string("GameUI/") + name));
        _pauseAt = At("GameUI/PauseBtn");
        _resetAt = At("SettingUI/ResetBtn");
        _confirmAt = At("ResetUI/ResetBtn");
        _watch.emplace();
    }

    // A chain along equal neighbours from a random cell, as far as the board allows (2 to 6 balls).
    void PlanChain() {
        std::vector<int> values = Values();
        eng::Int2 at{Pick(5), Pick(5)};
        std::vector<eng::Int2> chain{at};
        int want = 2 + Pick(5);
        while (int(chain.size()) < want) {
            std::vector<eng::Int2> next;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    eng::Int2 n{at.x + dx, at.y + dy};
                    if (n.x < 0 || n.x > 4 || n.y < 0 || n.y > 4 || (dx == 0 && dy == 0)) continue;
                    if (values[size_t(n.x + 5 * n.y)] != values[size_t(at.x + 5 * at.y)]) continue;
                    bool used = false;
                    for (eng::Int2 c : chain) used = used || c == n;
                    if (!used) next.push_back(n);
                }
            if (next.empty()) break;
            at = next[size_t(Pick(int(next.size())))];
            chain.push_back(at);
        }
        PlanDrag(chain);
    }

    void PlanDrag(const std::vector<eng::Int2>& cells) {
        bool first = true;
        for (eng::Int2 c : cells) {
            _plan.push_back({first ? Step::Down : Step::Move, CellPixel(c.x, c.y)});
            first = false;
        }
        _plan.push_back({Step::Up, {}});
    }

    void PlanSomething() {
        int roll = Pick(100);
        if (roll < 40) {
            PlanChain();
        } else if (roll < 48) {
            PlanDrag({{Pick(5), Pick(5)}, {Pick(5), Pick(5)}, {Pick(5), Pick(5)}});
        } else if (roll < 70) {
            eng::Vec2 at = _propAt[size_t(Pick(4))];
            if (Pick(3) == 0) {
                _plan.push_back({Step::Tap, at});  // down and up within one frame
            } else {
                _plan.push_back({Step::Down, at});
                _plan.push_back({Step::Up, at});
            }
            if (Pick(3) == 0) {  // and again at once: a double tap
                for (int i = Pick(8); i > 0; --i) _plan.push_back({Step::Wait, {}});
                _plan.push_back({Step::Down, at});
                _plan.push_back({Step::Up, at});
            }
        } else if (roll < 72) {
            _plan.push_back({Step::Reward, {}, Pick(4)});
        } else if (roll < 73) {
            _plan.push_back({Step::Milestone, {}, 1 + Pick(5)});
        } else if (roll < 74) {
            // Only a board at rest lets the pause through; otherwise these taps land on the game
            // screen like any stray tap.
            PlanTap(_pauseAt, 30);
            PlanTap(_resetAt, 10);
            PlanTap(_confirmAt, 0);
        } else if (roll < 76) {
            _plan.push_back({Step::Pause, {}});
            for (int i = Pick(40); i > 0; --i) _plan.push_back({Step::Wait, {}});
            _plan.push_back({Step::Resume, {}});
        } else {
            for (int i = 1 + Pick(30); i > 0; --i) _plan.push_back({Step::Wait, {}});
        }
    }

    void Play(const Step& step) {
        switch (step.kind) {
            case Step::Down: eng::Input::InjectDown(step.at.x, step.at.y); break;
            case Step::Move: eng::Input::InjectMove(step.at.x, step.at.y); break;
            case Step::Up: eng::Input::InjectUp(); break;
            case Step::Tap:
                eng::Input::InjectDown(step.at.x, step.at.y);
                eng::Input::InjectUp();
                break;
            case Step::Wait: break;
            case Step::Pause: eng::EventBus::Main().Raise(game::events::GameEnd::Event); break;
            case Step::Resume: eng::EventBus::Main().Raise(game::events::GameStart::Event); break;
            case Step::Reward:
                eng::EventBus::Main().Raise(game::events::EADEvent::Event,
                                            game::events::EADEvent{Placements[step.which], game::events::ADStatus::GIVEN});
                break;
            case Step::Milestone:
                eng::EventBus::Main().Raise(game::events::U2GGainProgress::Event,
                                            game::events::U2GGainProgress{step.which});
                break;
        }
    }

    // A press and its release, then `waits` frames.
    void PlanTap(eng::Vec2 at, int waits) {
        _plan.push_back({Step::Down, at});
        _plan.push_back({Step::Up, at});
        for (int i = waits; i > 0; --i) _plan.push_back({Step::Wait, {}});
    }
    // Where a tap on the object lands, shown or not.
    eng::Vec2 At(const std::string& path) { return FindAny(path)->GetComponent<eng::RectTransform>()->ScreenRect().Center(); }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

    std::mt19937 _random{unsigned(FromEnvironment("LINKFALL_SOAK_SEED", 20261224))};
    std::deque<Step> _plan;
    std::optional<game_test::BoardWatch> _watch;
    std::vector<eng::Vec2> _propAt;
    eng::Vec2 _pauseAt, _resetAt, _confirmAt;
    double _bestScore = 0;
    int _resets = 0;
    int _levelUps = 0;
};

}  // namespace

TEST_P(BoardSoakTest, EveryFrameOfALongRandomSessionKeepsTheBoardSound) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int frames = FromEnvironment("LINKFALL_SOAK_FRAMES", 6000);
    for (int frame = 0; frame < frames; ++frame) {
        if (_plan.empty()) PlanSomething();
        Step step = _plan.front();
        _plan.pop_front();
        Play(step);
        Frame();
        std::string fault = _watch->Fault();
        ASSERT_EQ(fault, "") << "frame " << frame << " at " << GetParam() << " ms a frame, after step " << step.kind
                             << "; open: " << _watch->OpenInputs();
        _bestScore = std::max(_bestScore, Get<game::ILevel>().Score());
    }
    eng::EventBus::Main().Raise(game::events::GameStart::Event);
    ASSERT_TRUE(WaitIdle(20000)) << "the board never came to rest";
    EXPECT_EQ(_watch->Fault(), "");
    EXPECT_GT(std::max(_bestScore, Get<game::ILevel>().Score()), 0) << "the session played no move at all";
    // A session of the default length meets the rarer paths too, or it would not test them.
    if (frames >= 6000) {
        EXPECT_GT(_resets, 0) << "no reset got through";
        EXPECT_GT(_levelUps, 0) << "the level never rose";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BoardSoakTest, ::testing::Values(16, 8),
                         [](const auto& info) { return info.param == 16 ? "At60" : "At120"; });

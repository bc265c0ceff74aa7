// The game-level handlers of GameManager, against the real global and level services and a board,
// game screen and reward bridge that only record what they are asked.
#include <gtest/gtest.h>

#include "boot/GameManager.h"
#include "core/GameEvents.h"
#include "engine/scene/GameObject.h"
#include "plugins/persist/TimeHelper.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "sdk/GameADController.h"
#include "sdk/GameZavController.h"
#include "spine_Fixture.h"
#include "stage/IStage.h"
#include "ui/IGameUI.h"

using namespace game;
namespace ev = game::events;

namespace {

std::vector<std::string>* g_calls = nullptr;
void Call(std::string what) { g_calls->push_back(std::move(what)); }

class RecordingStage : public IStage {
public:
    explicit RecordingStage(IGlobal& global) : _global(global) {}
    int Row() const override { return 5; }
    int Column() const override { return 5; }
    void Init() override {}
    // Records whether the free use was still unspent when the prop was applied.
    void UseShuffleProp() override { Call(std::string("stage.Shuffle") + (_global.PropShuffleNumCanUse() ? " unspent" : "")); }
    void UseFilterProp() override { Call(std::string("stage.Filter") + (_global.PropFilterNumCanUse() ? " unspent" : "")); }
    void UseDoubleProp() override { Call(std::string("stage.Double") + (_global.PropDoubleNumCanUse() ? " unspent" : "")); }
    void UseMultipleProp() override { Call(std::string("stage.Multiple") + (_global.PropMultipleNumCanUse() ? " unspent" : "")); }
    void Lock() override {}
    void Unlock() override {}
    bool Busy() const override { return false; }
    void ShowPreview(eng::Int2, int) override {}
    void HidePreview() override {}
    void Reset() override { Call("stage.Reset"); }

private:
    IGlobal& _global;
};

class RecordingGameUI : public IGameUI {
public:
    eng::Task<> PreLoad(bool) override { co_return; }
    void Lock() override {}
    void Unlock() override {}
    void ShowPreview(int) override {}
    void HidePreview() override {}
    void Reset() override { Call("ui.Reset"); }
    eng::Vec3 GetPreLevelBallPosition() override { return {}; }
    eng::Vec3 GetLevelCenterPosition() override { return {}; }
    eng::Vec3 GetNextLevelBallPosition() override { return {}; }
};

class RecordingZav : public GameZavController {
public:
    void ShowDailySign() override { Call("zav.ShowDailySign"); }
};

class HandlersTest : public spine_test::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        g_calls = &_calls;
        _store = OpenStore();
        MakeRegistry();
        // Not running: the object only registers its handlers, the test wires the services.
        _object = &eng::GameObject::Create("GameManager");
        _object->AddComponent<GameManager>();
        Listen(ev::EPropNumRefresh::Event);
        Listen(ev::GameMultiple::Event);
        eng::EventBus::Main().Register(ev::U2UChangeUI::Event, eng::EventBus::DefaultGroup, this, "ui",
                                       [](const std::any& a) {
                                           auto* e = eng::As<ev::U2UChangeUI>(a);
                                           Call("U2UChangeUI " + (e ? e->Name + (e->Open ? " open" : " close") : "?"));
                                       });
    }
    void TearDown() override {
        if (_object) eng::GameObject::Destroy(*_object);
        _registry.reset();
        g_calls = nullptr;
        DataDirTest::TearDown();
    }
    void MakeRegistry() {
        _registry = std::make_unique<eng::ServiceRegistry>();
        _registry->MakeMain();
        IWriteable* store = _store.get();
        _registry->BindSingleton<IGlobal, GlobalController>([store](eng::ServiceRegistry&) { return std::make_unique<GlobalController>(*store); });
        _registry->BindSingleton<ILevel, LevelController>([store](eng::ServiceRegistry&) { return std::make_unique<LevelController>(*store); });
        _registry->BindSingleton<IGameAD, GameADController>();
        _registry->BindSingleton<IZavController, RecordingZav>();
        _registry->BindSingleton<IStage, RecordingStage>([](eng::ServiceRegistry& r) { return std::make_unique<RecordingStage>(r.Get<IGlobal>()); });
        _registry->BindSingleton<IGameUI, RecordingGameUI>();
    }
    void Listen(std::string_view name) {
        eng::EventBus::Main().Register(name, eng::EventBus::DefaultGroup, this, std::string(name),
                                       [n = std::string(name)](const std::any&) { Call(n); });
    }
    void Raise(std::string_view name, const std::any& payload = {}) { eng::EventBus::Main().Raise(name, payload); }
    IGlobal& Global() { return _registry->Get<IGlobal>(); }

    std::vector<std::string> _calls;
    std::unique_ptr<game::WriteableManager> _store;
    std::unique_ptr<eng::ServiceRegistry> _registry;
    eng::GameObject* _object = nullptr;
};

struct PropCase {
    std::string_view request;
    int milestone;  // the reward-card milestone that grants one free use
    const char* applied;
    std::vector<std::string> extra;  // events after the prop is applied
};

const std::vector<PropCase> kProps{
    {ev::U2GShuffleProp::Event, 1, "stage.Shuffle", {}},
    {ev::U2GDoubleProp::Event, 2, "stage.Double", {}},
    {ev::U2GFilterProp::Event, 3, "stage.Filter", {}},
    {ev::U2GMultipleProp::Event, 4, "stage.Multiple", {"GameMultiple"}},
};

}  // namespace

TEST_F(HandlersTest, AFreeUseAppliesThePropFirstThenSpendsIt) {
    for (const PropCase& c : kProps) {
        Global().SetProgress(c.milestone);
        _calls.clear();
        Raise(c.request);
        std::vector<std::string> expected{std::string(c.applied) + " unspent"};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        expected.push_back("EPropNumRefresh");
        EXPECT_EQ(_calls, expected) << c.request;
    }
    EXPECT_FALSE(Global().PropShuffleNumCanUse() || Global().PropDoubleNumCanUse() || Global().PropFilterNumCanUse() ||
                 Global().PropMultipleNumCanUse());
}

TEST_F(HandlersTest, NoFreeUseAndNoAdvertOpensTheTipScreen) {
    for (const PropCase& c : kProps) {
        _calls.clear();
        Raise(c.request);
        EXPECT_EQ(_calls, std::vector<std::string>{"U2UChangeUI TipUI open"}) << c.request;
    }
}

TEST_F(HandlersTest, OnlyAGivenRewardForAPropPlacementAppliesIt) {
    using S = ev::ADStatus;
    struct Case { const char* placement; S status; std::vector<std::string> calls; };
    const std::vector<Case> cases{
        {"ShuffleProp", S::GIVEN, {"stage.Shuffle"}},
        {"ShuffleProp", S::CLOSE, {}},
        {"FilterProp", S::SHOW, {}},
        {"MultipleProp", S::GIVEN, {"stage.Multiple", "GameMultiple"}},
        {"DoubleProp", S::GIVEN, {"stage.Double"}},
        {"Sign", S::GIVEN, {}},
        {"shuffleprop", S::GIVEN, {}},
    };
    for (const Case& c : cases) {
        _calls.clear();
        Raise(ev::EADEvent::Event, ev::EADEvent{c.placement, c.status});
        EXPECT_EQ(_calls, c.calls) << c.placement << " " << int(c.status);
    }
    _calls.clear();
    Raise(ev::EADEvent::Event);
    Raise(ev::EADEvent::Event, ev::EZAVOpen{true});
    EXPECT_TRUE(_calls.empty());
}

TEST_F(HandlersTest, ResetDealsANewBoardThenRedrawsBoardAndBars) {
    ILevel& level = _registry->Get<ILevel>();
    level.AddScore(500);
    level.AddMinValue();
    level.AddMaxValue();
    level.LevelUp();
    Raise(ev::U2GReset::Event);
    EXPECT_EQ(_calls, (std::vector<std::string>{"stage.Reset", "ui.Reset"}));
    EXPECT_EQ(level.Score(), 0);
    EXPECT_EQ(level.MinValue(), 1);
    EXPECT_EQ(level.MaxValue(), 6);
    EXPECT_EQ(level.Level(), 2);
}

TEST_F(HandlersTest, DestroyedManagerNoLongerListens) {
    eng::GameObject::Destroy(*_object);
    _object = nullptr;
    for (std::string_view name : {ev::U2GShuffleProp::Event, ev::U2GFilterProp::Event, ev::U2GDoubleProp::Event,
                                  ev::U2GMultipleProp::Event, ev::U2GReset::Event, ev::EZAVOpen::Event})
        EXPECT_EQ(eng::EventBus::Main().HandlerCount(name), 0u) << name;
    EXPECT_EQ(eng::EventBus::Main().HandlerCount(ev::EADEvent::Event), 0u);
}

TEST_F(HandlersTest, DailySignInOncePerLocalDay) {
    Raise(ev::EZAVOpen::Event, ev::EZAVOpen{false});
    Raise(ev::EZAVOpen::Event);
    EXPECT_TRUE(_calls.empty());
    Raise(ev::EZAVOpen::Event, ev::EZAVOpen{true});  // first run: ZeroDay 0
    Raise(ev::EZAVOpen::Event, ev::EZAVOpen{true});  // the same day
    EXPECT_EQ(_calls, std::vector<std::string>{"zav.ShowDailySign"});
    int64_t marker = Global().ZeroDay();
    EXPECT_TRUE(marker == TimeHelper::GetLocalNextDayZero(true) || marker + 86400 == TimeHelper::GetLocalNextDayZero(true));

    // The next day: the stored midnight has passed.
    GlobalData yesterday = dynamic_cast<GlobalController&>(Global()).Record();
    yesterday.ZeroDay = TimeHelper::GetLocalDayZero(true) - 1;
    {
        Collection<GlobalData> c;
        _store->GetCollection("GlobalData", c);
        c.Update(yesterday);
    }
    _registry.reset();
    MakeRegistry();
    _calls.clear();
    Raise(ev::EZAVOpen::Event, ev::EZAVOpen{true});
    EXPECT_EQ(_calls, std::vector<std::string>{"zav.ShowDailySign"});
}

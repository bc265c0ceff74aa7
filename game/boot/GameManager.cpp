/*
 * Wires up the game scene and brings it to the point where play can begin. Awake binds the
 * services, subscribes the game-level event handlers, builds the services in a fixed order and
 * then launches LoadAsync. That coroutine fills the pools, builds the board and loads the screens
 * needed for play before CheckedStart raises "GameStart"; the remaining screens load afterwards.
 * The steps meet in the main service registry, and a service that failed to build is left out of
 * the load sequence.
 */
#include "boot/GameManager.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controller/IAudio.h"
#include "controller/ICamera.h"
#include "controller/IEffect.h"
#include "controller/IResolution.h"
#include "controller/ITheme.h"
#include "controller/ITouch.h"
#include "controller/AudioController.h"
#include "controller/CameraController.h"
#include "controller/EffectController.h"
#include "controller/ResolutionController.h"
#include "controller/ThemeController.h"
#include "controller/TouchController.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/runner/Engine.h"
#include "handler/CommandController.h"
#include "handler/ConnectHandler.h"
#include "handler/DoubleHandler.h"
#include "handler/FallHandler.h"
#include "handler/FilterHandler.h"
#include "handler/HitHandler.h"
#include "handler/ICommand.h"
#include "handler/MergeHandler.h"
#include "handler/PostHandler.h"
#include "handler/ShuffleHandler.h"
#include "handler/PropDouble.h"
#include "handler/PropFilter.h"
#include "handler/PropShuffle.h"
#include "handler/StageConnect.h"
#include "handler/StageFall.h"
#include "handler/StageHit.h"
#include "handler/StageMerge.h"
#include "handler/StagePost.h"
#include "handler/StageTouch.h"
#include "handler/TouchHandler.h"
#include "node/ILine.h"
#include "node/INode.h"
#include "node/LineController.h"
#include "node/NodeController.h"
#include "plugins/persist/IWriteable.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "sdk/GameADController.h"
#include "sdk/GameZavController.h"
#include "sdk/IPPUI.h"
#include "sdk/PPUIController.h"
#include "stage/IStage.h"
#include "stage/StageController.h"
#include "ui/IGameUI.h"
#include "ui/IInfoUI.h"
#include "ui/ILoadUI.h"
#include "ui/IResetUI.h"
#include "ui/ISettingUI.h"
#include "ui/ITipUI.h"
#include "sdk/RewardAnimationController.h"
#include "ui/GameUIController.h"
#include "ui/InfoUIController.h"
#include "ui/LoadUIController.h"
#include "ui/ResetUIController.h"
#include "ui/SettingUIController.h"
#include "ui/TipUIController.h"

namespace game {

namespace {

using eng::ServiceRegistry;

// Builds `I` when it is bound; a build that throws is logged, under the name the service was
// bound with, like a failed start, and the game goes on without that service (and whatever
// needs it).
template <class I>
bool Build(ServiceRegistry& r) {
    // An unbound service counts as success: there was nothing to build, so nothing failed.
    if (!r.IsBound<I>()) return true;
    try {
        r.Get<I>();
        return true;
    } catch (...) {
        eng::log::Error(r.NameOf<I>() + " --> " + ServiceRegistry::ErrorText(std::current_exception()));
        return false;
    }
}

// The factory of `Impl`: asks the registry for the constructor's services in the order the
// constructor lists them, so that the build order does not depend on the compiler (the elements of
// a braced list are evaluated left to right; function arguments in no fixed order).
template <class Impl, class... Deps>
std::unique_ptr<Impl> Inject(ServiceRegistry& s) {
    // Holds references, so no service is copied. For AudioController, the asset loader is fetched
    // first and IGlobal second, and a dependency that does not exist yet is built at this point.
    std::tuple<Deps&...> deps{s.Get<Deps>()...};
    // The constructor of Impl must take its services as references, in the same order as Deps.
    return std::apply([](Deps&... d) { return std::make_unique<Impl>(d...); }, deps);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    // The separator goes in front of each name but the first, so "A" and "B" give "A, B" and an
    // empty list gives an empty string.
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

// Binding order does not decide build order: EffectController is bound before the IGameUI it
// needs, because its factory runs only when the service is asked for. The lists given to Inject
// must match the constructors and must not form a cycle, since each listed service is fetched
// before the object is made. IWriteable and the asset loader are not bound here, so the registry
// must already have them.
void GameManager::BindServices(ServiceRegistry& r) {
    using Vfs = eng::AssetLoader;
    r.BindSingleton<IGameAD, GameADController>("GameADController");
    r.BindSingleton<IZavController, GameZavController>("GameZavController");
    r.BindSingleton<IGlobal, GlobalController>(Inject<GlobalController, IWriteable>, "GlobalController");
    r.BindSingleton<ILevel, LevelController>(Inject<LevelController, IWriteable>, "LevelController");
    r.BindSingleton<ICamera, CameraController>("CameraController");
    r.BindSingleton<IAudio, AudioController>(Inject<AudioController, Vfs, IGlobal>, "AudioController");
    r.BindSingleton<ILine, LineController>(Inject<LineController, Vfs>, "LineController");
    r.BindSingleton<INode, NodeController>(Inject<NodeController, Vfs>, "NodeController");
    // Listing ICommand here means that the first request for ITouch also builds the command
    // controller and the handlers it lists.
    r.BindSingleton<ITouch, TouchController>(Inject<TouchController, ICamera, ICommand>, "TouchController");
    r.BindSingleton<IResolution, ResolutionController>(Inject<ResolutionController, Vfs, ITheme>,
                                                       "ResolutionController");
    r.BindSingleton<ITheme, ThemeController>(Inject<ThemeController, IGlobal>, "ThemeController");
    r.BindSingleton<IRewardAnimationCon, RewardAnimationController>(
        Inject<RewardAnimationController, Vfs, IAudio, ICamera>, "RewardAnimationController");
    r.BindSingleton<IEffect, EffectController>(Inject<EffectController, Vfs, ICamera, IGameUI>, "EffectController");
    r.BindSingleton<IGameUI, GameUIController>(
        Inject<GameUIController, ILevel, ITheme, ICamera, IAudio, Vfs, IZavController, IRewardAnimationCon, IGlobal>,
        "GameUIController");
    r.BindSingleton<ISettingUI, SettingUIController>(Inject<SettingUIController, Vfs, ITheme, ICamera, IAudio, IGlobal>,
                                                     "SettingUIController");
    r.BindSingleton<IResetUI, ResetUIController>(Inject<ResetUIController, Vfs, ITheme, ICamera>, "ResetUIController");
    r.BindSingleton<IInfoUI, InfoUIController>(Inject<InfoUIController, Vfs, ITheme, ICamera, ILevel>,
                                               "InfoUIController");
    r.BindSingleton<ILoadUI, LoadUIController>("LoadUIController");
    r.BindSingleton<IPPUI, PPUIController>(Inject<PPUIController, Vfs>, "PPUIController");
    r.BindSingleton<ITipUI, TipUIController>(Inject<TipUIController, Vfs, ICamera>, "TipUIController");
    r.BindSingleton<IStage, StageController>("StageController");
    r.BindSingleton<TouchHandler, StageTouch>("StageTouch");
    r.BindSingleton<ConnectHandler, StageConnect>("StageConnect");
    r.BindSingleton<MergeHandler, StageMerge>("StageMerge");
    r.BindSingleton<FallHandler, StageFall>("StageFall");
    r.BindSingleton<HitHandler, StageHit>("StageHit");
    r.BindSingleton<PostHandler, StagePost>("StagePost");
    r.BindSingleton<ShuffleHandler, PropShuffle>("PropShuffle");
    r.BindSingleton<FilterHandler, PropFilter>("PropFilter");
    r.BindSingleton<DoubleHandler, PropDouble>("PropDouble");
    // The order of this list is the order in which the handlers are fetched, and it differs from
    // the order of their steps in BuildServices.
    r.BindSingleton<ICommand, CommandController>(
        Inject<CommandController, TouchHandler, ConnectHandler, MergeHandler, FallHandler, ShuffleHandler,
               FilterHandler, DoubleHandler, HitHandler, PostHandler>,
        "CommandController");
}

// Walks a table of build functions. A step may build more than its own service: Build<ITouch>
// pulls in ICommand and its handlers, so their later steps find them already made.
// IRewardAnimationCon has no step of its own and is built when GameUIController asks for it.
// Moving a step, or adding a dependency to a constructor, can therefore change the order in which
// listeners hear "GameStart".
bool GameManager::BuildServices(ServiceRegistry& r) {
    // One build after the other, in the start-up order: the order of the builds is also the order
    // in which the services' listeners hear "GameStart". A failed build does not stop the others.
    using Step = bool (*)(ServiceRegistry&);
    static constexpr Step Steps[] = {
        Build<IGameAD>, Build<IZavController>, Build<IGlobal>, Build<ILevel>, Build<ICamera>, Build<IAudio>,
        Build<ILine>, Build<INode>, Build<ITouch>, Build<ITheme>, Build<IResolution>, Build<IGameUI>,
        Build<ISettingUI>, Build<IResetUI>, Build<IInfoUI>, Build<IPPUI>, Build<ILoadUI>, Build<ITipUI>,
        Build<IStage>, Build<TouchHandler>, Build<ConnectHandler>, Build<MergeHandler>, Build<FallHandler>,
        Build<HitHandler>, Build<PostHandler>, Build<ShuffleHandler>, Build<FilterHandler>,
        Build<DoubleHandler>, Build<IEffect>, Build<ICommand>,
    };
    bool all = true;
    // The call stands to the left of &&, so it runs even when `all` is already false. The other
    // way round, the first failure would skip every later build.
    for (Step build : Steps) all = build(r) && all;
    return all;
}

// Needs a registry that is already running, which Boot sees to by finishing its start-up before it
// loads this scene.
void GameManager::Awake() {
    ServiceRegistry* registry = ServiceRegistry::Main();
    bool running = registry && registry->Running();
    if (running) {
        BindServices(*registry);
        eng::log::Info("GameManager: bound the services");
    }
    // Subscribed before any service is built, so an event raised during a build already finds
    // these handlers.
    RegisterHandlers();
    // Returns before anything is built or loaded, so "GameStart" is not raised in this case.
    if (!running) {
        eng::log::Error("GameManager: the service registry is not running; the game cannot start");
        return;
    }
    // A failed build does not end the start: LoadAsync tests IsBuilt before it uses a service.
    if (!BuildServices(*registry))
        eng::log::Error("GameManager: some services could not be built; the game goes on without them");
    eng::log::Info("GameManager: built " + Joined(registry->BuildLog()));
    // Awake returns without waiting; the loading carries on as a task of its own.
    LoadAsync().Forget();
}

// Runs in stages, each finished before the next begins: pools, board, game screen, loading screen,
// cash screens, start, remaining screens.
eng::Task<> GameManager::LoadAsync() {
    // Taken before the first wait. This object may be destroyed during any co_await, so the guard
    // is tested after each one before the coroutine goes on.
    eng::Guard alive = GetGuard();
    ServiceRegistry& r = *ServiceRegistry::Main();
    std::vector<eng::Task<>> preloads;
    // Testing IsBuilt first keeps Get from trying a failed build again. The same holds for the
    // services below.
    if (r.IsBuilt<INode>()) preloads.push_back(r.Get<INode>().PreLoad(25, 5, 5, 5));
    if (r.IsBuilt<ILine>()) preloads.push_back(r.Get<ILine>().PreLoad(25, 5, 5, 5));
    if (r.IsBuilt<IAudio>()) preloads.push_back(r.Get<IAudio>().PreLoad(6, 1));
    if (r.IsBuilt<IEffect>()) preloads.push_back(r.Get<IEffect>().PreLoad());
    if (r.IsBuilt<IResolution>()) preloads.push_back(r.Get<IResolution>().PreLoad());
    // Read before the vector is moved into WhenAll, after which its size can't be relied on. With
    // all five services built the log says 5; without audio it says 4.
    size_t count = preloads.size();
    // The preloads are awaited as a group, so the board is not set up until the last of them is
    // done.
    co_await eng::WhenAll(std::move(preloads));
    if (!alive) co_return;
    eng::log::Info("GameManager: preloaded " + std::to_string(count) + " pools");

    // Comes after the wait, so that the node and line pools are filled before the board is
    // initialised.
    if (r.IsBuilt<IStage>()) {
        r.Get<IStage>().Init();
        eng::log::Info("GameManager: board built");
    }
    if (r.IsBuilt<IGameUI>()) {
        co_await r.Get<IGameUI>().PreLoad(true);
        if (!alive) co_return;
        eng::log::Info("GameManager: game screen loaded");
    }
    // Loaded only after the board and the game screen, because this is the screen that uncovers
    // them.
    if (r.IsBuilt<ILoadUI>()) {
        co_await r.Get<ILoadUI>().PreLoad(true);
        if (!alive) co_return;
        eng::log::Info("GameManager: loading screen loaded");
        // The curtain has begun to lift off the board.
        if (eng::Engine* engine = eng::Engine::Current()) engine->LogWhenShown("board");
    }
    if (r.IsBuilt<IPPUI>()) {
        co_await r.Get<IPPUI>().PreLoad(false);
        if (!alive) co_return;
        eng::log::Info("GameManager: cash screens loaded");
    }
    // Whichever services were skipped above, the guard has been tested since the last wait, so
    // calling a member is still allowed here.
    CheckedStart();
    // These screens may finish loading after play has begun.
    std::vector<IUI*> later;
    // The list holds plain pointers; the registry keeps ownership of the screens.
    if (r.IsBuilt<ISettingUI>()) later.push_back(&r.Get<ISettingUI>());
    if (r.IsBuilt<IResetUI>()) later.push_back(&r.Get<IResetUI>());
    if (r.IsBuilt<IInfoUI>()) later.push_back(&r.Get<IInfoUI>());
    if (r.IsBuilt<ITipUI>()) later.push_back(&r.Get<ITipUI>());
    // Loaded one after the other, so a slow screen delays those behind it but not the play that
    // has already begun.
    for (IUI* screen : later) {
        co_await screen->PreLoad(false);
        if (!alive) co_return;
    }
    eng::log::Info("GameManager: screens loaded");
}

void GameManager::CheckedStart() {
    ServiceRegistry& r = *ServiceRegistry::Main();
    // The level is tested first, so the banner setting is read only from level 51 on. The banner
    // is requested before listeners hear "GameStart".
    if (r.Get<ILevel>().Level() > 50 && r.Get<IGlobal>().ShowBanner()) r.Get<IGameAD>().ShowBannerAD();
    eng::log::Info("GameManager: GameStart");
    eng::EventBus::Main().Raise(events::GameStart::Event);
}

// Each Subscription must be kept: dropping one removes its handler, so a call whose result was
// ignored would have no lasting effect.
void GameManager::RegisterHandlers() {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::U2GDoubleProp::Event, this, &GameManager::OnDoublePropHandler));
    _handlers.push_back(bus.Subscribe(events::U2GFilterProp::Event, this, &GameManager::OnFilterPropHandler));
    _handlers.push_back(bus.Subscribe(events::U2GMultipleProp::Event, this, &GameManager::OnMultiplePropHandler));
    _handlers.push_back(bus.Subscribe(events::U2GShuffleProp::Event, this, &GameManager::OnShufflePropHandler));
    _handlers.push_back(bus.Subscribe(events::U2GReset::Event, this, &GameManager::OnResetHandler));
    _handlers.push_back(bus.Subscribe(events::EZAVOpen::Event, this, &GameManager::OnEZAVOpenHandler));
    // Second half of a prop request: the handlers of the U2G prop events ask for a reward, and the
    // prop is applied when the GIVEN event arrives here.
    _handlers.push_back(bus.Subscribe(events::EADEvent::Event, this, &GameManager::OnAdHandler));
}

// Ends the subscriptions, so the bus no longer calls into this object once it is destroyed.
void GameManager::OnDestroy() { _handlers.clear(); }

}  // namespace game

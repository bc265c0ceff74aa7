/*
 * Feeds the game screen's view from the level, the global state and the zav center. Events arrive
 * from construction on, possibly before a view exists, so view updates are skipped until it is
 * there and PreLoad then brings the fresh view up to date. The button lock combines two flags, one
 * set by game start and end, the other by the board through Lock and Unlock. Dispose drops the
 * handlers before it clears the pointers they use.
 */
#include "ui/GameUIController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "controller/IAudio.h"
#include "controller/ICamera.h"
#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"
#include "sdk/IRewardAnimationCon.h"
#include "sdk/IZavController.h"
#include "ui/ScreenDump.h"
#include "zav/ZavBase.h"
#include "zav/ZavSdk.h"

namespace game {

namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // `__cxa_demangle` returns a buffer from malloc, so the owner must release it with
    // `std::free`, not `delete`. A non-zero status means no readable name, and the raw type name
    // is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

GameUIController::GameUIController(ILevel& level, ITheme& theme, ICamera& camera, IAudio& audio,
                                   eng::AssetLoader& vfs, IZavController& zav, IRewardAnimationCon& rewardAnimation,
                                   IGlobal& global)
    : UIController<GameUI>(vfs),
      _level(&level),
      _audio(&audio),
      _theme(&theme),
      _zav(&zav),
      _rewardAnimation(&rewardAnimation),
      _camera(&camera),
      _global(&global) {
    // The handlers are bound to `this`, so the subscriptions are kept in `_handlers`: dropping
    // them ends the calls, and losing one here would end its event at once.
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::GameStart::Event, this, &GameUIController::OnGameStartHandler));
    _handlers.push_back(bus.Subscribe(events::GameEnd::Event, this, &GameUIController::OnGameEndHandler));
    _handlers.push_back(bus.Subscribe(events::GameLevelUp::Event, this, &GameUIController::OnLevelUpHandler));
    _handlers.push_back(bus.Subscribe(events::GameMultiple::Event, this, &GameUIController::OnMultipleHandler));
    _handlers.push_back(bus.Subscribe(events::EZavPPMoneyChange::Event, this, &GameUIController::OnPPMoneyChangeHandler));
    _handlers.push_back(bus.Subscribe(events::U2GGainProgress::Event, this, &GameUIController::OnGainProgressHandler));
    _handlers.push_back(bus.Subscribe(events::EZAVOpen::Event, this, &GameUIController::OnZavOpenHandler));
    _handlers.push_back(bus.Subscribe(events::EPropNumRefresh::Event, this, &GameUIController::OnPropNumRefreshHandler));
    _handlers.push_back(bus.Subscribe(events::EZavPPBalance::Event, this, &GameUIController::OnPPBalanceHandler));
    _handlers.push_back(_theme->SubscribePositive(this, &GameUIController::OnPositive));
    _handlers.push_back(_theme->SubscribeNegative(this, &GameUIController::OnNegative));
    ScreenDump::Install();
    ScreenDump::Track("GameUI");
}

void GameUIController::Dispose() {
    _handlers.clear();
    _level = nullptr;
    _audio = nullptr;
    _theme = nullptr;
    _zav = nullptr;
    _rewardAnimation = nullptr;
    _camera = nullptr;
    _global = nullptr;
    UIController<GameUI>::Dispose();
}

eng::Task<> GameUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    // Values, locks and colours may have changed while the asset was loading, when the handlers
    // had no view to update, so all of them are pulled again here rather than awaited from the
    // next event.
    RefreshLevel();
    PropBtnRefresh();
    InitPPBtn();
    SetActive(visible);
    GameUI* view = UI.get();
    if (!view) co_return;
    view->SetCamera(_camera->GetUICamera());
    ApplyLock();
    view->SetPositive(_theme->GetPositivesColor());
    view->SetNegative(_theme->GetNegativesColor());
}

void GameUIController::RefreshLevel() {
    if (GameUI* view = UI.get())
        view->ShowLevelBar(_level->Level(), _level->LevelStep(), _level->Multiple(), _level->Score(), _zav->HasZav(),
                           _global->GetProgress());
}

void GameUIController::PropBtnRefresh() {
    if (GameUI* view = UI.get())
        view->RefreshBar(_global->PropShuffleNumCanUse(), _global->PropDoubleNumCanUse(),
                         _global->PropFilterNumCanUse(), _global->PropMultipleNumCanUse());
}

// An empty result means there is no center to ask, which callers must keep apart from a balance of
// zero: that one still gives a text.
std::optional<std::string> GameUIController::BalanceText() {
    ZavNS::ZavAchievementManager* center = ZavNS::ZavSdk::GetAchievementManager();
    if (!center) return std::nullopt;
    return ZavNS::ZavBase::CentToString(center->GetCash());
}

void GameUIController::InitPPBtn() { ShowBalance(_zav->HasZav()); }

void GameUIController::ShowBalance(bool isShow) {
    GameUI* view = UI.get();
    if (!view) return;
    // A missing center is an error only when HasZav says there should be one; otherwise it passes
    // silently. With a center, the text is set even when `isShow` is false.
    if (std::optional<std::string> balance = BalanceText())
        view->ShowPPState(isShow, "$" + *balance);
    else if (_zav->HasZav())
        eng::log::Error("InitPPBtn  zav(" + TypeName(typeid(*_zav)) + ")");
    // Without a center there is no balance: the button keeps the asset's state, hidden.
}

void GameUIController::Lock() {
    // A flag, not a counter: two Lock calls are undone by a single Unlock. It is stored even
    // without a view, for PreLoad to apply.
    _boardLocked = true;
    ApplyLock();
}

void GameUIController::Unlock() {
    _boardLocked = false;
    ApplyLock();
}

void GameUIController::ApplyLock() {
    GameUI* view = UI.get();
    if (!view) return;
    // Both flags must agree before the buttons open. If the board locks, the game ends and the
    // board then unlocks, `_running` is still false and the buttons stay locked until the next
    // GameStart. Since `_running` begins as false, a new view is locked too.
    if (_running && !_boardLocked)
        view->Unlock();
    else
        view->Lock();
}

void GameUIController::ShowPreview(int p) {
    if (GameUI* view = UI.get()) view->ShowPreview(p);
}

void GameUIController::HidePreview() {
    if (GameUI* view = UI.get()) view->HidePreview();
}

void GameUIController::Reset() { RefreshLevel(); }

eng::Vec3 GameUIController::GetPreLevelBallPosition() {
    GameUI* view = UI.get();
    return view ? view->PreLevelBallPosition() : eng::Vec3{};
}

eng::Vec3 GameUIController::GetLevelCenterPosition() {
    GameUI* view = UI.get();
    return view ? view->LevelCenterPosition() : eng::Vec3{};
}

eng::Vec3 GameUIController::GetNextLevelBallPosition() {
    GameUI* view = UI.get();
    return view ? view->NextLevelBallPosition() : eng::Vec3{};
}

void GameUIController::OnGameStartHandler(const std::any&) {
    _running = true;
    ApplyLock();
}

void GameUIController::OnGameEndHandler(const std::any&) {
    _running = false;
    ApplyLock();
}

void GameUIController::OnLevelUpHandler(const std::any& payload) {
    const auto* e = eng::As<events::GameLevelUp>(payload);
    if (!e) return;
    // The sound belongs to a real level change, but the redraw runs for either value of the flag,
    // since the step or score may have moved within the same level.
    if (e->LevelUp) _audio->PlayLevelBar();
    RefreshLevel();
}

void GameUIController::OnMultipleHandler(const std::any&) { RefreshLevel(); }

void GameUIController::OnPPMoneyChangeHandler(const std::any& payload) {
    const auto* e = eng::As<events::EZavPPMoneyChange>(payload);
    GameUI* view = UI.get();
    // The animation starts from the button's position, so without a view neither it nor the new
    // text is shown.
    if (!e || !view) return;
    _rewardAnimation->PlayPPAnim(view->PPBtnPos(), e->Money, nullptr);
    if (std::optional<std::string> balance = BalanceText()) view->ShowPPState(true, *balance);
}

void GameUIController::OnPPBalanceHandler(const std::any&) {
    GameUI* view = UI.get();
    if (!view) return;
    if (std::optional<std::string> balance = BalanceText()) view->ShowPPState(true, *balance);
}

void GameUIController::OnGainProgressHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2GGainProgress>(payload);
    if (!e) return;
    // Stored ahead of the branch, so the new progress is kept whichever display is refreshed, and
    // even when there is no view.
    _global->SetProgress(e->Idx);
    if (_zav->HasZav())
        _zav->ShowProgress();
    else
        PropBtnRefresh();
}

void GameUIController::OnZavOpenHandler(const std::any& payload) {
    const auto* e = eng::As<events::EZAVOpen>(payload);
    // Only opening is handled; an event with `Open` false leaves the button and the level display
    // as they are.
    if (!e || !e->Open) return;
    ShowBalance(true);
    RefreshLevel();
}

void GameUIController::OnPropNumRefreshHandler(const std::any&) { PropBtnRefresh(); }

void GameUIController::OnPositive(const eng::Color& color) {
    if (GameUI* view = UI.get()) view->SetPositive(color);
}

void GameUIController::OnNegative(const eng::Color& color) {
    if (GameUI* view = UI.get()) view->SetNegative(color);
}

}  // namespace game

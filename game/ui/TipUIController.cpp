/*
 * Shows the tip for two causes: a U2UChangeUI event addressed to it, and a change in whether
 * progress is being saved. Both end in TipUI::Show, which hides the view by itself, so no close
 * event is needed.
 */
#include "ui/TipUIController.h"

#include "controller/ICamera.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/store/SaveState.h"
#include "ui/ScreenDump.h"

namespace game {

TipUIController::TipUIController(eng::AssetLoader& vfs, ICamera& camera) : UIController<TipUI>(vfs), _camera(&camera) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::U2UChangeUI::Event, this, &TipUIController::OnChangeUIHandler));
    eng::SaveState::Main().Listen(this, [this](bool saving) { Notify(saving ? SavedAgain : NotSaved); });
    ScreenDump::Track(Name);
}

// Repeats the unhooking of Dispose for an object destroyed without it; the save listener captures
// this and must not outlive it.
TipUIController::~TipUIController() {
    _handlers.clear();
    eng::SaveState::Main().Forget(this);
}

void TipUIController::Dispose() {
    _handlers.clear();
    eng::SaveState::Main().Forget(this);
    _camera = nullptr;
    UIController<TipUI>::Dispose();
}

// The check for stopped saving comes last because Notify needs the loaded view; it can show the
// tip even when `visible` is false.
eng::Task<> TipUIController::PreLoad(bool visible) {
    co_await LoadView(AssetKey);
    SetActive(visible);
    if (TipUI* view = UI.get()) view->SetCamera(_camera->GetUICamera());
    // Saving may have stopped before there was a tip to say so (a read-only disk at start).
    if (!eng::SaveState::Main().Saving()) Notify(NotSaved);
}

// A notice that arrives before the view is loaded is dropped, not queued.
void TipUIController::Notify(const char* text) {
    TipUI* view = UI.get();
    if (!view) return;
    SetActive(true);
    view->Show(text).Forget();
}

void TipUIController::OnChangeUIHandler(const std::any& payload) {
    const auto* e = eng::As<events::U2UChangeUI>(payload);
    TipUI* view = UI.get();
    if (!e || !view || e->Name != Name) return;
    SetActive(e->Open);
    if (e->Open) view->Show(NoAds).Forget();
}

}  // namespace game

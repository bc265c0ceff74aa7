#include "controller/TouchController.h"

#include "controller/ICamera.h"
#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/input/Input.h"
#include "handler/ICommand.h"

namespace game {

TouchController::TouchController(ICamera& camera, ICommand& command) : _camera(&camera), _command(&command) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::GameStart::Event, this, &TouchController::OnGameStart));
    _handlers.push_back(bus.Subscribe(events::GameEnd::Event, this, &TouchController::OnGameEnd));
}

TouchController::~TouchController() { Dispose(); }

void TouchController::OnGameStart(const std::any&) {
    // A second "GameStart" without a "GameEnd" between must not sample each frame twice.
    StopSampling();
    // The pointer changes only with input events, which wake the loop themselves.
    _update = eng::FrameUpdates::Main().Subscribe([this] { Sample(); }, 0, eng::FrameUpdates::Cadence::WhenAwake);
    _running = true;
}

void TouchController::OnGameEnd(const std::any&) {
    StopSampling();
    _running = false;
}

void TouchController::StopSampling() {
    _update.Dispose();
}

eng::Vec3 TouchController::PointerOnBoard() {
    eng::Vec2 pixel = eng::Input::PointerPosition();
    eng::Vec3 p = _camera->GameScreenToWorldPoint({pixel.x, pixel.y, 0});
    return {p.x, p.y, ConstGame::NodeDepth};
}

void TouchController::Sample() {
    if (IsLocked() || eng::Input::PressTakenByUI()) return;
    if (eng::Input::PointerDown()) _command->AddTouchCommand(CState::BeganTouch, PointerOnBoard());
    if (eng::Input::PointerHeld()) _command->AddTouchCommand(CState::MovedTouch, PointerOnBoard());
    // Where the finger lifted does not matter to the chain.
    if (eng::Input::PointerUp())
        _command->AddTouchCommand(CState::EndedTouch, {ConstGame::ErrorPosition.x, ConstGame::ErrorPosition.y, 0});
}

void TouchController::Dispose() {
    if (!_command) return;
    StopSampling();
    _handlers.clear();
    _camera = nullptr;
    _command = nullptr;
}

}  // namespace game

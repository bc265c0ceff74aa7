#include "controller/TouchController.h"

#include "controller/ICamera.h"
#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/input/Input.h"
#include "handler/ICommand.h"

namespace game {

TouchController::TouchController(ICamera& camera, ICommand& command) : _camera(&camera), _command(&command) {
    auto& bus = eng::EventBus::Main();
    bus.Register(events::GameStart::Event, this, &TouchController::OnGameStart);
    bus.Register(events::GameEnd::Event, this, &TouchController::OnGameEnd);
}

TouchController::~TouchController() { Dispose(); }

void TouchController::OnGameStart(const std::any&) {
    // A second "GameStart" without a "GameEnd" between must not sample each frame twice.
    StopSampling();
    _update = eng::FrameUpdates::Main().Add([this] { Sample(); }, 0);
    _running = true;
}

void TouchController::OnGameEnd(const std::any&) {
    StopSampling();
    _running = false;
}

void TouchController::StopSampling() {
    if (_update) eng::FrameUpdates::Main().Remove(_update);
    _update = 0;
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
    auto& bus = eng::EventBus::Main();
    bus.Remove(events::GameStart::Event, this, &TouchController::OnGameStart);
    bus.Remove(events::GameEnd::Event, this, &TouchController::OnGameEnd);
    _camera = nullptr;
    _command = nullptr;
}

}  // namespace game

/*
 * Keeps the main camera fitted to the last view given to Init, and turns screen or UI positions
 * into world points through it. The constructor and the resize event supply the screen size that
 * the zoom depends on.
 */
#include "controller/CameraController.h"

#include "engine/app/EventBus.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/runner/Engine.h"
#include "engine/scene/GameObject.h"

namespace game {

CameraController::CameraController() : _mainCamera(eng::Camera::Main()) {
    if (eng::GameObject* ui = eng::GameObject::Find("UI Camera")) _uiCamera = ui->GetComponent<eng::Camera>();
    eng::Int2 screen = eng::Platform::ScreenSize();
    _screenWidth = float(screen.x);
    _screenHeight = float(screen.y);
    _onResized = eng::EventBus::Main().Subscribe(eng::ScreenResizedEvent, this, &CameraController::OnScreenResized);
}

void CameraController::OnScreenResized(const std::any&) {
    const eng::Int2 screen = eng::Platform::ScreenSize();
    _screenWidth = float(screen.x);
    _screenHeight = float(screen.y);
    // Before the first Init there is no view to fit, so only the new size is kept.
    if (_view) Init(*_view);
}

eng::Vec3 CameraController::GameScreenToWorldPoint(eng::Vec3 pos) {
    if (!_mainCamera) return pos;
    return _mainCamera->ScreenToWorld(pos.XY(), pos.z);
}

eng::Vec3 CameraController::UIScreenToWorldPoint(eng::Vec3 pos) {
    if (!_mainCamera || !_uiCamera) return pos;
    eng::Vec2 pixel = _uiCamera->WorldToScreen(pos);
    // With the UI camera at z = -10 and an element at z = 0, the depth is 10.
    float depth = pos.z - _uiCamera->transform().Position().z;
    return _mainCamera->ScreenToWorld(pixel, depth);
}

float CameraController::FitSize(float screenWidth, float screenHeight, Bounds view) {
    float r = screenWidth > 0 ? screenHeight / screenWidth : WideRatio;
    if (r < WideRatio) return WideOrthographicSize;
    // The visible width is exactly the board view's width.
    return r * view.size.x * 0.5f;
}

void CameraController::Init(Bounds view) {
    _view = view;
    if (!_mainCamera) return;
    // Above the board's centre: the bars over the board take more room than the tool bar below it.
    _mainCamera->transform().SetPosition(view.center + eng::Vec3{0, 1.2f, 0});
    _mainCamera->SetOrthographicSize(FitSize(_screenWidth, _screenHeight, view));
}

void CameraController::Dispose() {
    _onResized.Dispose();
    _mainCamera = nullptr;
}

}  // namespace game

#pragma once
#include <any>
#include <optional>

#include "controller/ICamera.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Subscription.h"
#include "engine/scene/Ref.h"

namespace game {

// Aims the board camera at the board and zooms it to the screen's shape; converts screen points to
// board points. The screen size is read when the service is built and again whenever the window
// gives the game's screen a new size, and the zoom follows.
class CameraController : public ICamera, public eng::IDisposable {
public:
    // Below this height-to-width ratio (a screen wider than 9 : 16) the zoom is fixed.
    static constexpr float WideRatio = 1.7777778f;
    static constexpr float WideOrthographicSize = 10.8f;

    CameraController();

    eng::Camera* UICamera() const override { return _uiCamera.get(); }
    eng::Vec3 GameScreenToWorldPoint(eng::Vec3 pos) override;
    eng::Vec3 UIScreenToWorldPoint(eng::Vec3 pos) override;
    void Init(Bounds view) override;
    eng::Camera* GetUICamera() override { return _uiCamera.get(); }

    void Dispose() override;

    // The orthographic size that fits `view` on a screen of this shape.
    static float FitSize(float screenWidth, float screenHeight, Bounds view);

private:
    void OnScreenResized(const std::any& arg);

    eng::Ref<eng::Camera> _mainCamera;
    eng::Ref<eng::Camera> _uiCamera;
    float _screenWidth;
    float _screenHeight;
    std::optional<Bounds> _view;  // the view of the last Init
    eng::Subscription _onResized;
};

}  // namespace game

#pragma once
#include "ui/ILoadUI.h"

namespace game {

// Fades out the scene's loading curtain (the object "Loading") once the game screen is up.
class LoadUIController : public ILoadUI {
public:
    static constexpr const char* CurtainName = "Loading";
    static constexpr float FadeSeconds = 1;

    LoadUIController();
    // Starts the fade and completes at once; `visible` is not used.
    eng::Task<> PreLoad(bool visible) override;
};

}  // namespace game

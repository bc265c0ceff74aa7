#include "ui/LoadUIController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "ui/ScreenDump.h"

namespace game {

LoadUIController::LoadUIController() { ScreenDump::Track(CurtainName); }

eng::Task<> LoadUIController::PreLoad(bool) {
    eng::GameObject* curtain = eng::GameObject::Find(CurtainName);
    eng::CanvasGroup* group = curtain ? curtain->GetComponent<eng::CanvasGroup>() : nullptr;
    if (!group) {
        eng::log::Error("the scene has no loading curtain \"" + std::string(CurtainName) + "\" with a canvas group");
        co_return;
    }
    // Once clear, the curtain is put away, so it neither draws nor counts as a shown screen.
    eng::GameObject* object = curtain;
    eng::Tweens::DoFade(*group, 0, FadeSeconds).OnComplete([object] { object->SetActive(false); });
    co_return;
}

}  // namespace game

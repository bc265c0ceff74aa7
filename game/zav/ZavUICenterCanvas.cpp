#include "zav/ZavUICenterCanvas.h"

#include "engine/core/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace ZavNS {

void ZavUICenterCanvas::OnEnable() {
    if (_placed) return;
    _placed = true;
    eng::GameObject* top = gameObject().FindChild("MulitTarget/Top");
    if (!top) return;
    // A layout shown for the first time has not been laid out yet; placing it first keeps the
    // next layout step from putting it back.
    if (auto* rect = top->GetComponent<eng::RectTransform>()) rect->ScreenRect();
    const eng::Int2 screen = eng::Platform::ScreenSize();
    top->transform().SetPosition({float(screen.x / 2), float(screen.y - 80), 0});
    if (eng::GameObject* back = top->FindChild("ReturnButton")) {
        if (auto* rect = back->GetComponent<eng::RectTransform>()) rect->ScreenRect();
        eng::Vec3 p = back->transform().Position();
        back->transform().SetPosition({60, p.y, p.z});
    }
}

}  // namespace ZavNS

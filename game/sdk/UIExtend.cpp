#include "sdk/UIExtend.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

void UIExtend::SetGray(eng::Image& image, bool enable) {
    image.SetGreyscale(!enable);
    image.SetRaycastTarget(enable);
}

void UIExtend::SetGray(eng::Button& button, bool enable) {
    // The button's own face is the image on its object.
    if (auto* face = button.gameObject().GetComponent<eng::Image>()) face->SetGreyscale(!enable);
    button.SetInteractable(enable);
}

}  // namespace game

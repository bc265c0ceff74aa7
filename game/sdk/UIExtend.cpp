#include "sdk/UIExtend.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace game {

namespace {

// The whole of what the player sees of it: a logo or caption drawn as a child goes grey as well.
void GreyAll(eng::GameObject& object, bool grey) {
    std::vector<eng::Graphic*> graphics;
    object.GetComponentsInChildren<eng::Graphic>(graphics);
    for (eng::Graphic* g : graphics) g->SetGreyscale(grey);
}

}  // namespace

void UIExtend::SetGray(eng::Image& image, bool enable) {
    GreyAll(image.gameObject(), !enable);
    image.SetRaycastTarget(enable);
}

void UIExtend::SetGray(eng::Button& button, bool enable) {
    GreyAll(button.gameObject(), !enable);
    button.SetInteractable(enable);
}

}  // namespace game

/*
 * Points a screen's canvas at the given camera and the shared sorting layer; without a canvas it
 * logs an error and changes nothing.
 */
#include "ui/BaseUI.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace game {

void BaseUI::SetCamera(eng::Camera* camera) {
    eng::Canvas* canvas = gameObject().GetComponent<eng::Canvas>();
    if (!canvas) {
        eng::log::Error("screen \"" + gameObject().Name() + "\" has no canvas");
        return;
    }
    canvas->SetRenderCamera(camera);
    canvas->SetSortingLayer("UI");
}

}  // namespace game

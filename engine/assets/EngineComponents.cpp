/*
 * Ties the type names written in prefab files to the engine's component classes. Parsing a prefab
 * checks each component's "type" against these names, and instantiating it creates the components
 * through them, so the call has to come before the first prefab is parsed.
 */
#include "engine/assets/EngineComponents.h"

#include "engine/scene/ComponentTypes.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

namespace eng {

void RegisterEngineComponents() {
    // Each name is the exact text a prefab's "type" must hold: changing one makes prefabs that use
    // the old name fail to parse.
    ComponentTypes::Register<Camera>("Camera");
    ComponentTypes::Register<SpriteRenderer>("SpriteRenderer");
    ComponentTypes::Register<TextMesh>("TextMesh");
    ComponentTypes::Register<ParticleSystem>("ParticleSystem");
    ComponentTypes::Register<RectTransform>("RectTransform");
    ComponentTypes::Register<Canvas>("Canvas");
    ComponentTypes::Register<CanvasGroup>("CanvasGroup");
    ComponentTypes::Register<Image>("Image");
    ComponentTypes::Register<Text>("Text");
    ComponentTypes::Register<Button>("Button");
    ComponentTypes::Register<Scrollbar>("Scrollbar");
    ComponentTypes::Register<TextInput>("TextInput");
    ComponentTypes::Register<AudioSource>("AudioSource");
    ComponentTypes::Register<AudioListener>("AudioListener");
}

}  // namespace eng

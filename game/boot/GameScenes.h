#pragma once

namespace game {

// Registers the game's two scenes: the first one, which starts the services and loads the game
// scene, and the game scene with its cameras, the loading curtain and the game object.
void RegisterScenes();

}  // namespace game

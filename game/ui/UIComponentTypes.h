#pragma once

namespace game {

// Makes the screens' and widgets' components known to prefabs under their class names; again is
// harmless.
void RegisterUIComponentTypes();

}  // namespace game

#pragma once

namespace eng {

// Registers every engine component type under its class name ("RectTransform", "Image",
// "AudioSource", "ParticleSystem" ...) for prefabs. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace eng

#include "zav/ZavUISpin.h"

#include <cmath>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace ZavNS {

void ZavUISpin::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Field{"rotateSpeed", &ZavUISpin::rotateSpeed});
}

// Only a visible spinner costs a frame callback.
void ZavUISpin::OnEnable() {
    if (!_update.Active()) _update = eng::FrameUpdates::Main().Subscribe([this] { Update(); });
}

void ZavUISpin::OnDisable() {
    _update.Dispose();
}

void ZavUISpin::Update() {
    eng::Vec3 euler = transform().LocalEulerAngles();
    // Kept within one turn so a long wait does not lose float precision.
    euler.z = std::fmod(euler.z - rotateSpeed * eng::Time().deltaTime, 360.f);
    transform().SetLocalEulerAngles(euler);
}

}  // namespace ZavNS

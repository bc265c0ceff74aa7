#pragma once
#include "engine/app/FrameUpdates.h"
#include "engine/scene/Component.h"

namespace ZavNS {

// Turns its object clockwise on screen, for the waiting mark.
class ZavUISpin : public eng::Component {
public:
    float rotateSpeed = 300;  // degrees per second

    // "rotateSpeed".
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Update();

    eng::Subscription _update;
};

}  // namespace ZavNS

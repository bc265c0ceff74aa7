#pragma once
#include "engine/scene/Component.h"

namespace ZavNS {

// Pins the multi-target layout's top bar under the screen's top edge, whatever the screen's shape.
class ZavUICenterCanvas : public eng::Component {
public:
    void OnEnable() override;

private:
    bool _placed = false;
};

}  // namespace ZavNS

#pragma once
#include <optional>

#include "engine/app/FrameUpdates.h"
#include "engine/scene/Component.h"

namespace ZavNS {

// The entry icon: its child "Amount" shows the balance in dollars.
class ZavCenterIcon : public eng::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Update();

    eng::Subscription _update;
    std::optional<int> _shown;  // the balance on display, so the text is only rebuilt on a change
};

}  // namespace ZavNS

#include "zav/ZavCenterIcon.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavSdk.h"
#include "engine/core/Concat.h"

namespace ZavNS {

void ZavCenterIcon::OnEnable() {
    _shown.reset();
    Update();
    if (_update == 0) _update = eng::FrameUpdates::Main().Add([this] { Update(); });
}

void ZavCenterIcon::OnDisable() {
    eng::FrameUpdates::Main().Remove(_update);
    _update = 0;
}

void ZavCenterIcon::Update() {
    const ZavAchievementManager* achievements = ZavSdk::GetAchievementManager();
    const int balance = achievements ? achievements->GetCash() : 0;
    if (_shown == balance) return;
    eng::GameObject* amount = gameObject().FindChild("Amount");
    eng::Text* text = amount ? amount->GetComponent<eng::Text>() : nullptr;
    if (!text) return;
    _shown = balance;
    text->SetText(eng::Concat("$", ZavBase::CentToString(balance)));
}

}  // namespace ZavNS

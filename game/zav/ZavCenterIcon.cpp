/*
 * Keeps the balance label of the entry icon current while the icon is enabled. OnEnable draws it
 * and subscribes Update to the frame loop, and OnDisable ends the subscription.
 */
#include "zav/ZavCenterIcon.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavSdk.h"
#include "engine/core/Concat.h"

namespace ZavNS {

void ZavCenterIcon::OnEnable() {
    // Forgetting the last drawn balance makes the next Update write the label even if the amount
    // is unchanged.
    _shown.reset();
    Update();
    // The balance changes in frames that run anyway; the one after shows it.
    if (!_update.Active())
        _update = eng::FrameUpdates::Main().Subscribe([this] { Update(); }, 0, eng::FrameUpdates::Cadence::WhenAwake);
}

void ZavCenterIcon::OnDisable() {
    _update.Dispose();
}

void ZavCenterIcon::Update() {
    const ZavAchievementManager* achievements = ZavSdk::GetAchievementManager();
    const int balance = achievements ? achievements->GetCash() : 0;
    if (_shown == balance) return;
    eng::GameObject* amount = gameObject().FindChild("Amount");
    eng::Text* text = amount ? amount->GetComponent<eng::Text>() : nullptr;
    if (!text) return;
    // Stored only once the label is found, so a missing label is looked for again in later
    // updates.
    _shown = balance;
    text->SetText(eng::Concat("$", ZavBase::CentToString(balance)));
}

}  // namespace ZavNS

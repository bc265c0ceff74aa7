/*
 * Runs the cash-out screen that offers several target amounts. Awake wires the buttons and Init
 * supplies the canvas and the configuration; a click then goes through ClickDH, which stores the
 * chosen index, to ShowItemDetailPanel, which checks the item's conditions. The redeem button is
 * shown only when the checks pass and hands over to the canvas's own panel. GetSubmitItem reads
 * the same index, so it gives the item chosen last.
 */
#include "zav/ZavMulitTargetImpl.h"

#include <charconv>
#include <utility>

#include "engine/scene/PrefabReader.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "zav/ZavAchievementManager.h"
#include "zav/ZavBase.h"
#include "zav/ZavCenterCanvas.h"
#include "zav/ZavLanguage.h"
#include "zav/ZavSdk.h"
#include "engine/core/Concat.h"

namespace ZavNS {
namespace {

int Balance() {
    const ZavAchievementManager* achievements = ZavSdk::GetAchievementManager();
    return achievements ? achievements->GetCash() : 0;
}

// The search resumes after the inserted text, so a replacement that contains `what` is not
// expanded again. `what` must not be empty: it would match at every position and the loop would
// not end.
std::string ReplaceAll(std::string text, std::string_view what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A missing parent, child or Text component is skipped, so a prefab may leave out a label.
void SetChildText(eng::GameObject* parent, std::string_view child, std::string text) {
    eng::GameObject* object = parent ? parent->FindChild(child) : nullptr;
    if (auto* t = object ? object->GetComponent<eng::Text>() : nullptr) t->SetText(std::move(text));
}

}  // namespace

void ZavMulitTargetImpl::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"amountText", &ZavMulitTargetImpl::amountText},
                Field{"buttons", &ZavMulitTargetImpl::buttons},
                Field{"itemDetailPanel", &ZavMulitTargetImpl::itemDetailPanel});
}

void ZavMulitTargetImpl::Awake() {
    for (int i = 0; buttons && i < kButtons; ++i) {
        const std::string name = eng::Concat("g", std::to_string(i));
        eng::GameObject* object = buttons->FindChild(name);
        // The name is captured by value because the loop's string is gone by the time of a click.
        if (auto* button = object ? object->GetComponent<eng::Button>() : nullptr)
            button->AddListener([this, name] { ClickDH(name); });
    }
    eng::GameObject* redeem = itemDetailPanel ? itemDetailPanel->FindChild("ClickButton") : nullptr;
    // _canvas is read at the click, not here, since Init sets it later; a click before that does
    // nothing.
    if (auto* button = redeem ? redeem->GetComponent<eng::Button>() : nullptr)
        button->AddListener([this] {
            if (_canvas) _canvas->ShowZavPanel();
        });
}

// The configuration must not be null, as it is read for the button prices. Item i labels button
// "g" + i, the same numbering ClickDH reads back.
void ZavMulitTargetImpl::Init(ZavCenterCanvas& canvas, std::shared_ptr<const ZavConfig> config) {
    _canvas = &canvas;
    zavConfig = std::move(config);
    gameObject().SetActive(true);
    for (int i = 0; buttons && i < kButtons; ++i)
        SetChildText(buttons->FindChild(eng::Concat("g", std::to_string(i))), "Text",
                     eng::Concat("$", ZavBase::CentToString(zavConfig->GetZavItemByIndex(i).value)));
    if (itemDetailPanel) itemDetailPanel->SetActive(false);
}

// Hides the panel but keeps currentClickIndex, which GetSubmitItem still needs.
void ZavMulitTargetImpl::BeforeShowZavPanel() {
    if (itemDetailPanel) itemDetailPanel->SetActive(false);
}

// Needs Init first. Without any click the index is 0, the first item.
ZavItem ZavMulitTargetImpl::GetSubmitItem() { return zavConfig->GetZavItemByIndex(currentClickIndex); }

void ZavMulitTargetImpl::UpdateAmount() {
    if (amountText) amountText->SetText(eng::Concat("$", ZavBase::CentToString(Balance())));
}

// Parsing starts after the first character, so "g3" gives 3.
void ZavMulitTargetImpl::ClickDH(const std::string& name) {
    ZavBase::Log("click button " + name);
    int index = 0;
    // A name without a number after its first character falls back to the first item.
    if (name.size() > 1) std::from_chars(name.data() + 1, name.data() + name.size(), index);
    currentClickIndex = index;
    ShowItemDetailPanel();
}

void ZavMulitTargetImpl::ShowItemDetailPanel() {
    if (!itemDetailPanel || !zavConfig) return;
    const ZavItem& item = zavConfig->GetZavItemByIndex(currentClickIndex);
    SetChildText(itemDetailPanel, "TopIconAmount", eng::Concat("$", ZavBase::CentToString(item.value)));

    // Read once, so the amount shown and the amount compared are the same.
    const int balance = Balance();
    bool allPass = balance >= item.value;
    eng::GameObject* center = itemDetailPanel->FindChild("ConditionCenter");
    if (eng::GameObject* cashRow = center ? center->FindChild("Condition0") : nullptr)
        SetItemDetailCondition(*cashRow, "cash", ZavLanguage::GetText("CenterCanvas_ConditionText_Amount"),
                               balance >= item.value, ZavBase::CentToString(balance),
                               ZavBase::CentToString(item.value));
    const ZavAchievementManager* achievements = ZavSdk::GetAchievementManager();
    // Condition i goes to row i + 1, as "Condition0" is the cash row. With one condition,
    // "Condition1" is filled and the other two rows are hidden, since an earlier item may have
    // left them showing.
    for (int i = 0; i < kConditionRows; ++i) {
        eng::GameObject* row = center ? center->FindChild("Condition" + std::to_string(i + 1)) : nullptr;
        if (size_t(i) >= item.conditions.size()) {
            if (row) row->SetActive(false);
            continue;
        }
        const ZavItemCondition& c = item.conditions[i];
        const int now = achievements ? achievements->GetAchievement(c.name) : 0;
        const bool pass = ZavBase::JudgeOp(now, c.op, c.value);
        // Counted even when the prefab has no row for it, so a condition that cannot be shown
        // still blocks the redeem button.
        allPass = allPass && pass;
        if (row)
            SetItemDetailCondition(*row, c.name, zavConfig->textMap.GetText(c.textId), pass, std::to_string(now),
                                   std::to_string(c.value));
    }
    if (eng::GameObject* click = itemDetailPanel->FindChild("ClickButton")) click->SetActive(allPass);
    if (eng::GameObject* unclick = itemDetailPanel->FindChild("UnClickButton")) unclick->SetActive(!allPass);
    // Shown last, once the rows and both buttons match the new item.
    itemDetailPanel->SetActive(true);
}

// Turns the row on again, as an item with fewer conditions may have hidden it.
void ZavMulitTargetImpl::SetItemDetailCondition(eng::GameObject& row, const std::string& achieveName,
                                                const std::string& text, bool pass, const std::string& now,
                                                const std::string& target) {
    row.SetActive(true);
    // "$name" must go first. With name "level" and target 10, "$name: $" becomes "level: $" and
    // then "level: 10"; the other way round it would become "10name: 10".
    SetChildText(&row, "Head", ReplaceAll(ReplaceAll(text, "$name", achieveName), "$", target));
    // Only the current value is coloured: 3 of 5 reads "(3/5)" with the 3 in the fail colour.
    SetChildText(&row, "Tail",
                 "(<color=" + std::string(pass ? kPassColor : kFailColor) + ">" + now + "</color>/" + target + ")");
}

}  // namespace ZavNS

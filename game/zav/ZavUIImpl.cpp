/*
 * Connects the prefab's enter icon, center canvas and collect panel to the calls that come through
 * ZavUIInterface. Awake finds the two screens and hides them along with the icon; OpenZav then
 * shows the icon and gives it and the collect panel what they need to work. Awake has to run
 * first, since OpenZav uses the pointers it finds. A part the prefab lacks stays null, and the
 * calls meant for it are skipped.
 */
#include "zav/ZavUIImpl.h"

#include <utility>

#include "engine/scene/ComponentTypes.h"
#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "zav/LanguageText.h"
#include "zav/UICollectAnim.h"
#include "zav/ZavAmountTargetImpl.h"
#include "zav/ZavCenterCanvas.h"
#include "zav/ZavCenterIcon.h"
#include "zav/ZavCollectPanel.h"
#include "zav/ZavMulitTargetImpl.h"
#include "zav/ZavUICenterCanvas.h"
#include "zav/ZavUISpin.h"

namespace ZavNS {

void ZavUIImpl::RegisterComponents() {
    using eng::ComponentTypes;
    ComponentTypes::Register<ZavUIImpl>("ZavUIImpl");
    ComponentTypes::Register<ZavCenterCanvas>("ZavCenterCanvas");
    ComponentTypes::Register<ZavAmountTargetImpl>("ZavAmountTargetImpl");
    ComponentTypes::Register<ZavMulitTargetImpl>("ZavMulitTargetImpl");
    ComponentTypes::Register<ZavCollectPanel>("ZavCollectPanel");
    ComponentTypes::Register<UICollectAnim>("UICollectAnim");
    ComponentTypes::Register<ZavCenterIcon>("ZavCenterIcon");
    ComponentTypes::Register<ZavUISpin>("ZavUISpin");
    ComponentTypes::Register<ZavUICenterCanvas>("ZavUICenterCanvas");
    ComponentTypes::Register<LanguageText>("LanguageText");
}

void ZavUIImpl::Deserialize(const eng::PrefabReader& reader) {
    zavEnterIcon = reader.Object("zavEnterIcon");
    const std::string type = reader.String("centerCanvasType", "AmountTarget");
    // Any other text is reported through the reader instead of being taken as one of the two
    // layouts.
    if (type == "AmountTarget")
        centerCanvasType = CenterCanvasType::AmountTarget;
    else if (type == "MulitTarget")
        centerCanvasType = CenterCanvasType::MulitTarget;
    else
        reader.Fail("centerCanvasType", "must be \"AmountTarget\" or \"MulitTarget\"");
}

void ZavUIImpl::Awake() {
    gameObject().DontDestroyOnLoad();
    if (zavEnterIcon) zavEnterIcon->SetActive(false);
    if (eng::GameObject* center = gameObject().FindChild("ZavCenterCanvas")) {
        // The pointer is kept because the object is hidden right after, and later calls reach the
        // screen through it.
        zavCenterCanvas = center->GetComponent<ZavCenterCanvas>();
        center->SetActive(false);
    }
    if (eng::GameObject* collect = gameObject().FindChild("ZavCollectCanvas")) {
        zavCollectPanel = collect->GetComponent<ZavCollectPanel>();
        collect->SetActive(false);
    }
}

void ZavUIImpl::OpenZav(std::shared_ptr<const ZavConfig> config, ZavCallbackManager& callbacks) {
    // Kept as a plain pointer, here and in the collect panel, so the callbacks must stay alive as
    // long as these screens can use them.
    zavCallbackManager = &callbacks;
    if (zavEnterIcon) {
        zavEnterIcon->SetActive(true);
        // Opening again hands the icon the new configuration instead of adding a second listener.
        eng::Button* button = zavEnterIcon->GetComponent<eng::Button>();
        if (button) {
            button->RemoveAllListeners();
            // The listener owns a share of the configuration, which keeps it alive until the
            // listener is removed. The layout type and callbacks are read from the members at the
            // click, not fixed here.
            button->AddListener([this, config = std::move(config)] {
                if (zavCenterCanvas && zavCallbackManager)
                    zavCenterCanvas->ShowCenter(centerCanvasType, config, *zavCallbackManager);
            });
        }
    }
    // Outside the icon's branch, so the collect panel gets its callbacks even when there is no
    // enter icon.
    if (zavCollectPanel) zavCollectPanel->zavCallbackManager = &callbacks;
}

void ZavUIImpl::ShowCollectPanel(const std::string& name, const CanShowResult& result) {
    if (zavCollectPanel) zavCollectPanel->ShowCollectPanel(name, result);
}

void ZavUIImpl::CollectAdFinish(bool isSuccess) {
    // An advert that did not succeed changes nothing here: no animation starts and the panel is
    // left as it was.
    if (isSuccess && zavCollectPanel) zavCollectPanel->ShowCollectAnim();
}

}  // namespace ZavNS

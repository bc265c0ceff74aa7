/*
 * Binds the names that prefabs use to the C++ component classes of the screens and widgets. The
 * UIController constructor calls the function here, so the names are in place before that
 * controller's LoadView instantiates a view.
 */
#include "ui/UIComponentTypes.h"

#include "engine/scene/ComponentTypes.h"
#include "sdk/EffCoin.h"
#include "sdk/PPCard.h"
#include "ui/GameUI.h"
#include "ui/InfoUI.h"
#include "ui/LevelBar.h"
#include "ui/ResetUI.h"
#include "ui/SettingUI.h"
#include "ui/TipUI.h"
#include "ui/ToolBar.h"
#include "ui/TopInfo.h"
#include "widget/Ball.h"
#include "widget/ImageButton.h"
#include "widget/LabelButton.h"
#include "widget/SettingButton.h"
#include "widget/SimpleButton.h"
#include "widget/SimpleLock.h"
#include "widget/SimpleToggle.h"
#include "widget/TextButton.h"

namespace game {

void RegisterUIComponentTypes() {
    using eng::ComponentTypes;
    // The string is the key a prefab uses for the component, separate from the C++ name, so
    // renaming a class must leave its string as the assets have it. A component class used by a
    // view needs its own line here.
    ComponentTypes::Register<SimpleButton>("SimpleButton");
    ComponentTypes::Register<ImageButton>("ImageButton");
    ComponentTypes::Register<LabelButton>("LabelButton");
    ComponentTypes::Register<SettingButton>("SettingButton");
    ComponentTypes::Register<SimpleToggle>("SimpleToggle");
    ComponentTypes::Register<TextButton>("TextButton");
    ComponentTypes::Register<SimpleLock>("SimpleLock");
    ComponentTypes::Register<Ball>("Ball");
    ComponentTypes::Register<GameUI>("GameUI");
    ComponentTypes::Register<TopInfo>("TopInfo");
    ComponentTypes::Register<LevelBar>("LevelBar");
    ComponentTypes::Register<ToolBar>("ToolBar");
    ComponentTypes::Register<PPCard>("PPCard");
    ComponentTypes::Register<SettingUI>("SettingUI");
    ComponentTypes::Register<InfoUI>("InfoUI");
    ComponentTypes::Register<ResetUI>("ResetUI");
    ComponentTypes::Register<TipUI>("TipUI");
    ComponentTypes::Register<EffCoin>("EffCoin");
}

}  // namespace game

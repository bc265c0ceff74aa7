#pragma once
#include "ui/IUI.h"

namespace game {

// The settings screen: sound, theme, info, reset and the way back to play.
class ISettingUI : public IUI {};

}  // namespace game

#pragma once
#include "ui/IUI.h"

namespace game {

// A short notice that hides itself.
class ITipUI : public IUI {};

}  // namespace game

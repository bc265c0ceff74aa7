#pragma once
#include "ui/IUI.h"

namespace game {

// The loading curtain over the game scene until the board and the game screen are ready.
class ILoadUI : public IUI {};

}  // namespace game

#pragma once
#include "ui/IUI.h"

namespace game {

// The values the board can currently deal.
class IInfoUI : public IUI {};

}  // namespace game

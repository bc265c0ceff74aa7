#pragma once
#include "ui/IUI.h"

namespace game {

// The cash screens: collect, cash-out, login and rules, opened and closed through their events.
class IPPUI : public IUI {};

}  // namespace game

#pragma once
#include "ui/IUI.h"

namespace game {

// The confirmation before the board and the score start over.
class IResetUI : public IUI {};

}  // namespace game

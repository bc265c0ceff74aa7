#pragma once
#include "engine/core/Math.h"
#include "handler/BaseHandler.h"

namespace game {

// Mirrors the chain from the connect commands and draws its lines.
class ConnectHandler : public BaseHandler {
public:
    virtual void OnConnected(eng::Int2 crood) = 0;
    virtual void OnUnconnected() = 0;
    virtual void OnSelected() = 0;
};

}  // namespace game

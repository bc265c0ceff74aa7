#pragma once
#include <vector>

#include "handler/ConnectHandler.h"

namespace game {

// Mirrors the chain from the connect commands and draws its lines with the rising link sound.
class StageConnect : public ConnectHandler {
public:
    StageConnect();

    void OnConnected(eng::Int2 crood) override;
    void OnUnconnected() override;
    void OnSelected() override;
    void Dispose() override;

private:
    std::vector<eng::Int2> _connects;
};

}  // namespace game

/*
 * Keeps its own copy of the chain, because a line needs both end cells while a command names at
 * most one.
 */
#include "handler/StageConnect.h"

#include "controller/IAudio.h"
#include "core/ConstGame.h"
#include "stage/IStageLine.h"
#include "stage/IStageNode.h"

namespace game {

StageConnect::StageConnect() { _connects.reserve(ConstGame::Row * ConstGame::Column); }

void StageConnect::OnConnected(eng::Int2 crood) {
    // The first cell has no predecessor, so it gets neither line nor sound; the second plays
    // PlayConnect(2).
    if (_connects.empty()) {
        _connects.push_back(crood);
        return;
    }
    _stageLine->Connected(_connects.back(), crood, _stageNode->GetColor(crood));
    _connects.push_back(crood);
    _audio->PlayConnect(int(_connects.size()));
}

void StageConnect::OnUnconnected() {
    size_t n = _connects.size();
    // Both ends are read before the pop; a lone cell has no line to remove.
    if (n > 1) _stageLine->Unconnected(_connects[n - 2], _connects[n - 1]);
    if (n > 0) _connects.pop_back();
}

void StageConnect::OnSelected() {
    _connects.clear();
    _stageLine->UnconnectedAll();
}

void StageConnect::Dispose() {
    BaseHandler::Dispose();
    _connects.clear();
    _connects.shrink_to_fit();
}

}  // namespace game

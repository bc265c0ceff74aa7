/*
 * Turns a drag over the board into a chain of cells and, on release, into a merge command or a
 * plain unselect. A press opens the chain, each move may add a cell or step back by one, and the
 * release or DropChain empties it. _connects carries the state between these calls, while
 * _touchOnNode makes a drag that began off the board do nothing until the next press.
 */
#include "handler/StageTouch.h"

#include <algorithm>

#include "controller/IAudio.h"
#include "core/ConstGame.h"
#include "handler/ICommand.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int FirstSelectMs = 330;
constexpr int SelectMs = 240;
constexpr int UnselectMs = 240;
}  // namespace

StageTouch::StageTouch() { _connects.reserve(ConstGame::Row * ConstGame::Column); }

void StageTouch::OnTouchBegin(eng::Vec3 arg) {
    // A press whose release never reached the board (the game was paused while the finger was
    // down) leaves its chain behind; building on it would merge balls that are not linked.
    if (!_connects.empty()) DropChain();
    eng::Int2 c = _stageMatrix->GetCrood(arg.XY());
    if (c != ConstGame::ErrorCrood) {
        _touchOnNode = true;
        _audio->PlayMerge(1);
        _connects.push_back(c);
        _stageNode->SelectNode(c, FirstSelectMs);
        _command->AddConnectCommand(CState::Connected, c);
    } else {
        _touchOnNode = false;
    }
}

bool StageTouch::CanConnect(eng::Int2 crood) const {
    // Only the tail is tested, so the chain grows from its last ball. An empty chain accepts
    // nothing, which also stops moves that arrive after a release, when _touchOnNode is still
    // true.
    return !_connects.empty() && _stageMatrix->CanConnect(_connects.back(), crood);
}

bool StageTouch::IsSelectedNode(eng::Int2 crood) const {
    return std::find(_connects.begin(), _connects.end(), crood) != _connects.end();
}

bool StageTouch::IsLastNode(eng::Int2 crood) const {
    size_t n = _connects.size();
    // True for the cell just before the tail: in a chain A, B, C only B passes, so moving from C
    // back to B takes C off.
    return n > 1 && _connects[n - 1] != crood && _connects[n - 2] == crood;
}

void StageTouch::OnTouchMove(eng::Vec3 arg) {
    if (!_touchOnNode) return;
    eng::Int2 c = _stageMatrix->GetCrood(arg.XY());
    if (c == ConstGame::ErrorCrood || !CanConnect(c)) return;
    if (IsSelectedNode(c)) {
        if (!IsLastNode(c)) return;
        eng::Int2 b = _connects.back();
        _connects.pop_back();
        _stageNode->UnselectNode(b, UnselectMs);
        _command->AddConnectCommand(CState::Unconnected, b);
    } else {
        _connects.push_back(c);
        _stageNode->SelectNode(c, SelectMs);
        _command->AddConnectCommand(CState::Connected, c);
    }
    // After either branch `c` is the tail, and the size already counts the change.
    _stage->ShowPreview(c, int(_connects.size()));
}

void StageTouch::OnTouchEnd() {
    if (_connects.size() > 1) {
        _command->AddMergeCommand(Croods(_connects.begin(), _connects.end()));
        _connects.clear();
    } else if (_connects.size() == 1) {
        _stageNode->UnselectNode(_connects.front(), UnselectMs);
        _connects.clear();
    }
    _command->AddConnectCommand(CState::Selected, ConstGame::ErrorCrood);
    _stage->HidePreview();
}

void StageTouch::DropChain() {
    for (eng::Int2 c : _connects) _stageNode->UnselectNode(c, UnselectMs);
    _connects.clear();
    _command->AddConnectCommand(CState::Selected, ConstGame::ErrorCrood);
    _stage->HidePreview();
}

void StageTouch::Dispose() {
    BaseHandler::Dispose();
    _connects.clear();
    _connects.shrink_to_fit();
    _touchOnNode = false;
}

}  // namespace game

/*
 * Keeps the rules and geometry of the board in one service, while the cell records and balls stay
 * in the node pool. Init() fetches the services, fills the board from the level record, fits the
 * camera and hands this object to the move handlers, which then call back into it to read cells
 * and start animations. Records usually change at once and the balls catch up over time, so a
 * holder count keeps input closed meanwhile. Animations outlive the calls that start them, which
 * is why Dispose() clears the pointers and the waiting tasks test the pool before using it.
 */
#include "stage/StageController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controller/IAudio.h"
#include "controller/ICamera.h"
#include "controller/IEffect.h"
#include "controller/IResolution.h"
#include "controller/ITouch.h"
#include "core/ConstGame.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "handler/ConnectHandler.h"
#include "handler/DoubleHandler.h"
#include "handler/FallHandler.h"
#include "handler/BallsAtRest.h"
#include "handler/FilterHandler.h"
#include "handler/HitHandler.h"
#include "handler/ICommand.h"
#include "handler/MergeHandler.h"
#include "handler/PostHandler.h"
#include "handler/ShuffleHandler.h"
#include "handler/TouchHandler.h"
#include "node/ILine.h"
#include "node/INode.h"
#include "node/Node.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"
#include "sdk/IZavController.h"
#include "ui/IGameUI.h"

namespace game {

namespace {

// The fixed order in which the board walks a cell's neighbours.
constexpr eng::Int2 Neighbours[] = {ConstGame::UpCrood,      ConstGame::DownCrood,    ConstGame::LeftCrood,
                                    ConstGame::RightCrood,   ConstGame::RightUpCrood, ConstGame::LeftUpCrood,
                                    ConstGame::RightDownCrood, ConstGame::LeftDownCrood};

eng::Int2 Add(eng::Int2 a, eng::Int2 b) { return {a.x + b.x, a.y + b.y}; }

// A stored kind the game does not know draws as an ordinary ball.
ENodeState KindOf(int stored) {
    switch (stored) {
        case int(ENodeState::EPPCorner): return ENodeState::EPPCorner;
        case int(ENodeState::EPPBall): return ENodeState::EPPBall;
        default: return ENodeState::ENormal;
    }
}

}  // namespace

// ---- IStageLine ------------------------------------------------------------------------------

void StageController::Connected(eng::Int2 prev, eng::Int2 next, eng::Color color) {
    // No line handle is kept on this side: a line is rented by the two cell centres and given back
    // by them, so both calls must derive the positions the same way.
    _linePool->RentLine(GetPosition(prev), GetPosition(next), color);
}

void StageController::Unconnected(eng::Int2 prev, eng::Int2 next) {
    _linePool->ReturnLine(GetPosition(prev), GetPosition(next));
}

void StageController::UnconnectedAll() { _linePool->ReturnAllLines(); }

// ---- IStageMatrix ----------------------------------------------------------------------------

std::optional<CroodSet> StageController::GetHitCrood() {
    CroodSet set;
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) {
            // The starting cell is not put in the set here. It joins when a neighbour links back
            // to it: for equal balls on (0,0) and (1,0), the walk from (0,0) adds (1,0), then the
            // walk from (1,0) adds (0,0). A set that is not empty therefore holds at least two
            // cells. The first group in row order is returned, not the largest.
            set.Clear();
            Grow({x, y}, set);
            if (!set.empty()) return set;
        }
    return std::nullopt;
}

// Depth-first flood over linkable neighbours. It ends because each recursion first adds a new
// cell, so it can go no deeper than the board has cells. A reward ball links to different values,
// so one group may mix them.
void StageController::Grow(eng::Int2 from, CroodSet& set) {
    for (eng::Int2 dir : Neighbours) {
        eng::Int2 n = Add(from, dir);
        if (!IsValidCrood(n) || set.Contains(n) || !CanConnect(from, n)) continue;
        set.Add(n);
        Grow(n, set);
    }
}

int StageController::GetValue(eng::Int2 crood) {
    return IsValidCrood(crood) ? _nodePool->GetValue(crood) : ConstGame::ErrorValue;
}

int StageController::GetValue(eng::Vec2 pos) {
    eng::Int2 c = GetCrood(pos);
    return c == ConstGame::ErrorCrood ? ConstGame::ErrorValue : GetValue(c);
}

void StageController::SetAllValues(int p) {
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) _nodePool->AddValue(x, y, p);
}

bool StageController::IsValidCrood(int x, int y) { return x >= 0 && x < _column && y >= 0 && y < _row; }

bool StageController::IsValidCrood(eng::Int2 crood) { return IsValidCrood(crood.x, crood.y); }

bool StageController::IsValidPosition(eng::Vec2 pos) { return GetCrood(pos) != ConstGame::ErrorCrood; }

// Row-major index, also the layout of the saved level data: with five columns, cell (3, 2) is 3 +
// 2 * 5 = 13, and GetCrood(13) gives back 13 % 5 = 3 and 13 / 5 = 2.
int StageController::GetMatrixIdx(int x, int y) { return x + y * _column; }

int StageController::GetMatrixIdx(eng::Int2 crood) { return GetMatrixIdx(crood.x, crood.y); }

eng::Int2 StageController::GetCrood(int matrixIdx) {
    // The column count is 0 until LoadData() has run, and the division below would then be by
    // zero.
    if (_column <= 0) return ConstGame::ErrorCrood;
    return {matrixIdx % _column, matrixIdx / _column};
}

eng::Int2 StageController::GetCrood(eng::Vec2 pos) {
    // From here on the unit is one cell, so NodeR is a fraction of a cell and not a world length.
    // A point at (2.9, 1.9) falls in cell (2, 1) and lies 0.4 off its centre on both axes, about
    // 0.57 away; if that is more than NodeR, the point belongs to no cell.
    float sx = pos.x / ConstGame::NodeWidth;
    float sy = pos.y / ConstGame::NodeHeight;
    // Truncation goes towards zero, so a point just left of or below the board, such as -0.3, also
    // gives 0 and passes the range test. Only the circle test can turn it away.
    float tx = std::trunc(sx), ty = std::trunc(sy);
    // Checked on the float, so a far-off (or not-a-number) point never reaches the integer cast.
    if (!(tx >= 0 && tx < float(_column) && ty >= 0 && ty < float(_row))) return ConstGame::ErrorCrood;
    float dx = sx - (tx + 0.5f), dy = sy - (ty + 0.5f);
    if (std::sqrt(dx * dx + dy * dy) > ConstGame::NodeR) return ConstGame::ErrorCrood;
    return {int(tx), int(ty)};
}

// Uses where the ball is drawn now, not its X and Y, so a ball in flight gives the cell it is
// passing over, or ErrorCrood between touch circles.
eng::Int2 StageController::GetCrood(const Node* node) {
    return node ? GetCrood(node->transform().Position().XY()) : ConstGame::ErrorCrood;
}

// World position of a cell's centre. The lower left corner of cell (0, 0) is the world origin,
// which GetCrood(pos) and the view set up in Init() both rely on.
eng::Vec3 StageController::GetPosition(int x, int y) {
    return {x * ConstGame::NodeWidth + ConstGame::HalfNodeWidth, y * ConstGame::NodeHeight + ConstGame::HalfNodeHeight,
            ConstGame::NodeDepth};
}

eng::Vec3 StageController::GetPosition(eng::Int2 crood) { return GetPosition(crood.x, crood.y); }

eng::Vec3 StageController::GetPosition(const Node* node) {
    return node ? node->transform().Position() : eng::Vec3{ConstGame::ErrorPosition.x, ConstGame::ErrorPosition.y, 0};
}

std::vector<eng::Int2> StageController::GetCroodsByValue(int value) {
    std::vector<eng::Int2> cells;
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x)
            if (_nodePool->GetValue(x, y) == value) cells.push_back({x, y});
    return cells;
}

bool StageController::IsRewardBall(eng::Int2 crood) {
    Node* node = GetNode(crood);
    return node && node->NodeState() == ENodeState::EPPBall;
}

bool StageController::CanConnect(eng::Int2 start, eng::Int2 end) {
    int a = GetValue(start);
    int b = GetValue(end);
    if (a == ConstGame::ErrorValue || b == ConstGame::ErrorValue) return false;
    // A reward ball at either end links to any value; two other balls need equal values. The rule
    // is symmetric, and the hint search needs that to get back to its starting cell.
    if (!IsRewardBall(start) && a != b && !IsRewardBall(end)) return false;
    int dx = std::abs(start.x - end.x), dy = std::abs(start.y - end.y);
    // One step in any of the eight directions: (1, 1) links to (2, 2) but not to (3, 1), and dx +
    // dy > 0 keeps a cell from linking to itself.
    return dx <= 1 && dy <= 1 && dx + dy > 0;
}

int StageController::GetMinValue() {
    // Starting at 1 caps the result. A cell whose ball is leaving already reads 0 and pulls the
    // minimum down to 0.
    int min = 1;
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) min = std::min(min, _nodePool->GetValue(x, y));
    return min;
}

int StageController::GetMaxValue() {
    int max = 6;
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) max = std::max(max, _nodePool->GetValue(x, y));
    return max;
}

void StageController::SaveMatrix() {
    size_t cells = size_t(_row) * size_t(_column);
    _saveData.assign(cells, 0);
    _saveState.assign(cells, 0);
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) {
            NodeData d = _nodePool->GetNodeData(x, y);
            // A ball that is still leaving has value 0 here, so it is saved as an empty cell,
            // which LoadData() and Reset() skip. They read the same index, so the layout has to
            // change in all three places together.
            _saveData[size_t(GetMatrixIdx(x, y))] = d.P;
            _saveState[size_t(GetMatrixIdx(x, y))] = int(d.NodeState);
        }
    _level->SaveMatrix(_saveData, _saveState);
}

int StageController::RandomValue(int x, int y, bool noConnect) {
    if (noConnect) {
        for (eng::Int2 dir : Neighbours) {
            eng::Int2 n = Add({x, y}, dir);
            if (!IsValidCrood(n)) continue;
            int v = GetValue(n);
            if (_level->MinValue() <= v && v <= _level->MaxValue()) return v;
        }
    }
    return eng::Rng().Range(_level->MinValue(), _level->MaxValue() + 1);
}

// ---- IStageNode ------------------------------------------------------------------------------

bool StageController::IsEmpty(eng::Int2 crood) { return IsValidCrood(crood) && _nodePool->IsEmpty(crood); }

Node* StageController::GetNode(eng::Vec2 pos) { return GetNode(GetCrood(pos)); }

// The guard behind the ball operations: an off-board cell gives null just like one without a ball,
// and the callers then do nothing.
Node* StageController::GetNode(eng::Int2 crood) { return IsValidCrood(crood) ? _nodePool->GetNode(crood) : nullptr; }

Node* StageController::GetNode(int x, int y) { return GetNode(eng::Int2{x, y}); }

// A value is an exponent: a ball of value 5 scores 2^5 = 32. Without the ball test an empty cell
// of value 0 would score 1 instead of 0.
double StageController::GetScore(eng::Int2 crood) {
    // The cell's value, not the ball's label: a double raises the value at once and the label only
    // half-way through its turn.
    return GetNode(crood) ? std::ldexp(1.0, _nodePool->GetValue(crood)) : 0.0;
}

eng::Color StageController::GetColor(eng::Int2 crood) {
    Node* node = GetNode(crood);
    return node ? node->Color() : Grey;
}

void StageController::SelectNode(eng::Int2 crood, int duration) {
    if (Node* node = GetNode(crood)) node->DoSelectTween(duration);
}

void StageController::UnselectNode(eng::Int2 crood, int duration) {
    if (Node* node = GetNode(crood)) node->DoUnselectTween(duration);
}

void StageController::MergeReturnNode(eng::Int2 crood, eng::Vec3 targetPos, eng::Vec3 targetScale, int duration) {
    Node* node = GetNode(crood);
    if (!node) return;
    // From here on the cell reads as empty, while its record still names the ball until it leaves.
    _nodePool->SetValue(crood, 0, node->NodeState());
    LeaveBoard(crood, node, node->DoMergeReturnTween(targetPos, targetScale, duration)).Forget();
}

// Same order as MergeReturnNode: the value drops to 0 first, then the ball shrinks and is returned
// once the animation ends.
void StageController::FilterReturnNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) {
    Node* node = GetNode(crood);
    if (!node) return;
    _nodePool->SetValue(crood, 0, node->NodeState());
    LeaveBoard(crood, node, node->DoFilterReturnTween(targetScale, duration)).Forget();
}

// The cell and ball are taken by value because this task runs on after its caller has returned.
// The ball is carried through the wait instead of being looked up afterwards, as the cell may name
// another one by then. Dispose() may also have cleared the pool meanwhile.
eng::Task<> StageController::LeaveBoard(eng::Int2 crood, Node* node, eng::Task<> animation) {
    co_await animation;
    if (_nodePool) _nodePool->ReturnNode(crood.x, crood.y, node);
}

// The ball is looked up only after the delay, since the board may have changed or been disposed
// during it. No member is used after the second wait, so that one needs no further test.
eng::Task<> StageController::MergeNode(int p, eng::Int2 crood, eng::Vec3 targetScale, int delay, int duration) {
    co_await eng::Delay(delay);
    if (!_nodePool) co_return;
    Node* node = GetNode(crood);
    if (!node) co_return;
    // A merged ball is never a reward ball.
    ENodeState kind = node->NodeState() == ENodeState::EPPBall ? ENodeState::ENormal : node->NodeState();
    node->Show(kind, p, crood.x, crood.y);
    // Label and record must get the same value here: BoardInvariant reports any difference between
    // them once input is open.
    _nodePool->SetValue(crood, p, kind);
    node->DoMergeTween(targetScale, duration);
    // The tween is started without waiting for it; this delay of the same length keeps the
    // caller's await open until the ball has landed.
    co_await eng::Delay(duration);
}

void StageController::FallRentNode(ENodeState state, int p, int x, int y, eng::Vec3 targetPos, int duration) {
    _nodePool->SetValue(x, y, p, ENodeState::ENormal);
    // Renting takes no kind, so the record starts as an ordinary ball; Show() then gives the ball
    // its real kind and the second SetValue() gives it to the record.
    Node* node = _nodePool->SimpleRentNode(p, x, y, GetPosition(x, y));
    if (!node) return;
    node->Show(state, p, x, y);
    _nodePool->SetValue(x, y, p, state);
    node->DoFallRentTween(targetPos, duration);
}

// The records are swapped before the ball starts to move, so lookups by cell find it at its new
// place while it is still drawn on the way. The lookup has to come before the swap, or it would
// find the other cell's ball.
void StageController::FallMoveNode(int oldX, int oldY, int newX, int newY, int duration) {
    Node* node = GetNode(oldX, oldY);
    if (!node) return;
    _nodePool->SwapNode(oldX, oldY, newX, newY);
    node->X = newX;
    node->Y = newY;
    node->DoFallMoveTween(GetPosition(newX, newY), duration);
}

// Turns the balls only. The stored values are not touched here; SetAllValues() is the call that
// raises them.
void StageController::DoubleNode(int p, eng::Vec3 targetRotation, int duration) {
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x)
            if (Node* node = GetNode(x, y)) node->DoDoubleTween(p, targetRotation, duration);
}

// The records stay as they are until ShuffleNode(), so every lookup by old cell remains right
// while the balls are sent off one by one. If two balls trade places and the first call swapped
// the records, the second would find the ball that has just left.
void StageController::ShuffleMoveNode(int oldX, int oldY, int newX, int newY, int delay, int duration) {
    Node* node = GetNode(oldX, oldY);
    if (!node) return;
    node->X = newX;
    node->Y = newY;
    node->DoShuffleMoveTween(GetPosition(newX, newY), {0, -0.16f, 0}, delay, duration);
}

void StageController::ShuffleNode() { _nodePool->ShuffleNode(); }

void StageController::HitNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) {
    if (Node* node = GetNode(crood)) node->DoHitTween(targetScale, duration);
}

void StageController::UnHitNode(eng::Int2 crood) {
    if (Node* node = GetNode(crood)) node->DoUnHitTween();
}

// ---- IStage ----------------------------------------------------------------------------------

void StageController::Init() {
    eng::ServiceRegistry& registry = *eng::ServiceRegistry::Main();
    _nodePool = &registry.Get<INode>();
    _linePool = &registry.Get<ILine>();
    _audioPool = &registry.Get<IAudio>();
    _gameUI = &registry.Get<IGameUI>();
    _level = &registry.Get<ILevel>();

    std::vector<int> states;
    std::vector<int> values = _level->GetData(states);
    // Must come before the view is measured: it sets _row and _column, which are 0 until then.
    LoadData(ConstGame::Row, ConstGame::Column, values, states);

    eng::Vec3 size{_column * ConstGame::NodeWidth + ConstGame::OutSpace,
                   _row * ConstGame::NodeHeight + ConstGame::OutSpace, 0};
    // The margin widens the view but does not move its middle: without OutSpace, half the size is
    // half the board, which is 2.5 cell widths for five columns.
    Bounds view{{(size.x - ConstGame::OutSpace) / 2, (size.y - ConstGame::OutSpace) / 2, 0}, size};
    registry.Get<ICamera>().Init(view);
    registry.Get<IResolution>().Init(view);
    // The runner's `tapcell` and `chain` lines aim at cell centres through the fitted camera.
    eng::SetCellToScreen([this](int column, int row) -> std::optional<eng::Vec2> {
        eng::Camera* camera = eng::Camera::Main();
        if (!camera || !IsValidCrood(column, row)) return std::nullopt;
        return camera->WorldToScreen(GetPosition(column, row));
    });

    _touch = &registry.Get<ITouch>();
    _command = &registry.Get<ICommand>();
    _audio = &registry.Get<IAudio>();

    BaseHandler* handlers[] = {&registry.Get<TouchHandler>(),   &registry.Get<ConnectHandler>(),
                               &registry.Get<MergeHandler>(),   &registry.Get<FallHandler>(),
                               &registry.Get<ShuffleHandler>(), &registry.Get<FilterHandler>(),
                               &registry.Get<DoubleHandler>(),  &registry.Get<HitHandler>(),
                               &registry.Get<PostHandler>()};
    // _command and _audio are handed out here, so both must be fetched before this loop.
    for (BaseHandler* handler : handlers) handler->Init(this, this, this, this, _command, _audio);
    registry.Get<PostHandler>().Setup(_level, &registry.Get<IGlobal>(), &registry.Get<IZavController>(),
                                      &registry.Get<IEffect>());

    _audioPool->PlayGameEntry();
}

void StageController::LoadData(int row, int column, const std::vector<int>& values, const std::vector<int>& states) {
    _row = row;
    _column = column;
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) {
            size_t i = size_t(GetMatrixIdx(x, y));
            // A record shorter than the board is allowed: missing entries read as 0, and such a
            // cell starts without a ball.
            int value = i < values.size() ? values[i] : 0;
            if (value <= 0) continue;
            // A stored value past the label table comes back as the largest labelled one.
            value = std::min(value, ConstGame::MaxLabelledValue);
            ENodeState kind = KindOf(i < states.size() ? states[i] : 0);
            _nodePool->RentNode(kind, value, x, y, GetPosition(x, y));
        }
}

void StageController::UseShuffleProp() {
    _command->AddShuffleCommand();
    _audio->PlayUIClick();
}

void StageController::UseFilterProp() {
    // One command for each value up to the current minimum: with a minimum of 2, values 1 and 2
    // are queued for removal. The loop must read MinValue() before AddMinValue() is called below.
    for (int f = 1; f <= _level->MinValue(); ++f) _command->AddFilterCommand(f);
    _level->AddMinValue();
    _level->AddMaxValue();
    _audio->PlayUIClick();
}

void StageController::UseDoubleProp() {
    _command->AddDoubleCommand();
    _audio->PlayUIClick();
}

// Unlike the other props this queues no command, so the board is not held for it.
void StageController::UseMultipleProp() {
    _level->LevelUpMultiple(true);
    _audio->PlayUIClick();
}

void StageController::Lock() {
    // Only the first holder closes input. With two overlapping holders the count goes 1, 2, 1, 0,
    // and only the last step can open it again.
    if (_holders++ > 0) return;
    _touch->Lock();
    _gameUI->Lock();
}

void StageController::Unlock() {
    // The test for 0 comes first so that an extra Unlock() cannot push the count below zero, which
    // would make the next Lock() and Unlock() pairs miscount.
    if (_holders == 0 || --_holders > 0) return;
    // A merge hands the board to its fall, a filter to its fall: the queued command takes the lock
    // when it runs, so input stays closed in between, also across a pause.
    if (_command->BoardChangeQueued()) return;
    _touch->Unlock();
    _gameUI->Unlock();
}

void StageController::ShowPreview(eng::Int2 crood, int count) {
    // Chains of up to 3 balls add 1, of 4 to 7 add 2, and longer ones add 3: five balls ending on
    // a value of 3 preview a 5.
    int k = count < 4 ? 1 : (count < 8 ? 2 : 3);
    _gameUI->ShowPreview(GetValue(crood) + k);
}

void StageController::HidePreview() { _gameUI->HidePreview(); }

void StageController::Reset() {
    std::vector<int> states;
    std::vector<int> values = _level->GetData(states);
    for (int y = 0; y < _row; ++y)
        for (int x = 0; x < _column; ++x) {
            size_t i = size_t(GetMatrixIdx(x, y));
            int value = i < values.size() ? values[i] : 0;
            if (value <= 0) continue;
            // The balls already on the board are turned to the recorded value and kind, so no
            // position is passed and none is rented. The index and the cap on values match
            // LoadData().
            _nodePool->ResetNode(KindOf(i < states.size() ? states[i] : 0), std::min(value, ConstGame::MaxLabelledValue),
                                 x, y);
        }
    HoldWhileTurning().Forget();
}

eng::Task<> StageController::HoldWhileTurning() {
    // The records hold the new board at once, the labels follow half-way through each ball's
    // turn; play resumes right after the reset, so the board stays held until every ball is done.
    Lock();
    // Waits for the flag of the turning animation to clear, so the hold lasts as long as the balls
    // really turn and no duration is repeated here.
    co_await BallsAtRest(*this, NState::Double);
    Unlock();
}

void StageController::Dispose() {
    // A set pool pointer means Init() has run. The cell lookup registered there captures this
    // object, so it has to be removed before the object goes away.
    if (_nodePool) eng::SetCellToScreen({});
    _nodePool = nullptr;
    _linePool = nullptr;
    _audioPool = nullptr;
    _audio = nullptr;
    _level = nullptr;
    _command = nullptr;
    _touch = nullptr;
    _gameUI = nullptr;
}

}  // namespace game

#include "handler/CommandController.h"

#include <exception>
#include <string>

#include "controller/ITouch.h"
#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/runner/LoopWake.h"
#include "handler/ConnectHandler.h"
#include "handler/DoubleHandler.h"
#include "handler/FallHandler.h"
#include "handler/FilterHandler.h"
#include "handler/HitHandler.h"
#include "handler/MergeHandler.h"
#include "handler/PipelineDump.h"
#include "handler/PostHandler.h"
#include "handler/ShuffleHandler.h"
#include "handler/TouchHandler.h"
#include "node/INode.h"
#include "stage/IStage.h"
#include "stage/BoardInvariant.h"

namespace game {

CommandController::CommandController(TouchHandler& touchHandler, ConnectHandler& connectHandler,
                                     MergeHandler& mergeHandler, FallHandler& fallHandler,
                                     ShuffleHandler& shuffleHandler, FilterHandler& filterHandler,
                                     DoubleHandler& doubleHandler, HitHandler& hitHandler, PostHandler& postHandler)
    : _touchHandler(&touchHandler),
      _connectHandler(&connectHandler),
      _mergeHandler(&mergeHandler),
      _fallHandler(&fallHandler),
      _shuffleHandler(&shuffleHandler),
      _filterHandler(&filterHandler),
      _doubleHandler(&doubleHandler),
      _hitHandler(&hitHandler),
      _postHandler(&postHandler) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::GameStart::Event, this, &CommandController::OnGameStartHandler));
    _handlers.push_back(bus.Subscribe(events::GameEnd::Event, this, &CommandController::OnGameEndHandler));
    PipelineDump::Add();
}

CommandController::~CommandController() { Dispose(); }

void CommandController::AddTouchCommand(CState state, eng::Vec3 pos) { _waitDatas.Push(TouchCommand(state, pos)); }
void CommandController::AddConnectCommand(CState state, eng::Int2 crood) {
    _waitDatas.Push(ConnectCommand(state, crood));
}
void CommandController::AddMergeCommand(Croods croods) {
    _waitDatas.Push(MergeCommand(std::move(croods)));
}
void CommandController::AddFallCommand(Croods croods) {
    _waitDatas.Push(FallCommand(std::move(croods)));
}
void CommandController::AddShuffleCommand() { _waitDatas.Push(ShufflePropCommand()); }
void CommandController::AddFilterCommand(int filter) { _waitDatas.Push(FilterPropCommand(filter)); }
void CommandController::AddDoubleCommand() { _waitDatas.Push(DoublePropCommand()); }
void CommandController::AddPostCommand(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) {
    _waitDatas.Push(PostCommand(len, p, score, crood, isShowLevelPP));
}
void CommandController::AddHitCommand() { _waitDatas.Push(HitCommand()); }

void CommandController::OnGameStartHandler(const std::any&) {
    _run = true;
    // Two starts without a pause in between must not drain the queue twice a frame.
    // Commands come from input, tasks and timers, which wake the loop; what is left in the queue
    // asks for the next frame.
    if (!_loop.Active())
        _loop = eng::FrameUpdates::Main().Subscribe([this] { Loop(); }, 0, eng::FrameUpdates::Cadence::WhenAwake);
    AddHitCommand();
}

void CommandController::OnGameEndHandler(const std::any&) {
    _run = false;
    StopLoop();
}

void CommandController::StopLoop() {
    _loop.Dispose();
}

void CommandController::Loop() {
    // A handler may raise "GameEnd" (or the registry may close) half-way through; the rest waits.
    while (_run && !_disposed && !_waitDatas.Empty()) {
        // One board change at a time: a merge, fall or prop that meets the board held by another
        // waits at the head of the queue, and what came after it waits behind it.
        if (CommandQueue::ChangesBoard(StateOf(_waitDatas.Front())) && BoardBusy()) {
            eng::LoopWake::RequestFrame();
            return;
        }
        // A prop granted while a merge or a filter had emptied cells was queued before the fall
        // that fills them: that fall finishes the change that queued it and goes first, since a
        // shuffle, filter or double on a board with holes leaves cells no ball ever reaches.
        if (IsProp(StateOf(_waitDatas.Front())) && BoardHasHoles()) _waitDatas.BringForward(CState::Fall);
        CommandData data = _waitDatas.Pop();
        try {
            if (StateOf(data) != CState::Hit) _hitHandler->OnUnHit();
            Dispatch(data);
            CheckBoard(StateOf(data));
        } catch (const std::exception& e) {
            // One failing command must not take the rest of the queue, or the next frames, with it.
            eng::log::Error(std::string("command ") + std::to_string(int(StateOf(data))) + " failed: " + e.what());
        }
    }
}

bool CommandController::IsProp(CState state) {
    return state == CState::PropShuffle || state == CState::PropFilter || state == CState::PropDouble;
}

bool CommandController::BoardHasHoles() {
    eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
    if (!registry || !registry->IsBuilt<INode>()) return false;
    INode& pool = registry->Get<INode>();
    for (int y = 0; y < ConstGame::Row; ++y)
        for (int x = 0; x < ConstGame::Column; ++x)
            if (pool.GetValue(x, y) <= 0) return true;
    return false;
}

bool CommandController::BoardBusy() {
    eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
    return registry && registry->IsBuilt<IStage>() && registry->Get<IStage>().Busy();
}

void CommandController::CheckBoard([[maybe_unused]] CState after) {
#ifndef NDEBUG
    eng::ServiceRegistry* registry = eng::ServiceRegistry::Main();
    if (!registry || !registry->IsBuilt<INode>() || !registry->IsBuilt<ITouch>()) return;
    std::optional<std::string> fault =
        BoardInvariant::Check(registry->Get<INode>(), !registry->Get<ITouch>().IsLocked());
    std::string text = fault.value_or("");
    if (text == _lastFault) return;
    _lastFault = text;
    if (fault) eng::log::Error("board broken after command " + std::to_string(int(after)) + ": " + *fault);
#endif
}

void CommandController::Dispatch(CommandData& data) {
    switch (StateOf(data)) {
        case CState::BeganTouch:
            if (auto* c = std::get_if<TouchCommand>(&data)) _touchHandler->OnTouchBegin(c->Position);
            break;
        case CState::MovedTouch:
            if (auto* c = std::get_if<TouchCommand>(&data)) _touchHandler->OnTouchMove(c->Position);
            break;
        case CState::EndedTouch:
            if (std::holds_alternative<TouchCommand>(data)) _touchHandler->OnTouchEnd();
            break;
        case CState::Connected:
            if (auto* c = std::get_if<ConnectCommand>(&data)) _connectHandler->OnConnected(c->Crood);
            break;
        case CState::Unconnected:
            if (std::holds_alternative<ConnectCommand>(data)) _connectHandler->OnUnconnected();
            break;
        case CState::Selected:
            if (std::holds_alternative<ConnectCommand>(data)) _connectHandler->OnSelected();
            break;
        case CState::Merge:
            if (auto* c = std::get_if<MergeCommand>(&data)) _mergeHandler->OnMerge(std::move(c->Croods));
            break;
        case CState::Fall:
            if (auto* c = std::get_if<FallCommand>(&data)) _fallHandler->OnFall(std::move(c->Croods));
            break;
        case CState::PropShuffle:
            _shuffleHandler->OnShuffle();
            break;
        case CState::PropFilter:
            if (auto* c = std::get_if<FilterPropCommand>(&data)) _filterHandler->OnFilter(c->Filter).Forget();
            break;
        case CState::PropDouble:
            _doubleHandler->OnDouble();
            break;
        case CState::Hit:
            _hitHandler->OnHit();
            break;
        case CState::Post:
            if (auto* c = std::get_if<PostCommand>(&data))
                _postHandler->OnPost(c->Len, c->P, c->Score, c->Crood, c->IsShowLevelPP);
            break;
    }
}

void CommandController::Dispose() {
    if (_disposed) return;
    _disposed = true;
    StopLoop();
    _handlers.clear();
    PipelineDump::Remove();
    _waitDatas.Clear();
    _touchHandler = nullptr;
    _connectHandler = nullptr;
    _mergeHandler = nullptr;
    _fallHandler = nullptr;
    _shuffleHandler = nullptr;
    _filterHandler = nullptr;
    _doubleHandler = nullptr;
    _hitHandler = nullptr;
    _postHandler = nullptr;
}

}  // namespace game

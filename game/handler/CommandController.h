#pragma once
#include <vector>

#include "engine/core/Subscription.h"
#include <any>
#include <cstddef>
#include <string>

#include "engine/app/FrameUpdates.h"
#include "engine/app/ServiceRegistry.h"
#include "handler/CommandQueue.h"
#include "handler/ICommand.h"

namespace game {

class TouchHandler;
class ConnectHandler;
class MergeHandler;
class FallHandler;
class ShuffleHandler;
class FilterHandler;
class DoubleHandler;
class HitHandler;
class PostHandler;

// The one queue every board change goes through. While the game runs it is drained completely
// once per frame, so commands that handlers add on the way run in the same frame.
class CommandController : public ICommand, public eng::IDisposable {
public:
    CommandController(TouchHandler& touchHandler, ConnectHandler& connectHandler, MergeHandler& mergeHandler,
                      FallHandler& fallHandler, ShuffleHandler& shuffleHandler, FilterHandler& filterHandler,
                      DoubleHandler& doubleHandler, HitHandler& hitHandler, PostHandler& postHandler);
    ~CommandController() override;

    void AddTouchCommand(CState state, eng::Vec3 pos) override;
    void AddConnectCommand(CState state, eng::Int2 crood) override;
    void AddMergeCommand(Croods croods) override;
    void AddFallCommand(Croods croods) override;
    void AddShuffleCommand() override;
    void AddFilterCommand(int filter) override;
    void AddDoubleCommand() override;
    void AddPostCommand(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) override;
    void AddHitCommand() override;
    bool BoardChangeQueued() const override { return _waitDatas.BoardChanges() > 0; }

    void Dispose() override;

    // Whether the loop is registered and drains the queue (the dump's "running").
    bool Running() const { return _run && _loop.Active(); }
    size_t QueuedCount() const { return _waitDatas.Size(); }

    void Loop();

private:
    void OnGameStartHandler(const std::any& arg);
    void OnGameEndHandler(const std::any& arg);
    void Dispatch(CommandData& data);
    void StopLoop();
    static bool BoardBusy();
    static bool IsProp(CState state);
    // Some cell of the board holds no value: a merge or a filter has emptied it and its fall is due.
    static bool BoardHasHoles();
    // Debug builds: the board's invariant after every command, a fault logged once per change.
    void CheckBoard(CState after);

    bool _run = true;
    CommandQueue _waitDatas;
    TouchHandler* _touchHandler;
    ConnectHandler* _connectHandler;
    MergeHandler* _mergeHandler;
    FallHandler* _fallHandler;
    ShuffleHandler* _shuffleHandler;
    FilterHandler* _filterHandler;
    DoubleHandler* _doubleHandler;
    HitHandler* _hitHandler;
    PostHandler* _postHandler;
    eng::Subscription _loop;
    bool _disposed = false;
    std::string _lastFault;
    std::vector<eng::Subscription> _handlers;  // event handlers, removed when dropped
};

}  // namespace game

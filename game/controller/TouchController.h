#pragma once
#include <vector>

#include "engine/core/Subscription.h"
#include <any>

#include "controller/ITouch.h"
#include "engine/app/FrameUpdates.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/core/Math.h"

namespace game {

class ICamera;
class ICommand;

// Samples the primary pointer every frame while the game runs and queues it as touch commands
// with the pointer's board position. A press that lands on a button or on a screen over the board
// belongs to the UI: none of it reaches the board.
class TouchController : public ITouch, public eng::IDisposable {
public:

    TouchController(ICamera& camera, ICommand& command);
    ~TouchController() override;

    // The board's lock; input flows only while the game runs and the board does not hold it.
    void Lock() override { _boardLocked = true; }
    void Unlock() override { _boardLocked = false; }
    bool IsLocked() const override { return !_running || _boardLocked; }

    void Dispose() override;

private:
    void OnGameStart(const std::any& arg);
    void OnGameEnd(const std::any& arg);
    void Sample();
    eng::Vec3 PointerOnBoard();
    void StopSampling();

    ICamera* _camera;
    ICommand* _command;
    bool _running = false;
    bool _boardLocked = false;
    eng::Subscription _update;
    std::vector<eng::Subscription> _handlers;  // event handlers, removed when dropped
};

}  // namespace game

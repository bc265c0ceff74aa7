#pragma once
#include "engine/app/ServiceRegistry.h"

namespace game {

class IStageMatrix;
class IStageNode;
class IStageLine;
class IStage;
class ICommand;
class IAudio;

// What every rule handler works with. The board service hands the references over once while it
// builds the board; the four board interfaces are all the board service itself.
class BaseHandler : public eng::IDisposable {
public:
    void Init(IStageMatrix* stageMatrix, IStageNode* stageNode, IStageLine* stageLine, IStage* stage,
              ICommand* command, IAudio* audio) {
        _stageMatrix = stageMatrix;
        _stageNode = stageNode;
        _stageLine = stageLine;
        _stage = stage;
        _command = command;
        _audio = audio;
    }
    void Dispose() override {
        _stageMatrix = nullptr;
        _stageNode = nullptr;
        _stageLine = nullptr;
        _command = nullptr;
        _stage = nullptr;
        _audio = nullptr;
    }

protected:
    IStageMatrix* _stageMatrix = nullptr;
    IStageNode* _stageNode = nullptr;
    IStageLine* _stageLine = nullptr;
    ICommand* _command = nullptr;
    IStage* _stage = nullptr;
    IAudio* _audio = nullptr;
};

}  // namespace game

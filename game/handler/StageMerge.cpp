#include "handler/StageMerge.h"

#include "controller/IAudio.h"
#include "engine/core/Random.h"
#include "handler/ICommand.h"
#include "handler/MergeRule.h"
#include "node/Node.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

namespace {
constexpr int FlyMs = 120;
constexpr int LandDelayMs = 120;
constexpr int LandMs = 120;
constexpr int MergeSoundCount = 4;
}  // namespace

void StageMerge::OnMerge(std::vector<eng::Int2> croods) { Merge(std::move(croods)).Forget(); }

eng::Task<> StageMerge::Merge(std::vector<eng::Int2> croods) {
    if (croods.size() < 2) co_return;
    IStage* stage = _stage;
    ICommand* command = _command;
    std::vector<eng::Int2> others(croods.begin(), croods.end() - 1);
    bool left = false;
    stage->Lock();
    try {
        _audio->PlayMerge(eng::Rng().Range(1, MergeSoundCount + 1));
        eng::Int2 last = croods.back();
        eng::Vec3 target = _stageMatrix->GetPosition(last);
        int v = _stageMatrix->GetValue(last);
        int len = int(croods.size());

        double score = 0;
        bool isShowLevelPP = false;
        for (eng::Int2 c : croods) {
            score += _stageNode->GetScore(c);
            if (Node* node = _stageNode->GetNode(c); node && node->NodeState() == ENodeState::EPPBall)
                isShowLevelPP = true;
        }
        for (eng::Int2 c : others) {
            score += _stageNode->GetScore(c);
            _stageNode->MergeReturnNode(c, target, eng::Vec3::One(), FlyMs);
            left = true;
        }
        score += _stageNode->GetScore(last);

        int p = MergedValue(v, len);
        command->AddPostCommand(len, p, score, last, isShowLevelPP);
        co_await _stageNode->MergeNode(p, last, eng::Vec3::One(), LandDelayMs, LandMs);
        _stageMatrix->SaveMatrix();
    } catch (...) {
        // Whatever broke, the player gets the board back: unlocked, and whole once the fall has
        // filled the cells the chain's balls already left.
        if (left) command->AddFallCommand(std::move(others));
        stage->Unlock();
        throw;
    }
    command->AddFallCommand(std::move(others));
    stage->Unlock();
}

}  // namespace game

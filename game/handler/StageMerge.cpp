#include "handler/StageMerge.h"

#include "controller/IAudio.h"
#include "core/ConstGame.h"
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
constexpr int UnselectMs = 240;
}  // namespace

bool StageMerge::Whole(const Croods& croods) {
    for (int y = 0; y < ConstGame::Row; ++y)
        for (int x = 0; x < ConstGame::Column; ++x)
            if (_stageMatrix->GetValue(eng::Int2{x, y}) <= 0) return false;
    for (size_t i = 0; i < croods.size(); ++i) {
        if (!_stageMatrix->IsValidCrood(croods[i])) return false;
        for (size_t j = 0; j < i; ++j)
            if (croods[j] == croods[i]) return false;
    }
    return true;
}

void StageMerge::OnMerge(Croods croods) { Merge(std::move(croods)).Forget(); }

eng::Task<> StageMerge::Merge(Croods croods) {
    IStage* stage = _stage;
    ICommand* command = _command;
    // Locked before anything else, also for a chain too short to merge: a queued merge keeps the
    // board closed until it has run, and it is this lock's release that opens it again.
    stage->Lock();
    if (croods.size() < 2) {
        stage->Unlock();
        co_return;
    }
    if (!Whole(croods)) {
        for (eng::Int2 c : croods) _stageNode->UnselectNode(c, UnselectMs);
        stage->Unlock();
        co_return;
    }
    Croods others(croods.begin(), croods.end() - 1);
    bool left = false;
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

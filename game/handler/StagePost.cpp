/*
 * Books one merge: score and effect first, then either progress within the level, with a possible
 * reward, or a level-up. Both paths end by raising GameLevelUp, whose flag tells them apart.
 */
#include "handler/StagePost.h"

#include "controller/IEffect.h"
#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "core/Utils.h"
#include "engine/app/EventBus.h"
#include "progress/IGlobal.h"
#include "progress/ILevel.h"
#include "sdk/IZavController.h"
#include "stage/IStageMatrix.h"

namespace game {

namespace {
constexpr int BigNumber = 8;
constexpr int ComboLength = 3;
}  // namespace

void StagePost::OnPost(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) {
    Level->AddScore(score);
    Effect->PlayMergeEffect(_stageMatrix->GetPosition(crood), Utils::ConvertNodeColor(p)).Forget();
    // A sum exactly at the limit still stays in the level. On a level-up the chain's length is not
    // carried over, and ChooseReward is skipped.
    if (len + Level->LevelStep() <= ConstGame::LevelPassCount) {
        ChooseReward(len, p, isShowLevelPP);
        Level->AddLevelStep(len);
        eng::EventBus::Main().Raise(events::GameLevelUp::Event, events::GameLevelUp{false});
        return;
    }
    // Read before LevelUp, so 1 and 2 mean the level just finished.
    if (Level->Level() == 1 || Level->Level() == 2)
        ZAV->ShowFreePP();
    else
        ZAV->ShowPassLevel();
    Level->ClearLevelStep();
    Level->LevelUp();
    Level->LevelUpMultiple(false);
    Effect->PlayLevelUpEffect();
    eng::EventBus::Main().Raise(events::GameLevelUp::Event, events::GameLevelUp{true});
}

void StagePost::ChooseReward(int len, int p, bool isShowLevelPP) {
    // Needs both maxima beaten. With both at 5, p 7 shows the repeat and p 6 only adds a step;
    // with both at 7, p 8 shows the big number.
    if (p > Level->MaxValue() && p > Global->MaxValue()) {
        if (p > Global->MaxValue() + 1) {
            ZAV->ShowRepeat();
            Global->ClearPPStep();
        } else if (p >= BigNumber) {
            ZAV->ShowBigNumber();
            Global->ClearPPStep();
        } else {
            Global->AddNonePPStep();
        }
        Global->SetMaxValue(p);
    } else if (p >= BigNumber) {
        ZAV->ShowBigNumber();
        Global->ClearPPStep();
    } else if (len >= ComboLength) {
        ZAV->ShowCombo();
        Global->ClearPPStep();
    } else if (isShowLevelPP) {
        ZAV->ShowLevelPP();
        Global->ClearPPStep();
    } else {
        Global->AddNonePPStep();
    }
}

}  // namespace game

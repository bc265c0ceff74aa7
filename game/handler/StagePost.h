#pragma once
#include "handler/PostHandler.h"

namespace game {

// Runs once after every merge: score, merge burst, then the level bar and the reward pop-up the
// move earns, or the level-up when the bar overflows.
class StagePost : public PostHandler {
public:
    void OnPost(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) override;

private:
    void ChooseReward(int len, int p, bool isShowLevelPP);
};

}  // namespace game

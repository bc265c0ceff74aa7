/*
 * Holds the four service pointers a post step works with; Setup must fill them before OnPost uses
 * them, and Dispose clears them after the base class.
 */
#pragma once
#include "engine/core/Math.h"
#include "handler/BaseHandler.h"

namespace game {

class ILevel;
class IGlobal;
class IZavController;
class IEffect;

// The bookkeeping after every merge: score, level bar, reward pop-ups.
class PostHandler : public BaseHandler {
public:
    virtual void OnPost(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP) = 0;

    void Setup(ILevel* level, IGlobal* global, IZavController* zav, IEffect* effect) {
        Level = level;
        Global = global;
        ZAV = zav;
        Effect = effect;
    }
    // Only forgets the pointers: the services are not owned here and nothing is deleted.
    void Dispose() override {
        BaseHandler::Dispose();
        Level = nullptr;
        Global = nullptr;
        ZAV = nullptr;
        Effect = nullptr;
    }

    ILevel* Level = nullptr;
    IGlobal* Global = nullptr;
    IZavController* ZAV = nullptr;
    IEffect* Effect = nullptr;
};

}  // namespace game

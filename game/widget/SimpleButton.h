#pragma once
#include <functional>

#include "engine/scene/Component.h"

namespace eng {
class Button;
class Image;
}  // namespace eng

namespace game {

// The base of the game's buttons: the engine button and the background image on the same object.
// Locking disables the engine button, so a click being handled cannot fire again meanwhile. The
// screen's lock (a paused game, a busy board) is a second, independent reason: the button works
// only while neither holds it, so the end of a click's own wait never opens it on a busy board.
class SimpleButton : public eng::Component {
public:
    void Awake() override { SetUp(); }

    eng::Button* Self() const { return M_Self; }
    eng::Image* BackGround() const { return M_BackGround; }

    void AddHandler(std::function<void()> call);
    // Drops every listener added at run time, whoever added it.
    void RemoveHandler();
    void Lock();
    void Unlock();
    void SetScreenLocked(bool locked);

protected:
    // Finds the parts; each subclass runs its base's set-up first.
    virtual void SetUp();

    eng::Button* M_Self = nullptr;
    eng::Image* M_BackGround = nullptr;

private:
    void Apply();

    bool _locked = false;
    bool _screenLocked = false;
};

}  // namespace game

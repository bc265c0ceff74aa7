#pragma once

namespace eng {
class Button;
class Image;
}  // namespace eng

namespace game {

// Greys out what the player cannot use yet, with everything drawn on it (logos, captions). A
// grey image also stops catching presses; a grey button stops being clickable.
struct UIExtend {
    static void SetGray(eng::Image& image, bool enable);
    static void SetGray(eng::Button& button, bool enable);
};

}  // namespace game

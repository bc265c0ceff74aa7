#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/runner/Script.h"

namespace eng {

// What a script does to the world, kept behind an interface so that the interpreter's timing can be
// checked without an engine. Operations return an error text when they cannot be done.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Int2 ScreenSize() const = 0;
    virtual double GameTimeMs() const = 0;
    // Pointer events queued for the next frame's input.
    virtual void PointerDown(Vec2 pixel) = 0;
    virtual void PointerMove(Vec2 pixel) = 0;
    virtual void PointerUp() = 0;
    virtual std::optional<std::string> CellCentre(Int2 cell, Vec2& pixel) = 0;
    virtual std::optional<std::string> UiCentre(const std::string& screen, const std::string& name, Vec2& pixel) = 0;
    virtual std::optional<std::string> TypeText(const std::string& screen, const std::string& name,
                                                const std::string& text) = 0;
    virtual std::optional<std::string> Screenshot(const std::filesystem::path& file) = 0;
    virtual std::optional<std::string> WriteDump(const std::filesystem::path& file) = 0;
    virtual void Log(std::string_view text) = 0;
};

// Runs a parsed script, one Step() per frame, called after the frame has been drawn. A step runs
// lines until one needs a frame to pass:
//   wait MS      until MS ms of game time have passed since the step that began it
//   frames N     N frames
//   down/move/up one frame each; tap and tapcell two (down, up); drag and chain one per point plus
//                one for the up; click two (press and release at the object's centre); type one
//   screenshot, dump, log: no frame; quit ends the script at once
// Pointer lines queue their event in the step, so it is seen by the input of the frame that follows.
class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost& host);

    void Step();
    // Every line has run (or a quit line did), or a line failed.
    bool Finished() const { return _finished || _failure.has_value(); }
    const std::optional<ScriptError>& Failure() const { return _failure; }
    // Game-time milliseconds left of the `wait` line the script is in; none on any other line,
    // each of which wants the very next frame.
    std::optional<double> WaitLeftMs() const;
    // A `quit` line ended the script (the program ends now, whatever would otherwise follow).
    bool QuitLine() const { return _quitLine; }

private:
    // Runs the current line's action for this step; true when the line is over and the next one
    // may run in the same step.
    bool Run(const ScriptCommand& cmd);
    bool Fail(const ScriptCommand& cmd, std::string message);
    bool Press(const ScriptCommand& cmd, Vec2 pixel);
    std::optional<std::string> OnScreen(Vec2 pixel) const;

    std::vector<ScriptCommand> _commands;
    ScriptHost& _host;
    size_t _pc = 0;
    size_t _phase = 0;
    double _waitStartMs = 0;
    bool _finished = false;
    bool _quitLine = false;
    std::optional<ScriptError> _failure;
};

// How `tapcell` and `chain` find a board cell on the screen: the game installs this once its board
// camera exists (and removes it with an empty function). Returns nothing for a cell off the board.
using CellToScreen = std::function<std::optional<Vec2>(int column, int row)>;
void SetCellToScreen(CellToScreen mapper);
const CellToScreen& GetCellToScreen();

}  // namespace eng

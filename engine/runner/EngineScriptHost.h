#pragma once
#include "engine/runner/ScriptRunner.h"

namespace eng {

class Engine;
class GameObject;

// The script's view of the running engine: pointer lines go into Input as injected events, object
// lines look up the scene, screenshots and dumps go through the renderer and Dump.
class EngineScriptHost : public ScriptHost {
public:
    explicit EngineScriptHost(Engine& engine) : _engine(engine) {}

    Int2 ScreenSize() const override;
    double GameTimeMs() const override;
    void PointerDown(Vec2 pixel) override;
    void PointerMove(Vec2 pixel) override;
    void PointerUp() override;
    std::optional<std::string> CellCentre(Int2 cell, Vec2& pixel) override;
    std::optional<std::string> UiCentre(const std::string& screen, const std::string& name, Vec2& pixel) override;
    std::optional<std::string> TypeText(const std::string& screen, const std::string& name,
                                        const std::string& text) override;
    std::optional<std::string> Screenshot(const std::filesystem::path& file) override;
    std::optional<std::string> WriteDump(const std::filesystem::path& file) override;
    void Log(std::string_view text) override;

private:
    Engine& _engine;
};

// The object named `name` under the screen root named `screen` (depth first), or the reason there
// is none. Shared with anything else that addresses UI objects the way scripts do.
std::optional<std::string> FindScreenObject(const std::string& screen, const std::string& name, GameObject*& out);

}  // namespace eng

/*
 * Carries out script lines on the running engine: pointer lines become injected input, cell and
 * object lines become pixels or component calls, and captures go to the engine or the dump writer.
 * Calls that can fail return the error text, or nullopt on success, and the ones that look up a
 * pixel write it only on success. UiCentre and TypeText share FindScreenObject, so both refuse an
 * inactive object in the same words.
 */
#include "engine/runner/EngineScriptHost.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runner/Dump.h"
#include "engine/runner/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"


namespace eng {

// The checks go from the screen root inwards, so the error names the first step that failed; `out`
// is written only once all of them pass.
std::optional<std::string> FindScreenObject(const std::string& screen, const std::string& name, GameObject*& out) {
    GameObject* root = GameObject::Find(screen);
    if (!root) return "no screen '" + screen + "'";
    GameObject* object = root->FindDeep(name);
    if (!object) return "no object '" + name + "' under '" + screen + "'";
    if (!object->ActiveInHierarchy()) return "'" + screen + "/" + name + "' is not active";
    out = object;
    return std::nullopt;
}

Int2 EngineScriptHost::ScreenSize() const { return Platform::ScreenSize(); }

double EngineScriptHost::GameTimeMs() const { return Time().TimeMs(); }

void EngineScriptHost::PointerDown(Vec2 pixel) { Input::InjectDown(pixel.x, pixel.y); }
void EngineScriptHost::PointerMove(Vec2 pixel) { Input::InjectMove(pixel.x, pixel.y); }
void EngineScriptHost::PointerUp() { Input::InjectUp(); }

std::optional<std::string> EngineScriptHost::CellCentre(Int2 cell, Vec2& pixel) {
    const CellToScreen& mapper = GetCellToScreen();
    // A missing mapper and a cell it has no point for give different errors, so a line run too
    // early can be told from a wrong cell.
    if (!mapper) return "the game has no board yet (tapcell and chain need its board camera)";
    auto point = mapper(cell.x, cell.y);
    if (!point) return "cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ") is not on the board";
    pixel = *point;
    return std::nullopt;
}

std::optional<std::string> EngineScriptHost::UiCentre(const std::string& screen, const std::string& name,
                                                      Vec2& pixel) {
    GameObject* object = nullptr;
    if (auto error = FindScreenObject(screen, name, object)) return error;
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) return "'" + screen + "/" + name + "' is not a UI object";
    pixel = rect->ScreenRect().Center();
    return std::nullopt;
}

std::optional<std::string> EngineScriptHost::TypeText(const std::string& screen, const std::string& name,
                                                      const std::string& text) {
    GameObject* object = nullptr;
    if (auto error = FindScreenObject(screen, name, object)) return error;
    auto* input = object->GetComponent<TextInput>();
    if (!input) return "'" + screen + "/" + name + "' is not a text input";
    // Set on the component itself, not sent through Input as the pointer lines are.
    input->SetText(text);
    return std::nullopt;
}

std::optional<std::string> EngineScriptHost::Screenshot(const std::filesystem::path& file) {
    return _engine.SaveScreenshot(file);
}

std::optional<std::string> EngineScriptHost::WriteDump(const std::filesystem::path& file) {
    return Dump::WriteFile(file);
}

void EngineScriptHost::Log(std::string_view text) { log::Info(text); }

}  // namespace eng

/*
 * Lends out pooled line objects and lays each one between two world points. PreLoad has to finish
 * before the first rent, because new lines are instantiated from the asset it loads. RentLine
 * files the line in _linesMap under the text of its end points, and ReturnLine builds that text
 * again to find it, so both calls need the same points in the same order.
 */
#include "node/LineController.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/runner/Dump.h"
#include "engine/scene/GameObject.h"

namespace game {

LineController::LineController(eng::AssetLoader& vfs)
    : _vfs(&vfs), _parent(&eng::GameObject::Create("[Line]")), _parentAlive(_parent->GetGuard()) {
    eng::ComponentTypes::Register<Line>("Line");
    eng::Dump::AddSection("lines", [this] { return eng::Json(LineCount()); });
}

LineController::~LineController() { Dispose(); }

// Rounding lets tiny float differences still match: 1.001 and 1.004 both print as 1.00.
std::string LineController::Key(eng::Vec3 start, eng::Vec3 end) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)-(%.2f, %.2f, %.2f)", start.x, start.y, start.z, end.x, end.y,
                  end.z);
    return text;
}

eng::Task<> LineController::PreLoad(int preloadCount, int threshold, int, int) {
    _asset = co_await _vfs->LoadAsync(AssetKey);
    _linesMap.clear();
    co_await PreloadAsync(preloadCount, threshold);
}

Line& LineController::CreateInstance() {
    return _asset.InstantiateRoot<Line>(_parent, "Line");
}

void LineController::RentLine(eng::Vec3 start, eng::Vec3 end, eng::Color color) {
    Line& line = Rent();
    line.Show(color);
    // From (0, 0) to (0, 2) the middle is (0, 1) and atan2(2, 0) gives 90 degrees.
    eng::Vec3 d = end - start;
    eng::Vec3 middle = d * 0.5f + start;
    // The turn that brings the line's x axis onto d, counter-clockwise as the camera sees it.
    float angle = float(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi);
    line.transform().SetPosition(middle);
    line.transform().SetLocalEulerAngles({0, 0, angle});
    _linesMap[Key(start, end)] = &line;
}

void LineController::ReturnLine(eng::Vec3 start, eng::Vec3 end) {
    auto it = _linesMap.find(Key(start, end));
    if (it == _linesMap.end()) {
        eng::log::Error("ReturnLine: no line from " + Key(start, end));
        return;
    }
    Return(*it->second);
    _linesMap.erase(it);
}

void LineController::ReturnAllLines() {
    for (auto& [key, line] : _linesMap) Return(*line);
    _linesMap.clear();
}

void LineController::Dispose() {
    // A null _vfs marks the controller as disposed, so the destructor does nothing after an
    // explicit Dispose.
    if (!_vfs) return;
    eng::Dump::RemoveSection("lines");
    _linesMap.clear();
    DisposePool();
    _asset.Release();
    _vfs = nullptr;
    // The root can be destroyed from elsewhere first; the guard tells whether the pointer may
    // still be used.
    if (_parentAlive.Alive()) eng::GameObject::Destroy(*_parent);
    _parent = nullptr;
}

}  // namespace game

#pragma once
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {

// A widget's part: component T on the child at `path` of `owner` (or on `owner` itself for an
// empty path). A view asset that lacks the part is a broken asset, so it is logged with the names
// a designer needs to fix it; the widget then leaves that part alone.
template <class T>
T* FindPart(eng::GameObject& owner, std::string_view path, std::string_view widget) {
    eng::GameObject* object = path.empty() ? &owner : owner.FindChild(path);
    T* part = object ? object->GetComponent<T>() : nullptr;
    if (!part)
        eng::log::Error(std::string(widget) + " on \"" + owner.Name() + "\": missing part \"" +
                        std::string(path.empty() ? "." : path) + "\"");
    return part;
}

}  // namespace game

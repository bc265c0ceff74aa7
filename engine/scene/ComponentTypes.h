#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {

// The names under which prefabs refer to component classes. Engine types are registered by
// RegisterEngineComponents(); the game registers its own (`ComponentTypes::Register<Node>("Node")`)
// before it loads a prefab that uses them.
class ComponentTypes {
public:
    using Factory = std::unique_ptr<Component> (*)();

    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        Register(std::move(name), std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    // Registering a name again for the same class is harmless; for another class it is a
    // programming error (std::logic_error), since prefabs would silently change meaning.
    static void Register(std::string name, std::type_index type, Factory factory);

    static bool Has(std::string_view name);
    // Null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace eng

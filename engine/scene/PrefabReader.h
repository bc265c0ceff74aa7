#pragma once
#include <string>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/format/Json.h"
#include "engine/scene/GameObject.h"

namespace eng {

// What a component sees of its entry in a prefab (format: engine/assets/PREFAB_FORMAT.md). Every
// read takes a default for a missing property; a property of the wrong kind throws an AssetError
// naming the prefab, the object, the component and the property, so a typo in a data file is found
// at its first instantiation instead of drawing something odd.
class PrefabReader {
public:
    // Where the reader sits, for references and error messages.
    struct Context {
        std::string prefabKey;
        std::string objectPath;     // "Node/Bkg1"
        std::string componentType;  // "SpriteRenderer"
        GameObject* scope = nullptr;  // references resolve from here (the prefab instance's root)
    };

    PrefabReader(const Json& props, const Context& context, std::string location = {});

    bool Has(std::string_view key) const;

    float Float(std::string_view key, float fallback = 0) const;
    int Int(std::string_view key, int fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    // "#RRGGBBAA", "#RRGGBB" or "#RGB".
    eng::Color Color(std::string_view key, eng::Color fallback = {}) const;
    // [x, y]; a Vec3 also accepts [x, y] with z = 0.
    eng::Vec2 Vec2(std::string_view key, eng::Vec2 fallback = {}) const;
    eng::Vec3 Vec3(std::string_view key, eng::Vec3 fallback = {}) const;

    // Arrays; a missing property gives an empty list.
    std::vector<float> Floats(std::string_view key) const;
    std::vector<int> Ints(std::string_view key) const;
    std::vector<std::string> Strings(std::string_view key) const;
    std::vector<eng::Color> Colors(std::string_view key) const;

    // A reference: the path of an object from the root of the prefab instance ("Bkg1",
    // "Board/Bkg1"; "." is the root itself). Missing or null gives null; a path that names no
    // object is an error.
    GameObject* Object(std::string_view key) const;
    std::vector<GameObject*> Objects(std::string_view key) const;
    // The first component of type T on the referenced object; the object lacking one is an error.
    template <class T>
    T* Component(std::string_view key) const {
        GameObject* object = Object(key);
        return object ? Require<T>(*object, key) : nullptr;
    }
    template <class T>
    std::vector<T*> Components(std::string_view key) const {
        std::vector<T*> out;
        for (GameObject* object : Objects(key)) out.push_back(object ? Require<T>(*object, key) : nullptr);
        return out;
    }

    // A nested JSON object (for grouped settings such as a particle system's shape); a missing
    // property gives a reader of an empty object.
    PrefabReader Child(std::string_view key) const;
    // An array of nested objects (bursts, gradient keys).
    std::vector<PrefabReader> Array(std::string_view key) const;

    const Json& Raw() const { return *_props; }
    // Properties present in the data that no read asked for (likely typos), for a warning.
    std::vector<std::string> UnreadKeys() const;
    // Throws the AssetError a component raises for a value it cannot accept.
    [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

private:
    const Json* Find(std::string_view key) const;
    const Json& ArrayOf(std::string_view key, const Json*& found) const;
    GameObject* Resolve(std::string_view key, const Json& value) const;
    template <class T>
    T* Require(GameObject& object, std::string_view key) const {
        if (T* t = object.template GetComponent<T>()) return t;
        Fail(key, "object \"" + object.Name() + "\" has no " + TypeName(typeid(T)) + " component");
    }
    static std::string TypeName(const std::type_info& type);

    const Json* _props;
    const Context* _context;
    std::string _location;  // "shape." for a child reader, so errors name "shape.radius"
    mutable std::vector<std::string> _read;
};

}  // namespace eng

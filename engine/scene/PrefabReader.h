#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/format/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace eng {

// One property of a component's prefab entry bound to the member that holds it, so that the name
// is written once: the member's value before the read is the default, and errors name the
// property. A required reference must name an object.
template <class C, class M>
struct Field {
    std::string_view key;
    M C::*member;
    bool required = false;
};
template <class C, class M>
Field(std::string_view, M C::*) -> Field<C, M>;

template <class C, class M>
constexpr Field<C, M> Required(std::string_view key, M C::*member) {
    return {key, member, true};
}

// A property that goes through the member's setter, which checks the value or derives from it;
// the member's value is still the default, and the setter is called only when the entry has it.
template <class C, class M, class V>
struct Setter {
    std::string_view key;
    M C::*member;
    void (C::*set)(V);
};
template <class C, class M, class V>
Setter(std::string_view, M C::*, void (C::*)(V)) -> Setter<C, M, V>;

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

    // Reads each bound field that the entry has (of its member's kind: a number, a flag, a text, a
    // colour, a vector, a list of those, a reference or a list of references), then checks the
    // required ones. Fields of a base class bind to the derived component too.
    template <class Self, class... F>
    void Read(Self& self, const F&... fields) const {
        (Bind(self, fields), ...);
        (Check(self, fields), ...);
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
    template <class T>
    struct IsVector : std::false_type {};
    template <class T>
    struct IsVector<std::vector<T>> : std::true_type {};
    template <class T>
    struct RefTarget {
        using type = void;
    };
    template <class T>
    struct RefTarget<Ref<T>> {
        using type = T;
    };
    template <class M>
    static constexpr bool IsReference = std::is_pointer_v<M> || !std::is_void_v<typename RefTarget<M>::type>;

    template <class M>
    void ReadInto(std::string_view key, M& into) const {
        if (!Has(key)) return;
        if constexpr (std::is_same_v<M, float>) into = Float(key);
        else if constexpr (std::is_same_v<M, int>) into = Int(key);
        else if constexpr (std::is_same_v<M, bool>) into = Bool(key);
        else if constexpr (std::is_same_v<M, std::string>) into = String(key);
        else if constexpr (std::is_same_v<M, eng::Color>) into = Color(key);
        else if constexpr (std::is_same_v<M, eng::Vec2>) into = Vec2(key);
        else if constexpr (std::is_same_v<M, eng::Vec3>) into = Vec3(key);
        else if constexpr (std::is_same_v<M, GameObject*>) into = Object(key);
        else if constexpr (std::is_pointer_v<M>) into = Component<std::remove_pointer_t<M>>(key);
        else if constexpr (IsReference<M>) into = Component<typename RefTarget<M>::type>(key);
        else if constexpr (IsVector<M>::value) into = ReadList<typename M::value_type>(key);
        else static_assert(IsVector<M>::value, "no prefab form for this member type");
    }
    template <class T>
    std::vector<T> ReadList(std::string_view key) const {
        if constexpr (std::is_same_v<T, float>) return Floats(key);
        else if constexpr (std::is_same_v<T, int>) return Ints(key);
        else if constexpr (std::is_same_v<T, std::string>) return Strings(key);
        else if constexpr (std::is_same_v<T, eng::Color>) return Colors(key);
        else if constexpr (std::is_same_v<T, GameObject*>) return Objects(key);
        else return Components<std::remove_pointer_t<T>>(key);
    }
    template <class Self, class C, class M>
    void Bind(Self& self, const Field<C, M>& field) const {
        ReadInto(field.key, self.*field.member);
    }
    template <class Self, class C, class M, class V>
    void Bind(Self& self, const Setter<C, M, V>& field) const {
        if (!Has(field.key)) return;
        M value = self.*field.member;
        ReadInto(field.key, value);
        (self.*field.set)(std::move(value));
    }
    template <class Self, class C, class M>
    void Check(const Self& self, const Field<C, M>& field) const {
        if constexpr (IsReference<M>)
            if (field.required && !(self.*field.member)) Fail(field.key, "is required");
    }
    template <class Self, class C, class M, class V>
    void Check(const Self&, const Setter<C, M, V>&) const {}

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

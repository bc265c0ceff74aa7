/*
 * Reads a component's prefab properties out of JSON and turns a value of the wrong kind into an
 * AssetError that names its place. The typed reads go through Find, which notes the key as read,
 * then check the kind and convert; UnreadKeys compares those notes with the entry. List reads
 * share ArrayOf, references go through Resolve, and Child and Array make nested readers that carry
 * a longer location for messages.
 */
#include "engine/scene/PrefabReader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/scene/AssetError.h"

namespace eng {

namespace {
// Static because a reader keeps a pointer to it, which must stay valid after the constructor
// returns.
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// Caps a quoted value at 40 bytes: a 41-byte dump becomes its first 37 plus three dots.
std::string Shown(const Json& value) {
    std::string text = value.dump();
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}
}  // namespace

// Props and context are kept by pointer, so both must outlive the reader. Anything but an object
// reads as empty, so each property then takes its default.
PrefabReader::PrefabReader(const Json& props, const Context& context, std::string location)
    : _props(props.is_object() ? &props : &EmptyObject()), _context(&context), _location(std::move(location)) {}

const Json* PrefabReader::Find(std::string_view key) const {
    auto it = _props->find(key);
    if (it == _props->end()) return nullptr;
    // Noted once per key, and before the caller checks the kind. Has leaves no note, so a key that
    // was only tested still counts as unread.
    if (std::find(_read.begin(), _read.end(), key) == _read.end()) _read.emplace_back(key);
    return &*it;
}

bool PrefabReader::Has(std::string_view key) const { return _props->contains(key); }

// With location "shape." and key "radius" the text after the asset key reads: object "Node/Bkg1",
// SpriteRenderer.shape.radius: and then the problem.
void PrefabReader::Fail(std::string_view key, std::string_view problem) const {
    throw AssetError(_context->prefabKey, "object \"" + _context->objectPath + "\", " + _context->componentType +
                                              "." + _location + std::string(key) + ": " + std::string(problem));
}

std::string PrefabReader::TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with free; if it fails, the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? name.get() : type.name();
    // Messages read better with the bare class name a prefab author knows.
    for (std::string_view noise : {"(anonymous namespace)::", "eng::"})
        for (size_t at; (at = text.find(noise)) != std::string::npos;) text.erase(at, noise.size());
    return text;
}

float PrefabReader::Float(std::string_view key, float fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    // Only a missing key takes the fallback: an explicit null is found, is no number, and fails
    // here.
    if (!v->is_number()) Fail(key, "expected a number, got " + Shown(*v));
    return v->get<float>();
}

int PrefabReader::Int(std::string_view key, int fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    int32_t out = 0;
    std::string why;
    if (!AsInt32(*v, out, &why)) Fail(key, why);
    return out;
}

bool PrefabReader::Bool(std::string_view key, bool fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "expected true or false, got " + Shown(*v));
    return v->get<bool>();
}

std::string PrefabReader::String(std::string_view key, std::string fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(key, "expected a text, got " + Shown(*v));
    return v->get<std::string>();
}

namespace {
std::optional<Color> ParseColor(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return Color::FromHtml(v.get_ref<const std::string&>());
}
}  // namespace

Color PrefabReader::Color(std::string_view key, eng::Color fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    auto c = ParseColor(*v);
    if (!c) Fail(key, "expected a colour \"#RRGGBBAA\", got " + Shown(*v));
    return *c;
}

namespace {
// Fills `out` from a numeric array of `minSize`..`maxSize` entries; false when it is not one.
bool NumberArray(const Json& v, size_t minSize, size_t maxSize, float* out) {
    // Checking the size first keeps the writes inside the caller's array. A bad entry further on
    // returns false with the earlier ones already written.
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace

Vec2 PrefabReader::Vec2(std::string_view key, eng::Vec2 fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    float xy[2]{};
    if (!NumberArray(*v, 2, 2, xy)) Fail(key, "expected [x, y], got " + Shown(*v));
    return {xy[0], xy[1]};
}

Vec3 PrefabReader::Vec3(std::string_view key, eng::Vec3 fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    float xyz[3]{};
    // Two entries are enough: [3, 4] leaves the third at the zero set above and gives (3, 4, 0).
    if (!NumberArray(*v, 2, 3, xyz)) Fail(key, "expected [x, y, z], got " + Shown(*v));
    return {xyz[0], xyz[1], xyz[2]};
}

// Missing and null both give the empty list, which is static so the returned reference stays
// valid; callers loop without a special case.
const Json& PrefabReader::ArrayOf(std::string_view key, const Json*& found) const {
    static const Json empty = Json::array();
    found = Find(key);
    if (!found || found->is_null()) return empty;
    if (!found->is_array()) Fail(key, "expected a list, got " + Shown(*found));
    return *found;
}

std::vector<float> PrefabReader::Floats(std::string_view key) const {
    const Json* found;
    std::vector<float> out;
    for (auto& item : ArrayOf(key, found)) {
        if (!item.is_number()) Fail(key, "expected a list of numbers, got " + Shown(item));
        out.push_back(item.get<float>());
    }
    return out;
}

std::vector<int> PrefabReader::Ints(std::string_view key) const {
    const Json* found;
    std::vector<int> out;
    for (auto& item : ArrayOf(key, found)) {
        int32_t v = 0;
        std::string why;
        if (!AsInt32(item, v, &why)) Fail(key, why);
        out.push_back(v);
    }
    return out;
}

std::vector<std::string> PrefabReader::Strings(std::string_view key) const {
    const Json* found;
    std::vector<std::string> out;
    for (auto& item : ArrayOf(key, found)) {
        if (!item.is_string()) Fail(key, "expected a list of texts, got " + Shown(item));
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::vector<Color> PrefabReader::Colors(std::string_view key) const {
    const Json* found;
    // Qualified because inside the class plain Color names the member function.
    std::vector<eng::Color> out;
    for (auto& item : ArrayOf(key, found)) {
        auto c = ParseColor(item);
        if (!c) Fail(key, "expected a list of colours \"#RRGGBBAA\", got " + Shown(item));
        out.push_back(*c);
    }
    return out;
}

// Null is accepted before the scope is looked at, so an empty reference works even in a context
// without one. Paths start below the scope: "Board/Bkg1" is its child Board, then Bkg1.
GameObject* PrefabReader::Resolve(std::string_view key, const Json& value) const {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) Fail(key, "expected the path of an object, got " + Shown(value));
    const std::string& path = value.get_ref<const std::string&>();
    GameObject* scope = _context->scope;
    if (!scope) Fail(key, "references cannot be resolved here");
    if (path.empty() || path == ".") return scope;
    GameObject* found = scope->FindChild(path);
    if (!found) Fail(key, "no object \"" + path + "\" under \"" + scope->Name() + "\"");
    return found;
}

GameObject* PrefabReader::Object(std::string_view key) const {
    const Json* v = Find(key);
    return v ? Resolve(key, *v) : nullptr;
}

std::vector<GameObject*> PrefabReader::Objects(std::string_view key) const {
    const Json* found;
    std::vector<GameObject*> out;
    // Null items stay in the list as null pointers, so positions match the data.
    for (auto& item : ArrayOf(key, found)) out.push_back(Resolve(key, item));
    return out;
}

// The child notes its own reads: asking for "shape" marks only that key here, and unread keys
// inside it appear in the child's UnreadKeys.
PrefabReader PrefabReader::Child(std::string_view key) const {
    const Json* v = Find(key);
    std::string location = _location + std::string(key) + ".";
    if (!v || v->is_null()) return PrefabReader(EmptyObject(), *_context, std::move(location));
    if (!v->is_object()) Fail(key, "expected an object, got " + Shown(*v));
    return PrefabReader(*v, *_context, std::move(location));
}

std::vector<PrefabReader> PrefabReader::Array(std::string_view key) const {
    const Json* found;
    std::vector<PrefabReader> out;
    const Json& list = ArrayOf(key, found);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object()) Fail(key, "expected a list of objects, got " + Shown(list[i]));
        // The index goes into the location, so "time" in the second entry of "bursts" is reported
        // as bursts[1].time.
        out.emplace_back(list[i], *_context, _location + std::string(key) + "[" + std::to_string(i) + "].");
    }
    return out;
}

std::vector<std::string> PrefabReader::UnreadKeys() const {
    std::vector<std::string> unread;
    for (auto& [k, v] : _props->items())
        if (std::find(_read.begin(), _read.end(), k) == _read.end()) unread.push_back(_location + k);
    return unread;
}

}  // namespace eng

/*
 * Turns prefab JSON into a tree of PrefabNode, and that tree into live objects. Parse hands the
 * text to Parser, which checks it member by member and copies nested prefabs in through the
 * include callback. Instantiate only reads the finished tree, so one Prefab can be built many
 * times: Build creates the objects and lists their components as Pending, then each component
 * reads its properties, then the whole tree wakes. Errors in the format carry the prefab's key
 * and, where known, the object's path.
 */
#include "engine/assets/Prefab.h"

#include <filesystem>

#include "engine/scene/AssetError.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// Keeps references to the key and the callback, so it must not outlive the Parse call that makes
// it.
class Parser {
public:
    Parser(const std::string& key, const Prefab::Include& include) : _key(key), _include(include) {}

    // A root without a "name" is called after its file: "Assets/Asset/Prefab/Game/Node.prefab"
    // gives "Node". If the root itself includes a prefab, it keeps that prefab's name instead.
    PrefabNode Root(const Json& json) {
        std::string fallback = std::filesystem::path(_key).stem().string();
        PrefabNode root = Node(json, "", fallback);
        root.instanceRoot = true;
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
        throw AssetError(_key, (path.empty() ? std::string() : "object \"" + path + "\": ") + problem);
    }

    static std::string Join(const std::string& parentPath, const std::string& name) {
        return parentPath.empty() ? name : parentPath + "/" + name;
    }

    // An absent member gives nullopt, which leaves the value already in the node alone. Only scale
    // allows a scalar: 2 becomes (2, 2, 2) and [2, 3] becomes (2, 3, 1), while a position of [2,
    // 3] becomes (2, 3, 0).
    std::optional<Vec3> Vector(const Json& json, const char* member, const std::string& path, bool allowScalar) const {
        auto it = json.find(member);
        if (it == json.end()) return std::nullopt;
        if (allowScalar && it->is_number()) {
            float k = it->get<float>();
            return Vec3{k, k, k};
        }
        if (!it->is_array() || it->size() < 2 || it->size() > 3)
            Fail(path, std::string("\"") + member + "\" must be [x, y] or [x, y, z]");
        float v[3]{0, 0, 0};
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) Fail(path, std::string("\"") + member + "\" must hold numbers");
            v[i] = (*it)[i].get<float>();
        }
        if (it->size() == 2 && allowScalar) v[2] = 1;  // a 2D scale keeps depth unscaled
        return Vec3{v[0], v[1], v[2]};
    }

    PrefabNode Node(const Json& json, const std::string& parentPath, const std::string& fallbackName) {
        // The name is not read yet, so early errors use the fallback, or "?" for a child, which
        // has none.
        std::string where = Join(parentPath, fallbackName.empty() ? "?" : fallbackName);
        if (!json.is_object()) Fail(where, "expected an object, got " + std::string(json.type_name()));

        std::string name = fallbackName;
        if (auto it = json.find("name"); it != json.end()) {
            if (!it->is_string() || it->get_ref<const std::string&>().empty())
                Fail(where, "\"name\" must be a non-empty text");
            name = it->get<std::string>();
            if (name.find('/') != std::string::npos) Fail(where, "\"name\" cannot contain '/' (paths use it)");
        }
        std::string path = Join(parentPath, name.empty() ? "?" : name);

        // A misspelled member stops the load instead of being silently ignored. "comment" is
        // accepted but never read.
        for (auto& [member, value] : json.items()) {
            static const char* known[] = {"name", "active", "layer", "position", "rotation", "scale",
                                          "components", "children", "prefab", "comment"};
            bool ok = false;
            for (const char* k : known) ok = ok || member == k;
            if (!ok) Fail(path, "unknown member \"" + member + "\"");
        }

        PrefabNode node;
        bool nested = false;
        if (auto it = json.find("prefab"); it != json.end()) {
            if (!it->is_string()) Fail(path, "\"prefab\" must be the key of a prefab");
            // Wrapping the inner error adds this file's key and object path, so with deep nesting
            // the message shows the chain of includes down to the failure.
            try {
                node = _include(it->get<std::string>());
            } catch (const AssetError& e) {
                Fail(path, e.what());
            }
            nested = true;
            if (json.contains("name")) node.name = name;
        } else {
            if (name.empty()) Fail(path, "\"name\" is missing");
            node.name = name;
        }
        // Computed again because an included prefab may have supplied the name.
        path = Join(parentPath, node.name);

        // From here on, a member that is present replaces the included root's value, and one that
        // is absent keeps it.
        if (auto it = json.find("active"); it != json.end()) {
            if (!it->is_boolean()) Fail(path, "\"active\" must be true or false");
            node.active = it->get<bool>();
        }
        if (auto it = json.find("layer"); it != json.end()) {
            int32_t layer = -1;
            if (!AsInt32(*it, layer) || layer < 0 || layer > 31) Fail(path, "\"layer\" must be an integer 0 to 31");
            node.layer = layer;
        }
        if (auto v = Vector(json, "position", path, false)) node.position = v;
        if (auto v = Vector(json, "rotation", path, false)) node.rotation = v;
        if (auto v = Vector(json, "scale", path, true)) node.scale = v;

        if (auto it = json.find("components"); it != json.end()) {
            if (!it->is_array()) Fail(path, "\"components\" must be a list");
            for (auto& c : *it) AddComponent(node, c, path, nested);
        }
        if (auto it = json.find("children"); it != json.end()) {
            if (!it->is_array()) Fail(path, "\"children\" must be a list");
            // Children listed here follow those the included prefab brought. The empty fallback
            // means a child must have its own "name" or include a prefab.
            for (auto& child : *it) node.children.push_back(Node(child, path, ""));
        }
        return node;
    }

    // In a nested prefab's entry a component of a type its root already has overrides that
    // component's properties; any other component is added.
    void AddComponent(PrefabNode& node, const Json& json, const std::string& path, bool nested) {
        if (!json.is_object()) Fail(path, "a component must be an object");
        auto type = json.find("type");
        if (type == json.end() || !type->is_string()) Fail(path, "a component needs a \"type\"");
        const std::string& typeName = type->get_ref<const std::string&>();
        if (!ComponentTypes::Has(typeName)) Fail(path, "unknown component type \"" + typeName + "\"");

        // Only the first component of the type is overridden. Outside a nested entry there is no
        // lookup, so a type listed twice gives two components.
        PrefabNode::ComponentEntry* target = nullptr;
        if (nested)
            for (auto& existing : node.components)
                if (existing.type == typeName) { target = &existing; break; }
        if (!target) {
            node.components.push_back({typeName, true, Json::object()});
            target = &node.components.back();
        }
        for (auto& [member, value] : json.items()) {
            if (member == "type") continue;
            if (member == "enabled") {
                if (!value.is_boolean()) Fail(path, typeName + ".enabled must be true or false");
                target->enabled = value.get<bool>();
                continue;
            }
            // Overriding works per property and replaces the whole value: {"a": 1, "b": 2}
            // overridden by {"b": 3} gives a = 1, b = 3.
            target->props[member] = value;
        }
    }

    const std::string& _key;
    const Prefab::Include& _include;
};

// The entry points into the Prefab's own tree, which stays unchanged while Instantiate runs.
struct Pending {
    Component* component;
    const PrefabNode::ComponentEntry* entry;
    PrefabReader::Context context;
};

// Goes depth first, parents before children, so pending follows the order of the tree. The first
// object is reported through `first` as soon as it exists, which lets the caller destroy a partial
// tree if a later step throws.
void Build(const PrefabNode& node, GameObject* parent, GameObject* scope, const std::string& parentPath,
                  const std::string& key, std::vector<Pending>& pending, GameObject*& first) {
    GameObject& object = GameObject::Create(node.name, parent);
    if (!first) first = &object;
    if (!node.active) object.SetActive(false);
    if (node.layer) object.SetLayer(*node.layer);
    Transform& t = object.transform();
    if (node.position) t.SetLocalPosition(*node.position);
    if (node.rotation) t.SetLocalEulerAngles(*node.rotation);
    if (node.scale) t.SetLocalScale(*node.scale);
    // A nested prefab's root starts a new scope for everything below it, so references inside it
    // resolve the same way wherever it is included.
    if (node.instanceRoot || !scope) scope = &object;
    std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;

    for (auto& entry : node.components) {
        std::unique_ptr<Component> component = ComponentTypes::Create(entry.type);
        if (!component) throw AssetError(key, "object \"" + path + "\": unknown component type \"" + entry.type + "\"");
        // The object takes ownership below; the raw pointer is kept for the later property pass.
        Component* raw = component.get();
        object.AttachWithoutAwake(std::move(component));
        if (!entry.enabled) raw->SetEnabled(false);
        pending.push_back({raw, &entry, {key, path, entry.type, scope}});
    }
    for (auto& child : node.children) Build(child, &object, scope, path, key, pending, first);
}

}  // namespace

std::unique_ptr<Prefab> Prefab::Parse(std::string key, std::string_view text, const Include& include) {
    std::string error;
    std::optional<Json> json = ParseJson(text, &error);
    if (!json) throw AssetError(key, "not valid JSON: " + error);
    // The parser refers to `key`, so the key is moved only after parsing has finished.
    PrefabNode root = Parser(key, include).Root(*json);
    return std::make_unique<Prefab>(std::move(key), std::move(root));
}

GameObject& Prefab::Instantiate(GameObject* parent) const {
    std::vector<Pending> pending;
    GameObject* root = nullptr;
    try {
        Build(_root, parent, nullptr, "", _key, pending, root);
        // Runs after the whole tree is built, so a property can refer to an object that comes
        // later in the file.
        for (auto& p : pending) {
            PrefabReader reader(p.entry->props, p.context);
            p.component->Deserialize(reader);
            // A property the component never asked for is only logged; the instance is still
            // built.
            for (auto& unread : reader.UnreadKeys())
                log::Warning("asset \"" + _key + "\": object \"" + p.context.objectPath + "\", " + p.entry->type + "." +
                             unread + " is not a property of " + p.entry->type);
        }
    } catch (...) {
        if (root) GameObject::Destroy(*root);
        throw;
    }
    root->AwakeAll();
    return *root;
}

}  // namespace eng

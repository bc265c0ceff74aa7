#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Math.h"
#include "engine/format/Json.h"

namespace eng {

class GameObject;

// One object of a parsed prefab (format: engine/assets/PREFAB_FORMAT.md).
struct PrefabNode {
    struct ComponentEntry {
        std::string type;
        bool enabled = true;
        Json props = Json::object();
    };
    std::string name;
    bool active = true;
    std::optional<Vec3> position, rotation, scale;
    std::optional<int> layer;
    std::vector<ComponentEntry> components;
    std::vector<PrefabNode> children;
    // The root of a prefab file's tree (also of a nested one): references below resolve from here.
    bool instanceRoot = false;
};

// A parsed, validated object tree. Nested prefabs are copied in at parse time, so an instance
// never needs another file.
class Prefab {
public:
    // Gives the root of the prefab stored under `key` (the loader parses and caches it).
    using Include = std::function<PrefabNode(const std::string& key)>;

    // Throws AssetError(key, problem) for text that is not JSON, a tree that breaks the format,
    // an unknown component type or a nested prefab that fails.
    static std::unique_ptr<Prefab> Parse(std::string key, std::string_view text, const Include& include);

    const std::string& Key() const { return _key; }
    const PrefabNode& Root() const { return _root; }

    // Builds the tree under `parent` (a root of the active scene when null): every object and
    // component first, then each component's properties, then Awake/OnEnable for the whole tree, so
    // references between components are valid when Awake runs. A property error destroys the
    // partial tree and rethrows.
    GameObject& Instantiate(GameObject* parent = nullptr) const;

    Prefab(std::string key, PrefabNode root) : _key(std::move(key)), _root(std::move(root)) {}

private:
    std::string _key;
    PrefabNode _root;
};

}  // namespace eng

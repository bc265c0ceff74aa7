#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;

// A set of root objects. The active scene is the one SceneManager loaded last; objects that survive
// scene loads live in a scene of their own ("DontDestroyOnLoad").
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    // Destroyed roots stay listed (and marked Destroyed()) until the end of the frame.
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    // First live root named `name`.
    GameObject* Root(std::string_view name) const;

private:
    friend class GameObject;
    friend class SceneManager;
    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace eng

/*
 * Keeps the program's scenes in one function-local state and swaps the active one inside a
 * coroutine. A load takes a generation number, suspends until the next frame and goes on only if
 * no later load or Reset has raised the number. The replaced Scene is retired, not freed, so its
 * destroyed roots remain valid until EndFrame.
 */
#include "engine/scene/SceneManager.h"

#include <map>
#include <stdexcept>

#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"

namespace eng {

namespace {
struct Entry {
    std::string name;
    std::function<void()> build;
};
struct State {
    std::map<int, Entry> registry;
    std::unique_ptr<Scene> active = std::make_unique<Scene>("", -1);
    std::unique_ptr<Scene> survivors = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    // Replaced scenes stay until the end of the frame, when their destroyed roots are freed.
    std::vector<std::unique_ptr<Scene>> retired;
    uint64_t loadGeneration = 0;
    int loadsAwaitingFrame = 0;
};
State& S() {
    static State state;
    return state;
}

// Counts a load as waiting for its frame until it resumes or its task is destroyed unresumed.
class FrameWait {
public:
    FrameWait() { ++S().loadsAwaitingFrame; }
    ~FrameWait() { End(); }
    FrameWait(const FrameWait&) = delete;
    FrameWait& operator=(const FrameWait&) = delete;
    void End() {
        if (_ended) return;
        _ended = true;
        --S().loadsAwaitingFrame;
    }

private:
    bool _ended = false;
};

void DestroyRoots(Scene& scene) {
    // By index: an OnDestroy may create objects, which land in this same scene and go too.
    for (size_t i = 0; i < scene.Roots().size(); ++i) GameObject::Destroy(*scene.Roots()[i]);
}
}  // namespace

void SceneManager::Register(int buildIndex, std::string name, std::function<void()> build) {
    S().registry[buildIndex] = Entry{std::move(name), std::move(build)};
}

bool SceneManager::IsRegistered(int buildIndex) { return S().registry.count(buildIndex) > 0; }

Task<> SceneManager::LoadSceneAsync(int buildIndex, std::function<void(float)> progress) {
    if (!IsRegistered(buildIndex))
        throw std::out_of_range("no scene is registered with build index " + std::to_string(buildIndex));
    // Taken before progress is called, so a load started from that callback gets a higher number
    // and wins.
    const uint64_t generation = ++S().loadGeneration;
    if (progress) progress(0.f);
    FrameWait wait;
    co_await NextFrame();
    // Ended before the swap, so code run by the builder no longer sees this load as waiting.
    wait.End();
    State& st = S();
    // Two loads started in one frame take 1 and 2; the first then compares 1 with 2 and returns
    // without reporting 1.
    if (generation != st.loadGeneration) co_return;
    auto it = st.registry.find(buildIndex);
    if (it == st.registry.end())
        throw std::out_of_range("scene " + std::to_string(buildIndex) + " was unregistered while loading");
    // Copied because the builder may register scenes itself, and replacing the map's entry would
    // destroy the function while it runs.
    Entry entry = it->second;
    DestroyRoots(*st.active);
    st.retired.push_back(std::move(st.active));
    // In place before the builder runs, so ActiveScene() already names the new scene there.
    st.active = std::make_unique<Scene>(entry.name, buildIndex);
    entry.build();
    if (progress) progress(1.f);
}

bool SceneManager::LoadAwaitsFrame() { return S().loadsAwaitingFrame > 0; }

Scene& SceneManager::ActiveScene() { return *S().active; }
int SceneManager::ActiveSceneIndex() { return S().active->BuildIndex(); }
Scene& SceneManager::Survivors() { return *S().survivors; }

void SceneManager::EndFrame() {
    GameObject::FreeDestroyed();
    S().retired.clear();
}

void SceneManager::Reset() {
    State& st = S();
    DestroyRoots(*st.active);
    DestroyRoots(*st.survivors);
    GameObject::FreeDestroyed();
    st.retired.clear();
    st.active = std::make_unique<Scene>("", -1);
    st.survivors = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    st.registry.clear();
    // A load still waiting now finds a different number and ends quietly instead of failing on the
    // emptied registry.
    ++st.loadGeneration;
}

}  // namespace eng

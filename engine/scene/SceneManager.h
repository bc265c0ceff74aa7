#pragma once
#include <functional>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/task/Task.h"

namespace eng {

// Scenes by build index. A scene is a builder function that creates its root objects; loading one
// destroys every root of the current scene (not the surviving objects) and builds the new one.
// Before the first load an empty scene (index -1) is active, so objects can be made at any time.
class SceneManager {
public:
    static void Register(int buildIndex, std::string name, std::function<void()> build);
    static bool IsRegistered(int buildIndex);

    // Reports 0 at once, swaps the scenes in the next frame and reports 1 when the new scene is
    // built. A later load started before that swap supersedes this one (which then completes
    // without changing anything). An unknown index fails the task with std::out_of_range.
    static Task<> LoadSceneAsync(int buildIndex, std::function<void(float)> progress = {});
    // A load has been started and waits for the frame that swaps the scenes.
    static bool LoadAwaitsFrame();

    static Scene& ActiveScene();
    static int ActiveSceneIndex();
    static Scene& Survivors();

    // Frees the objects destroyed during the frame; the main loop calls it last in every frame.
    static void EndFrame();
    // Destroys every object of every scene and forgets the registrations (application end, tests).
    static void Reset();
};

}  // namespace eng

#pragma once
// The small scene the tests of frames drawn in part share: a camera, four still shapes and a disc
// that moves over them, so that a frame's drawing opens with a still run the renderer can keep.
#include <cstddef>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace still_scene {

inline eng::Camera& AddCamera() {
    eng::GameObject& o = eng::GameObject::Create("Main Camera");
    o.transform().SetPosition({0, 0, -10});
    auto& camera = o.AddComponent<eng::Camera>();
    camera.SetOrthographicSize(5);
    camera.SetBackground({0.1f, 0.1f, 0.15f, 1});
    return camera;
}

inline eng::SpriteRenderer& AddShape(eng::Shape shape, eng::Vec2 size, eng::Color color, eng::Vec3 at) {
    eng::GameObject& o = eng::GameObject::Create("Sprite");
    o.transform().SetPosition(at);
    auto& s = o.AddComponent<eng::SpriteRenderer>();
    s.SetSprite(eng::Sprite::Of(shape, 0.3f));
    s.SetSize(size);
    s.SetColor(color);
    return s;
}

struct Board {
    // The camera's clear and the four still shapes.
    static constexpr std::size_t kStillRun = 5;

    eng::Camera& camera;
    eng::SpriteRenderer& back = AddShape(eng::Shape::Rect, {6, 10}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0});
    eng::SpriteRenderer& panel = AddShape(eng::Shape::RoundedRect, {4, 3}, {0.2f, 0.6f, 0.9f, 0.7f}, {0, 1, 0});
    eng::SpriteRenderer& glow = AddShape(eng::Shape::Glow, {3, 3}, {1, 0.9f, 0.5f, 0.6f}, {0.5f, 0.5f, 0});
    eng::SpriteRenderer& ring = AddShape(eng::Shape::Ring, {1.5f, 1.5f}, {1, 1, 1, 1}, {-1, -1, 0});
    eng::SpriteRenderer& moving = AddShape(eng::Shape::Disc, {0.8f, 0.8f}, {0.9f, 0.3f, 0.2f, 1}, {-1, 0.8f, 0});
    int step = 0;

    explicit Board(eng::Camera& c) : camera(c) {}

    // Moves the disc on by one step, along a path that stays over the still shapes.
    void Step() {
        ++step;
        moving.transform().SetPosition({-1 + 0.037f * float(step % 40), 0.8f - 0.05f * float(step % 7), 0});
    }
    void SwitchTheme() {
        camera.SetBackground({0.9f, 0.9f, 0.85f, 1});
        back.SetColor({0.8f, 0.8f, 0.75f, 1});
        panel.SetColor({0.1f, 0.3f, 0.5f, 0.7f});
    }
};

// A change made to the scene between frames, named for the test's trace.
struct Change {
    const char* what;
    std::function<void()> apply;
};

}  // namespace still_scene

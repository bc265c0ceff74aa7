// Heap allocations in a steady frame, counted by the replaced global operator new below (main
// thread only: SDL's audio thread is not the loop). The scene has 200 objects: 150 sprites (discs,
// rounded rectangles, rings) under an orthographic camera, and a canvas with 40 images and 10 texts.
// Frames run through the real loop (Engine::RunFrame), headless, on a fixed step, after a warm-up
// that fills the shape and text caches. Target: 0 allocations per idle frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runner/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "AllocationCounter.h"


namespace {

void BuildScene() {
    auto& cameraObject = eng::GameObject::Create("Main Camera");
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    camera.SetMain(true);
    camera.SetOrthographicSize(8);
    cameraObject.transform().SetLocalPosition({4.5f, 4.5f, -10});

    auto& board = eng::GameObject::Create("Board");
    const eng::Shape shapes[] = {eng::Shape::Disc, eng::Shape::RoundedRect, eng::Shape::Ring};
    for (int i = 0; i < 150; ++i) {
        auto& o = eng::GameObject::Create("Sprite" + std::to_string(i), &board);
        o.transform().SetLocalPosition({float(i % 10), float(i / 10) * 0.6f, 0});
        auto& s = o.AddComponent<eng::SpriteRenderer>();
        s.SetSprite(eng::Sprite::Of(shapes[i % 3], i % 3 == 1 ? 0.2f : 0.25f));
        s.SetColor(eng::Color::RGBA8(uint8_t(40 + i), uint8_t(200 - i), 180));
        s.SetSize({0.9f, 0.9f});
        s.SetSortingOrder(i % 4);
    }

    auto& canvasObject = eng::GameObject::Create("Canvas");
    canvasObject.AddComponent<eng::RectTransform>();
    auto& canvas = canvasObject.AddComponent<eng::Canvas>();
    canvas.SetSortingLayer("UI");
    for (int i = 0; i < 40; ++i) {
        auto& o = eng::GameObject::Create("Image" + std::to_string(i), &canvasObject);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetAnchoredPosition({float(i % 8) * 120 - 420, float(i / 8) * 120 + 500});
        rect.SetSizeDelta({100, 100});
        auto& image = o.AddComponent<eng::Image>();
        image.SetSprite(eng::Sprite::Of(eng::Shape::RoundedRect, 24));
        image.SetColor(eng::Color::RGBA8(250, 200, uint8_t(i * 5)));
    }
    for (int i = 0; i < 10; ++i) {
        auto& o = eng::GameObject::Create("Text" + std::to_string(i), &canvasObject);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetAnchoredPosition({0, float(i) * 80 - 800});
        rect.SetSizeDelta({900, 70});
        auto& text = o.AddComponent<eng::Text>();
        text.SetText("Level " + std::to_string(i + 1) + "  <color=#FFD700FF>1,024</color>");
        text.SetFontSize(48);
    }
}

// `render`: draw every frame (else --no-render); `tweens`: 50 endless tweens keep objects moving.
void SteadyFrame(benchmark::State& state, bool render, bool tweens) {
    eng::log::SetStderr(false);
    eng::Options options;
    options.headless = true;
    options.noRender = !render;
    options.fixedDtMs = 16;
    eng::Engine engine(options);
    if (auto error = engine.Init()) {
        state.SkipWithError(error->c_str());
        return;
    }
    BuildScene();
    if (tweens) {
        eng::GameObject* board = eng::GameObject::Find("Board");
        for (int i = 0; i < 50; ++i) {
            auto& t = board->Children()[size_t(i)]->transform();
            eng::Tweens::DoScale(t, 1.2f, 0.5f + 0.01f * float(i)).SetLoops(-1);
        }
    }
    for (int i = 0; i < 120; ++i) engine.RunFrame();

    t_counting = true;
    uint64_t before = g_allocations.load();
    for (auto _ : state) engine.RunFrame();
    uint64_t allocations = g_allocations.load() - before;
    t_counting = false;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations) / double(state.iterations()), benchmark::Counter::kDefaults);
    engine.Shutdown();
}

void IdleFrameRendered(benchmark::State& state) { SteadyFrame(state, true, false); }
void IdleFrameNoRender(benchmark::State& state) { SteadyFrame(state, false, false); }
void AnimatedFrameRendered(benchmark::State& state) { SteadyFrame(state, true, true); }
BENCHMARK(IdleFrameRendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrameNoRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimatedFrameRendered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

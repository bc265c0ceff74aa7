#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <SDL_opengl.h>
#endif
#include <SDL_ttf.h>

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/render/FontCache.h"
#include "engine/render/PixelCompositor.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderUnit.h"
#include "engine/render/RendererChoice.h"
#include "engine/render/Renderable.h"
#include "engine/render/ScreenTexture.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/StaticLayer.h"
#include "engine/render/StretchBuffer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Immortal.h"

namespace eng {

// One entry of a camera's drawing list: a world drawing or a whole unit (a canvas).
struct Renderer::Item {
    int layer;
    int order;
    float distance;
    uint64_t sequence;
    Renderable* renderable;
    RenderUnit* unit;
};

namespace {
std::vector<Renderable*>& Renderables() { return Immortal<std::vector<Renderable*>>(); }
// Outside the renderer object, so texture holders torn down at the very end can still ask.
uint64_t g_generation = 1;

// Above this share of the screen, drawing a frame in part saves too little to be worth a clip.
constexpr double PartialShare = 0.6;

SDL_Color ToSdl(Color color) {
    auto ch = [](float v) { return Uint8(Clamp01(v) * 255.f + 0.5f); };
    return {ch(color.r), ch(color.g), ch(color.b), ch(color.a)};
}

void Fail(const std::string& what) { log::Error("renderer: " + what + ": " + SDL_GetError()); }

#ifndef __EMSCRIPTEN__
// The GL_RENDERER text of the context an OpenGL renderer has just made current; empty without one.
std::string GlRendererText() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const GLubyte*(GLAPIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}
#endif

// The accelerated renderer SDL gave a window, or the software renderer in its place where that
// draws the same frames for a fraction of the CPU (see SoftwareDrawsCheaper). The browser's WebGL
// is what the page has, whatever draws it.
SDL_Renderer* CheaperOf(SDL_Window* window, SDL_Renderer* accelerated) {
#ifdef __EMSCRIPTEN__
    (void)window;
    return accelerated;
#else
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(accelerated, &info) != 0 || !info.name) return accelerated;
    const std::string driver = info.name;
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string glRenderer = GlRendererText();
    if (!SoftwareDrawsCheaper(driver, glRenderer, hint && *hint)) return accelerated;
    SDL_DestroyRenderer(accelerated);
    if (SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) {
        log::Info("renderer: software instead of " + driver + " on \"" + glRenderer +
                  "\", which draws on the CPU (SDL_RENDER_DRIVER chooses another)");
        return software;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
#endif
}
}  // namespace

Renderer& Renderer::Main() {
    static Renderer renderer;
    return renderer;
}

Renderer::Renderer() = default;

Renderer::~Renderer() { Shutdown(); }

uint64_t Renderer::Generation() { return g_generation; }

void Renderer::Forget(SDL_Texture* texture) { Main()._drawn.Forget(texture); }

void Renderer::Register(Renderable* r) { Renderables().push_back(r); }

void Renderer::Unregister(Renderable* r) {
    auto& all = Renderables();
    all.erase(std::remove(all.begin(), all.end(), r), all.end());
}

bool Renderer::Init(int width, int height, bool headless, const std::string& title, const Int2* position) {
    Shutdown();
    if (width < 1 || height < 1) {
        log::Error("renderer: bad screen size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Fail("TTF_Init");
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    _headless = headless;
    if (headless) {
        _target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_target) {
            Fail("offscreen surface");
            return false;
        }
        _sdl = SDL_CreateSoftwareRenderer(_target);
        if (!_sdl) {
            Fail("software renderer");
            SDL_FreeSurface(_target);
            _target = nullptr;
            return false;
        }
    } else {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                Fail("video");
                return false;
            }
            _videoInited = true;
        }
        _window = SDL_CreateWindow(title.c_str(), position ? position->x : int(SDL_WINDOWPOS_CENTERED),
                                   position ? position->y : int(SDL_WINDOWPOS_CENTERED), width, height,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            Fail("window");
            Shutdown();
            return false;
        }
        // A software renderer draws into the window's surface. SDL would show that surface through
        // an OpenGL texture, uploaded and drawn whole on every present, where the video driver's
        // own surface puts just the rectangles that changed (X11's shared image) or nothing at
        // all (offscreen).
        const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "x11" || driver == "offscreen")
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        _sdl = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (_sdl) _sdl = CheaperOf(_window, _sdl);
        if (!_sdl) _sdl = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (!_sdl) {
            Fail("window renderer");
            Shutdown();
            return false;
        }
        // Typing is switched on only while a text input has the focus.
        SDL_StopTextInput();
    }
    SDL_SetRenderDrawBlendMode(_sdl, SDL_BLENDMODE_BLEND);
    _size = {width, height};
    _fit = {{0, 0}, _size};
    _drawable = _size;
    _pixelsPerPoint = 1;
    Refit();
    Platform::SetScreenSize(_size);
    _shapes = std::make_unique<ShapeCache>(_sdl, ShapeCache::BudgetFor(int64_t(width) * height));
    _textures = std::make_unique<TextureCache>(_sdl);
    _fonts = std::make_unique<FontCache>();
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(_sdl, &info) == 0;
    const bool software = known && (info.flags & SDL_RENDERER_SOFTWARE);
    const bool targets = known && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    if (software && targets) _stretch = std::make_unique<StretchBuffer>(_sdl);
    if (software) _pixels = std::make_unique<PixelCompositor>(_sdl, _target, _window);
    // The offscreen surface and a software renderer's window surface are memory SDL keeps for us:
    // a frame stays there until the next is drawn over it. An accelerated window's back buffer is
    // undefined after a present, so its frames are kept in a texture instead.
    _keepsPixels = _target || software;
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    if (_target)
        format = _target->format->format;
    else if (software)
        format = SDL_GetWindowPixelFormat(_window);
    else if (targets) {
        _screen = std::make_unique<ScreenTexture>(_sdl, SDL_PIXELFORMAT_ARGB8888);
        format = SDL_PIXELFORMAT_ARGB8888;
    }
    if (targets && format != SDL_PIXELFORMAT_UNKNOWN)
        _layer = std::make_unique<StaticLayer>(_sdl, _stretch.get(), format);
    _list.Reset();
    _drawn.Reset();
    _invalid = true;
    _drawnFrames = 0;
    ++g_generation;
    return true;
}

void Renderer::Shutdown() {
    const bool had = _sdl || _window || _target;
    _shapes.reset();
    _textures.reset();
    _fonts.reset();
    _layer.reset();
    _stretch.reset();
    _pixels.reset();
    _screen.reset();
    _keepsPixels = false;
    _unshown.reset();
    _list.Reset();
    _drawn.Reset();
    _invalid = true;
    if (_sdl) SDL_DestroyRenderer(_sdl);
    _sdl = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_target) SDL_FreeSurface(_target);
    _target = nullptr;
    if (_videoInited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _videoInited = false;
    if (had) ++g_generation;
}

void Renderer::Invalidate() {
    _invalid = true;
    if (_layer) _layer->Drop();
}

bool Renderer::Refit() {
    if (!_sdl || !_window) return false;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    if (SDL_GetRendererOutputSize(_sdl, &dw, &dh) != 0 || dw < 1 || dh < 1) return false;
    SDL_GetWindowSize(_window, &ww, &wh);
    _pixelsPerPoint = ww > 0 ? float(dw) / float(ww) : 1.f;
    const ScreenFit fit = FitScreen({dw, dh});
    const bool changed = !(fit == _fit) || !(Int2{dw, dh} == _drawable);
    _fit = fit;
    _drawable = {dw, dh};
    _size = fit.size;
    // SDL resets the viewport to the whole window on every resize, before this runs.
    const SDL_Rect viewport{fit.origin.x, fit.origin.y, fit.size.x, fit.size.y};
    SDL_RenderSetViewport(_sdl, &viewport);
    Platform::SetScreenSize(_size);
    return changed;
}

bool Renderer::RenderFrame() {
    if (!_sdl) return false;
    ++_frame;
    _list.Reset();
    _cameras.clear();
    for (Camera* c : Camera::All())
        if (c->ActiveAndEnabled()) _cameras.push_back(c);
    // Few cameras: an insertion sort keeps equal depths in creation order without allocating.
    for (size_t i = 1; i < _cameras.size(); ++i)
        for (size_t j = i; j > 0 && _cameras[j]->Depth() < _cameras[j - 1]->Depth(); --j)
            std::swap(_cameras[j], _cameras[j - 1]);
    if (_cameras.empty() || _cameras.front()->ClearFlags() != Camera::Clear::SolidColor)
        _list.Clear(SDL_Color{0, 0, 0, 255});
    for (Camera* c : _cameras) DrawCamera(*c);
    DrawOverlays();
    const bool drawn = Draw();
    _shapes->Trim(_frame);
    return drawn;
}

bool Renderer::Draw() {
    const SDL_Point screen{_size.x, _size.y};
    std::optional<DamageRegion> damage;
    if (!_invalid) damage = _list.Damage(_drawn, screen);
    if (damage && damage->Empty()) return false;
    // Whether the target still holds the frame drawn before, for this one to be drawn in part.
    bool kept = _keepsPixels;
    if (_screen) {
        bool fresh = false;
        if (_screen->Bind(screen, fresh)) {
            kept = !fresh;
        } else {
            Fail("a texture for the frame (frames are drawn whole)");
            SDL_SetRenderTarget(_sdl, nullptr);
            _screen.reset();
        }
    }
    const int64_t all = int64_t(_size.x) * _size.y;
    // What stays still comes from the layer, exactly the pixels its commands would draw.
    const size_t layered = _layer ? _layer->Prepare(_list, _drawn, screen) : 0;
    const bool part = damage && kept && double(damage->Area()) < PartialShare * double(all) &&
                      !(_stretch && std::any_of(damage->begin(), damage->end(), [&](const SDL_Rect& r) {
                          return _list.StretchesAcross(r, layered);
                      }));
    const bool bars = _fit.Letterboxed(_drawable);
    const SDL_Color barColor = ToSdl({_barColor.r, _barColor.g, _barColor.b, 1});
    // Each rectangle is drawn from the layer (or the opening clear) up, so a command reaching two
    // of them is drawn in each, clipped, and never over its own pixels.
    auto drawWithin = [&](const SDL_Rect* clip) {
        if (layered > 0) _layer->Draw(clip);
        _list.Execute(_sdl, clip, _stretch.get(), layered, SIZE_MAX, _pixels.get());
    };
    if (part) {
        for (const SDL_Rect& r : *damage) drawWithin(&r);
    } else {
        // Drawn straight into the window, a whole frame paints the bars too (a clear ignores the
        // viewport); one drawn in part leaves them as they are.
        if (bars && !_screen) {
            SDL_SetRenderDrawColor(_sdl, barColor.r, barColor.g, barColor.b, 255);
            SDL_RenderClear(_sdl);
        }
        drawWithin(nullptr);
    }
    if (_screen) _screen->Show(bars ? &barColor : nullptr);
    _lastDrawnPixels = part ? damage->Area() : all;
    if (!part || !_keepsPixels || !_window) {
        _unshown.reset();
    } else if (_unshown) {
        // Frames drawn and not yet presented (a screenshot's) go to the window with this one.
        for (SDL_Rect r : *damage) {
            r.x += _fit.origin.x;
            r.y += _fit.origin.y;
            _unshown->Add(r);
        }
    }
    _lastLayerCommands = layered;
    std::swap(_list, _drawn);
    _invalid = false;
    ++_drawnFrames;
    return true;
}

RenderUnit* Renderer::UnitOf(Renderable& r, uint64_t version) {
    if (r._unitVersion != version) {
        r._unit = RenderUnit::Above(r.gameObject());
        r._unitVersion = version;
    }
    return r._unit;
}

void Renderer::DrawCamera(Camera& camera) {
    const View view = camera.GetView();
    if (camera.ClearFlags() == Camera::Clear::SolidColor) {
        _list.Clear(ToSdl(camera.Background()));
    }
    const float cameraZ = camera.transform().Position().z;
    const uint64_t version = GameObject::StructureVersion();
    _items.clear();
    for (Renderable* r : Renderables()) {
        if (!r->ActiveAndEnabled()) continue;
        if (RenderUnit* unit = UnitOf(*r, version)) {
            if (unit->DrawingCamera() != &camera) continue;
        } else if (!(camera.CullingMask() & (1u << r->gameObject().Layer()))) {
            continue;
        }
        _items.push_back(Item{r->SortingLayerIndex(), r->SortingOrder(), r->transform().Position().z - cameraZ,
                              r->Sequence(), r, nullptr});
    }
    for (RenderUnit* c : RenderUnit::All())
        if (c->DrawnAsUnit() && c->DrawingCamera() == &camera)
            _items.push_back(Item{c->SortingLayerIndex(), c->SortingOrder(), c->PlaneZ() - cameraZ, c->Sequence(),
                                  nullptr, c});
    SortAndDraw(view);
}

void Renderer::DrawOverlays() {
    _items.clear();
    View view;
    bool any = false;
    for (RenderUnit* c : RenderUnit::All())
        if (c->DrawnAsUnit() && !c->DrawingCamera()) {
            _items.push_back(Item{c->SortingLayerIndex(), c->SortingOrder(), 0, c->Sequence(), nullptr, c});
            view = c->GetView();
            any = true;
        }
    if (!any) return;
    const uint64_t version = GameObject::StructureVersion();
    for (Renderable* r : Renderables())
        if (RenderUnit* unit = r->ActiveAndEnabled() ? UnitOf(*r, version) : nullptr; unit && !unit->DrawingCamera())
            _items.push_back(Item{r->SortingLayerIndex(), r->SortingOrder(), 0, r->Sequence(), r, nullptr});
    SortAndDraw(view);
}

void Renderer::SortAndDraw(const View& view) {
    std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
    DrawContext context(*this, view);
    for (const Item& item : _items) {
        if (item.renderable)
            item.renderable->Render(context);
        else
            item.unit->Draw(context);
    }
}

void Renderer::Present() {
    if (!_sdl || !_window) return;
    // Frames drawn in part into the window's own surface: only their rectangles go to the screen.
    const std::optional<DamageRegion> unshown = _unshown;
    _unshown.emplace();
    if (unshown && !unshown->Empty()) {
        SDL_RenderFlush(_sdl);
        if (SDL_UpdateWindowSurfaceRects(_window, unshown->begin(), int(unshown->Size())) == 0) return;
    }
    SDL_RenderPresent(_sdl);
}

bool Renderer::SavePng(const std::filesystem::path& file) {
    if (!_sdl) {
        log::Error("screenshot " + file.string() + ": no renderer");
        return false;
    }
    // A window's back buffer holds no frame once presented: one drawn straight into it is drawn again.
    if (!_keepsPixels && !_screen) _invalid = true;
    RenderFrame();
    SDL_RenderFlush(_sdl);
    SDL_Surface* shot = _target;
    if (!shot) {
        shot = SDL_CreateRGBSurfaceWithFormat(0, _size.x, _size.y, 32, SDL_PIXELFORMAT_RGBA32);
        const bool read = shot && (_screen ? _screen->Read(shot->pixels, shot->pitch)
                                           : SDL_RenderReadPixels(_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                                                  shot->pitch) == 0);
        if (!read) {
            Fail("reading the frame");
            if (shot) SDL_FreeSurface(shot);
            return false;
        }
    }
    const auto failed = WritePngFile(shot, file);
    const bool ok = !failed;
    if (failed) log::Error("screenshot " + file.string() + ": " + *failed);
    if (shot != _target) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace eng

#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ScreenFit.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

// ---------------------------------------------------------------------------------------------
// Drawing from a component (particle systems and any other world drawing):
//
//   #include "engine/render/Renderable.h"     // base class: sorting layer / order, Render()
//   #include "engine/render/DrawContext.h"    // the calls available inside Render()
//
//   class ParticleSystem : public Renderable {
//       void Render(DrawContext& dc) override {
//           for (auto& p : _particles)   // world centre, world size, degrees about Z, colour
//               dc.DrawSprite(_sprite, p.position, {p.size, p.size}, p.rotation, p.color);
//       }
//   };
//
// A Renderable registers itself on construction; each frame every camera that sees its object's
// layer calls Render() while the component is active and enabled (under a UI canvas, only the
// canvas's camera does). DrawSprite with a Sprite of a built-in shape (Shape::Glow suits soft
// particles, Shape::Disc hard ones) or a texture key; shapes are rasterised per pixel size and
// cached, so many small particles of similar size share one texture. Nothing is drawn when no
// renderer is initialised, so components work unchanged in tests without one.
// ---------------------------------------------------------------------------------------------

namespace eng {

class ShapeCache;
class TextureCache;
class FontCache;
class Camera;
class RenderUnit;
class Renderable;
class StretchBuffer;
class PixelCompositor;
class StaticLayer;
class ScreenTexture;

// The one drawing target: an SDL window with an accelerated renderer, or, headless, a software
// renderer on an offscreen RGBA surface (no vsync there) whose frames can be saved as PNG.
class Renderer {
public:
    static Renderer& Main();
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Opens the target and sets Platform::ScreenSize. Headless, the screen is an offscreen surface
    // of exactly width x height pixels. A window opens at width x height points (at `position`, or
    // centred), resizable and at the display's full pixel density; the game's screen is the part of
    // it that FitScreen gives, the rest bars. False (with an error line) when SDL cannot give one.
    // Init again after Shutdown is fine.
    bool Init(int width, int height, bool headless, const std::string& title = "Linkfall",
              const Int2* position = nullptr);
    // Fits the game's screen to the window's drawable size again (after a resize, or a move to a
    // display of another density). True when the screen's size or place changed.
    bool Refit();
    // Where the screen sits in the window, in drawable pixels, and how many of those a window point
    // (the unit of mouse positions) holds.
    const ScreenFit& Fit() const { return _fit; }
    float PixelsPerPoint() const { return _pixelsPerPoint; }
    // The colour of the bars beside or above and below a screen that does not fill the window.
    void SetBarColor(Color color) { _barColor = color; }
    // Frees every texture and font and closes the target.
    void Shutdown();
    bool Ready() const { return _sdl != nullptr; }
    bool Headless() const { return _headless; }
    Int2 ScreenSize() const { return _size; }
    SDL_Window* Window() const { return _window; }  // null headless

    // Draws every camera in depth order, then the screen-overlay canvases. Only what changed since
    // the frame drawn before is drawn again; when nothing did, nothing is, and the result is false
    // (there is no new frame to present). Does nothing before Init.
    bool RenderFrame();
    // Shows the frame in the window (headless: nothing to do).
    void Present();
    // The next frame is drawn in full, without any cached layer, and presented: the window's
    // pixels were lost or resized.
    void Invalidate();
    // Frames drawn (in full or in part) since Init; frames not drawn because nothing changed do
    // not count.
    uint64_t DrawnFrames() const { return _drawnFrames; }
    // Pixels drawn again by the last frame drawn (all of them for a full frame).
    int64_t LastDrawnPixels() const { return _lastDrawnPixels; }
    // How many opening commands of the last frame drawn came from the cached layer of what stays
    // still (0 when it was drawn whole).
    size_t LastLayerCommands() const { return _lastLayerCommands; }
    // Called by whoever destroys a texture, before it does: the frame shown stops referring to it.
    static void Forget(SDL_Texture* texture);
    // Draws the current state and writes it as a PNG; false (with an error line) on failure.
    bool SavePng(const std::filesystem::path& file);

    // Internal to the render and UI modules.
    SDL_Renderer* Sdl() const { return _sdl; }
    ShapeCache& Shapes() { return *_shapes; }
    TextureCache& Textures() { return *_textures; }
    FontCache& Fonts() { return *_fonts; }
    DrawList& List() { return _list; }
    // The commands of the frame drawn last.
    const DrawList& Drawn() const { return _drawn; }
    // Changes with every Init and Shutdown, so holders of textures can tell theirs have gone.
    static uint64_t Generation();
    uint64_t FrameCount() const { return _frame; }
    static void Register(Renderable* r);
    static void Unregister(Renderable* r);

private:
    struct Item;
    bool Draw();
    void DrawCamera(Camera& camera);
    void DrawOverlays();
    void SortAndDraw(const struct View& view);
    static RenderUnit* UnitOf(Renderable& r, uint64_t version);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdl = nullptr;
    SDL_Surface* _target = nullptr;  // headless only
    bool _headless = false;
    bool _videoInited = false;
    Int2 _size{540, 960};
    ScreenFit _fit{{0, 0}, {540, 960}};
    Int2 _drawable{540, 960};
    float _pixelsPerPoint = 1;
    Color _barColor{0, 0, 0, 1};
    uint64_t _frame = 0;
    std::unique_ptr<ShapeCache> _shapes;
    std::unique_ptr<TextureCache> _textures;
    std::unique_ptr<FontCache> _fonts;
    std::unique_ptr<StretchBuffer> _stretch;  // the software renderer's only
    std::unique_ptr<PixelCompositor> _pixels;  // likewise
    std::unique_ptr<StaticLayer> _layer;      // where the renderer draws into textures
    std::unique_ptr<ScreenTexture> _screen;   // an accelerated window's frame, kept between presents
    bool _keepsPixels = false;                // the target itself keeps the frame drawn last
    // What a software window's next present must show: the rectangles drawn since the last one,
    // or, when nullopt, the whole window.
    std::optional<DamageRegion> _unshown;
    std::vector<Camera*> _cameras;   // reused every frame
    std::vector<Item> _items;        // reused every frame
    DrawList _list;                  // this frame's drawing, being recorded
    DrawList _drawn;                 // the drawing the target shows
    bool _invalid = true;
    uint64_t _drawnFrames = 0;
    int64_t _lastDrawnPixels = 0;
    size_t _lastLayerCommands = 0;
};

}  // namespace eng

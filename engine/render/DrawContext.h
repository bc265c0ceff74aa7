#pragma once
#include "engine/core/Math.h"
#include "engine/render/ShapeCache.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Affine.h"


namespace eng {

class Renderer;

// How world (or canvas) positions land on the screen while one camera draws: pixels have their
// origin at the top left and grow downwards. Screen-overlay canvases use a view whose world
// units are pixels with y upwards.
struct View {
    Vec2 center{};          // world point at the middle of the screen
    float pixelsPerUnit = 1;
    Int2 screen{540, 960};

    Vec2 ToPixel(Vec3 world) const {
        return {(world.x - center.x) * pixelsPerUnit + screen.x * 0.5f,
                screen.y * 0.5f - (world.y - center.y) * pixelsPerUnit};
    }
    Vec3 ToWorld(Vec2 pixel, float z) const {
        return {(pixel.x - screen.x * 0.5f) / pixelsPerUnit + center.x,
                (screen.y * 0.5f - pixel.y) / pixelsPerUnit + center.y, z};
    }
};

// The drawing calls a renderer component makes from Render(), valid during that call only.
class DrawContext {
public:
    DrawContext(Renderer& renderer, const View& view) : _renderer(renderer), _view(view) {}

    const View& GetView() const { return _view; }

    // Draws `sprite` over a `size` rectangle of the object's local space whose `pivot` (0..1 per
    // axis; (0.5, 0.5) is the centre) sits at the local origin, mapped by `localToWorld`. Rotation,
    // scale and a turn about X or Y (which squashes the drawing) all come from the matrix.
    void DrawSprite(const Sprite& sprite, const Affine& localToWorld, Vec2 size, Color color,
                    Vec2 pivot = {0.5f, 0.5f}, bool greyscale = false);
    // A quad given directly in world space: centre, size and a turn about Z in degrees
    // (counter-clockwise as the camera sees it). Particles use this.
    void DrawSprite(const Sprite& sprite, Vec3 center, Vec2 size, float angleDegrees, Color color);

    // A texture (all of it, or its top-left `source` width x height) over the local rectangle
    // [min, min + size], mapped by `localToWorld`.
    void DrawTexture(SDL_Texture* texture, const Affine& localToWorld, Vec2 min, Vec2 size, Color color,
                     SDL_Point source = {0, 0});

private:
    struct Quad {
        Vec2 center;      // pixels
        float width = 0;  // pixels along the local x axis
        float height = 0;
        float angle = 0;  // degrees clockwise on screen
        bool mirrored = false;
    };
    bool Project(const Affine& m, Vec2 min, Vec2 size, Quad& quad) const;
    // `source`: the part of the texture drawn, as in DrawList::Copy.
    void Blit(SDL_Texture* texture, SDL_Point source, const Quad& quad, Color color);
    void Copy(SDL_Texture* texture, SDL_Point source, const Quad& quad, SDL_Color color);
    void DrawShape(Shape shape, const Quad& quad, float paramPixels, Color color);
    static ShapeCache::Drawing Fit(Shape shape, const Quad& q, float paramPixels, float width, float height);
    static Quad Placed(const Quad& q, const ShapeCache::Drawing& d, const ShapeCache::Raster& r);
    // A long straight bar drawn from the parts of a short one of its height: its two ends, and its
    // straight middle stretched between them (a fill bar would otherwise be a raster, and a
    // texture, for every width it passes through). False where the drawing is no such bar:
    //  - one whose size changes (on its way), from the short bar of its size bucket;
    //  - one that stays, from a short bar with its ends placed as its own are: the same pixels as
    //    the bar drawn whole at (x, y), once the short bar stays too.
    bool DrawStretchedBar(const Quad& q, const ShapeCache::Drawing& bucket, SDL_Color color);
    bool DrawStillBar(const ShapeCache::Drawing& whole, float x, float y, SDL_Color color);
    // The short bar `r` cut at `end` over [x0, x1).
    void DrawBarParts(const ShapeCache::Raster& r, int end, float x0, float x1, float y, float h, SDL_Color tint);

    Renderer& _renderer;
    View _view;
};

}  // namespace eng

#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace eng::ShapeRaster {

// Transparent border kept around a rasterised shape, so that edges stay soft when the texture is
// scaled or turned.
constexpr int Padding = 2;

// Size of the raster of a width x height shape turned by `degrees` (clockwise on screen): its
// bounding box plus Padding on each side.
Int2 RasterSize(float width, float height, int degrees);

// Coverage (0..255) of `shape` filling a width x height pixel box (fractions allowed) turned by `degrees`, centred in
// `alpha`, a RasterSize() buffer written row by row. Rasterising the turn itself keeps turned
// edges as smooth as straight ones. `paramPixels` is the ring's thickness or the rounded
// rectangle's corner radius, in pixels.
// With `shift` (each part in [0, 1)), the buffer is a pixel larger each way and the shape's
// centre sits that far right and down of the plain raster's: a raster placed to a fraction of a
// pixel, which is then copied on whole pixels.
void Rasterize(Shape shape, float width, float height, float paramPixels, int degrees, uint8_t* alpha,
               const Vec2* shift = nullptr);

// Pixel sizes used for cache keys: exact up to 64, then rounded to steps of about 3 %, at most 2048.
int Bucket(float pixels);
// The size of a drawing rasterised as it is, to an eighth of a pixel, at most 2048.
float Exact(float pixels);

}  // namespace eng::ShapeRaster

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
Int2 RasterSize(int width, int height, int degrees);

// Coverage (0..255) of `shape` filling a width x height pixel box turned by `degrees`, centred in
// `alpha`, a RasterSize() buffer written row by row. Rasterising the turn itself keeps turned
// edges as smooth as straight ones. `paramPixels` is the ring's thickness or the rounded
// rectangle's corner radius, in pixels.
void Rasterize(Shape shape, int width, int height, float paramPixels, int degrees, uint8_t* alpha);

// Pixel sizes used for cache keys: exact up to 64, then rounded to steps of about 3 %, at most 2048.
int Bucket(float pixels);

}  // namespace eng::ShapeRaster

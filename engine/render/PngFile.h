#pragma once
#include <filesystem>
#include <optional>
#include <string>

struct SDL_Surface;

namespace eng {

// Encodes `surface` as PNG in memory, then writes it with every write checked (WriteFileSafely):
// SDL_image's own file writer reports success even when the disk refused every byte. Returns the
// error text.
std::optional<std::string> WritePngFile(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace eng

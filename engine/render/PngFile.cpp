/*
 * Encodes a surface through an SDL_RWops whose callbacks append to a local string, then hands the
 * bytes to WriteFileSafely only if encoding succeeded, so a failed encode never reaches the file.
 */
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Files.h"

namespace eng {

namespace {

size_t Append(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
}

Sint64 Size(SDL_RWops* rw) { return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }

// The encoder only ever asks where it is.
Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    Sint64 end = Size(rw);
    Sint64 to = whence == RW_SEEK_SET ? offset : end + offset;
    // The stream only appends, so its position is its end: with 8 bytes held, offset 0 from
    // RW_SEEK_CUR gives 8, and RW_SEEK_SET to 0 gives -1.
    return to == end ? end : -1;
}

int Close(SDL_RWops*) { return 0; }

}  // namespace

std::optional<std::string> WritePngFile(SDL_Surface* surface, const std::filesystem::path& file) {
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return std::string("out of memory");
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->write = Append;
    rw->size = Size;
    rw->seek = Seek;
    rw->close = Close;
    // The 0 leaves rw open, to be freed below whether or not encoding succeeded.
    const bool encoded = IMG_SavePNG_RW(surface, rw, 0) == 0;
    SDL_FreeRW(rw);
    if (!encoded) return std::string(IMG_GetError());
    if (auto failed = WriteFileSafely(file, png)) return failed->message;
    return std::nullopt;
}

}  // namespace eng

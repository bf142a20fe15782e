/*
 * Encodes a picture as PNG into a string, then writes that string to disk with plain system calls.
 * WritePng opens a MemorySink over its own local string, lets SDL_image write through it, and
 * passes the bytes to WriteFile only once encoding has succeeded, so a failed encode never touches
 * an existing file.
 */
#include "engine/render/PngFile.h"

#include "engine/core/Log.h"
#include "engine/storage/WriteAll.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

// An SDL stream that appends everything written to it to a string.
struct MemorySink {
    static SDL_RWops* Open(std::string& bytes) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &bytes;
        rw->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(Bytes(self).size()); };
        rw->seek = [](SDL_RWops* self, Sint64, int whence) -> Sint64 {
            // libpng only ever asks where the end is.
            return whence == RW_SEEK_END || whence == RW_SEEK_CUR ? static_cast<Sint64>(Bytes(self).size()) : -1;
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
            Bytes(self).append(static_cast<const char*>(data), size * count);
            return count;
        };
        // Frees the stream alone; the string behind data1 belongs to whoever called Open and has
        // to outlive the stream.
        rw->close = [](SDL_RWops* self) -> int {
            SDL_FreeRW(self);
            return 0;
        };
        return rw;
    }
    static std::string& Bytes(SDL_RWops* rw) { return *static_cast<std::string*>(rw->hidden.unknown.data1); }
};

Status WriteFile(const std::string& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot write " + Log::Quote(file) + ": " + std::strerror(errno));
    if (WriteAll(fd, bytes) < bytes.size()) {
        // Kept before closing, because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        return Fail("cannot write " + Log::Quote(file) + ": " + std::strerror(e));
    }
    // Some file systems report a failed write only on close, so its result counts as well.
    if (::close(fd) != 0) return Fail("cannot write " + Log::Quote(file) + ": " + std::strerror(errno));
    return {};
}

} // namespace

Status WritePng(SDL_Surface* surface, const std::string& file) {
    std::string bytes;
    SDL_RWops* sink = MemorySink::Open(bytes);
    if (!sink) return Fail(std::string("cannot encode a screenshot: ") + SDL_GetError());
    // The 1 makes SDL_image close the sink, which frees it through the close callback above; it
    // must not be touched afterwards.
    if (IMG_SavePNG_RW(surface, sink, 1) != 0) return Fail(std::string("cannot encode a screenshot: ") + IMG_GetError());
    if (bytes.empty()) return Fail("cannot encode a screenshot: the encoder wrote nothing");
    return WriteFile(file, bytes);
}

} // namespace engine

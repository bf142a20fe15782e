/*
 * Turns PNG and JPEG data into pixels by two routes. Bytes in memory are first measured by
 * ReadImageHeader, which picks a parser by the leading signature, and DecodeImage passes them to
 * SDL_image only if that size fits the caller's limits, then copies out packed RGBA rows. Art
 * files go through DecodeArtFile, which has the loaders started first and leaves the pixels in an
 * SDL surface owned by a move-only DecodedArt. Failures come back as text in the result's Error.
 */
#include "engine/render/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Big-endian read; the caller guarantees four bytes. The top bytes are widened to unsigned first,
// since a promoted int of 0x80 or more shifted by 24 would reach the sign bit.
std::uint32_t Be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

ImageHeader PngHeader(std::string_view bytes) {
    ImageHeader h;
    h.Format = ImageFormat::Png;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // signature (8), chunk length (4), "IHDR" (4), width (4), height (4)
    if (bytes.size() < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        h.Error = "a PNG without its header chunk";
        return h;
    }
    const std::uint32_t w = Be32(p + 16), ht = Be32(p + 20);
    // Keeps both sizes within 1 to 2^31 - 1, so the casts to int below cannot change them.
    if (w == 0 || ht == 0 || w > 0x7fffffffu || ht > 0x7fffffffu) {
        h.Error = "a PNG of impossible size";
        return h;
    }
    h.Width = static_cast<int>(w);
    h.Height = static_cast<int>(ht);
    return h;
}

// Hops from marker to marker until the first frame header. Every early break lands on the one
// error at the end.
ImageHeader JpegHeader(std::string_view bytes) {
    ImageHeader h;
    h.Format = ImageFormat::Jpeg;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 2; // after SOI
    // Four bytes are the marker pair plus the two length bytes read further down.
    while (at + 4 <= bytes.size()) {
        if (p[at] != 0xFF) break;
        const unsigned char marker = p[at + 1];
        if (marker == 0xFF) { // fill byte
            // Advances one byte only, because the second 0xFF may itself begin the marker: FF FF
            // C0 is read as FF C0.
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so the next two bytes must not be taken
        // as one.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break; // end of image or scan before any frame
        const int length = Be16(p + at + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) break;
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker (2), length (2), precision (1), height (2) and width (2) make nine bytes,
            // height before width.
            if (at + 9 > bytes.size()) break;
            h.Height = Be16(p + at + 5);
            h.Width = Be16(p + at + 7);
            if (h.Width == 0 || h.Height == 0) h.Error = "a JPEG of impossible size";
            return h;
        }
        // A length of 16 moves 18 bytes on. One that points past the end just stops the loop.
        at += 2 + static_cast<std::size_t>(length);
    }
    h.Error = "a JPEG without a frame header";
    return h;
}

} // namespace

ImageHeader ReadImageHeader(std::string_view bytes) {
    static constexpr unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return PngHeader(bytes);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return JpegHeader(bytes);
    ImageHeader h;
    h.Error = "neither a PNG nor a JPEG";
    return h;
}

DecodedImage DecodeImage(std::string_view bytes, int maxWidth, int maxHeight) {
    DecodedImage out;
    const ImageHeader header = ReadImageHeader(bytes);
    if (!header) {
        out.Error = header.Error;
        return out;
    }
    if (header.Width > maxWidth || header.Height > maxHeight) {
        out.Error = "an image of " + std::to_string(header.Width) + " x " + std::to_string(header.Height) +
                    " (at most " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight) + " are decoded)";
        return out;
    }
    // The stream reads the caller's bytes in place, so they must stay valid until the load
    // returns.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) {
        out.Error = SDL_GetError();
        return out;
    }
    // The 1 makes SDL_image close the source, on failure too, so no path here frees it.
    SDL_Surface* surface = IMG_Load_RW(source, 1);
    if (!surface) {
        out.Error = std::string("cannot decode the image: ") + IMG_GetError();
        return out;
    }
    // The decoder must agree with the header it was let through on.
    if (surface->w > maxWidth || surface->h > maxHeight) {
        SDL_FreeSurface(surface);
        out.Error = "the image decodes larger than its header says";
        return out;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R,G,B,A
    // Freed before the conversion is checked, so the failure path has nothing left to release.
    SDL_FreeSurface(surface);
    if (!rgba) {
        out.Error = SDL_GetError();
        return out;
    }
    out.Width = rgba->w;
    out.Height = rgba->h;
    // Widening the first factor makes the whole product size_t arithmetic instead of int.
    out.Rgba.resize(static_cast<std::size_t>(out.Width) * out.Height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may exceed Width * 4, while Rgba has no padding.
    for (int y = 0; y < out.Height; ++y)
        std::memcpy(out.Rgba.data() + static_cast<std::size_t>(y) * out.Width * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.Width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

// Nulling the source's pointer leaves exactly one owner, so its destructor frees nothing.
DecodedArt::DecodedArt(DecodedArt&& other) noexcept
    : Pixels(std::exchange(other.Pixels, nullptr)), HasAlpha(other.HasAlpha), Opaque(other.Opaque),
      Error(std::move(other.Error)) {}

DecodedArt& DecodedArt::operator=(DecodedArt&& other) noexcept {
    // Without this test a self-move would free the surface and then keep the dangling pointer.
    if (this != &other) {
        if (Pixels) SDL_FreeSurface(Pixels);
        Pixels = std::exchange(other.Pixels, nullptr);
        HasAlpha = other.HasAlpha;
        Opaque = other.Opaque;
        Error = std::move(other.Error);
    }
    return *this;
}

DecodedArt::~DecodedArt() {
    if (Pixels) SDL_FreeSurface(Pixels);
}

void StartArtDecoding() {
    static std::once_flag started;
    std::call_once(started, [] {
        // IMG_Load starts a missing loader itself; started here, no two threads race to.
        if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) SDL_ClearError();
    });
}

DecodedArt DecodeArtFileOnWorker(const std::string& file) {
    DecodedArt out = DecodeArtFile(file);
    // Runs last: by now any error text has been copied into out.Error, so clearing SDL's
    // per-thread state loses nothing.
    SDL_TLSCleanup();
    return out;
}

DecodedArt DecodeArtFile(const std::string& file) {
    DecodedArt out;
    StartArtDecoding();
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        out.Error = std::string("cannot read image ") + file + ": " + IMG_GetError();
        return out;
    }
    // Images without alpha stay without it, as SDL would make their textures.
    out.HasAlpha = surface->format->Amask != 0 || SDL_HasColorKey(surface) || surface->format->palette;
    const Uint32 format = out.HasAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    SDL_Surface* pixels = surface->format->format == format ? surface : SDL_ConvertSurfaceFormat(surface, format, 0);
    // A surface already in the wanted format is kept as it is. Otherwise the source goes,
    // including when conversion failed and pixels is null.
    if (pixels != surface) SDL_FreeSurface(surface);
    if (!pixels) {
        out.Error = std::string("cannot convert image ") + file + ": " + SDL_GetError();
        return out;
    }
    if (out.HasAlpha) {
        // Opaque images (stage backgrounds) are copied, not blended: much cheaper in software.
        for (int y = 0; y < pixels->h && out.Opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
            for (int x = 0; x < pixels->w; ++x)
                if ((row[x] >> 24) != 0xff) {
                    // Also ends the outer loop through its condition, so one see-through pixel
                    // stops the scan.
                    out.Opaque = false;
                    break;
                }
        }
    }
    // Ownership passes to out, whose destructor frees the surface.
    out.Pixels = pixels;
    return out;
}

} // namespace engine

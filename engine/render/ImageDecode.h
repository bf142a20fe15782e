#pragma once
// Images that arrive as bytes at run time (house ads from the studio's server): the size from
// the file's header alone, so an oversized picture is refused before a byte of it is decoded,
// and a decode into RGBA rows for a pixel texture. Also the game's own art files decoded into
// pixels a texture takes as they are, on whichever thread reads them ahead.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageHeader {
    ImageFormat Format = ImageFormat::Unknown;
    int Width = 0, Height = 0;
    std::string Error; // empty when the header was read
    explicit operator bool() const { return Error.empty(); }
};

// Reads the width and height from a PNG's IHDR chunk or a JPEG's frame header.
[[nodiscard]] ImageHeader ReadImageHeader(std::string_view bytes);

struct DecodedImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba; // Width * 4 bytes a row, top row first
    std::string Error;              // empty on success
    explicit operator bool() const { return Error.empty(); }
};

// Decodes a PNG or JPEG whose header says at most maxWidth x maxHeight; anything larger, or
// a header that cannot be read, is refused without decoding.
[[nodiscard]] DecodedImage DecodeImage(std::string_view bytes, int maxWidth, int maxHeight);

// An art file decoded into the pixels a texture keeps: 32-bit ARGB, or 32-bit RGB when the
// file has no transparency at all (as SDL makes such textures), with whether every pixel is
// opaque. Owns its surface.
struct DecodedArt {
    SDL_Surface* Pixels = nullptr;
    bool HasAlpha = false; // the file has an alpha channel, a colour key or a palette
    bool Opaque = true;    // no pixel is see-through (copied without blending)
    std::string Error;     // empty on success

    DecodedArt() = default;
    DecodedArt(DecodedArt&& other) noexcept;
    DecodedArt& operator=(DecodedArt&& other) noexcept;
    DecodedArt(const DecodedArt&) = delete;
    DecodedArt& operator=(const DecodedArt&) = delete;
    ~DecodedArt();
    explicit operator bool() const { return Pixels != nullptr; }
};

// Reads and decodes a PNG or JPEG art file. Safe on any thread once the image loaders are
// started (StartArtDecoding).
[[nodiscard]] DecodedArt DecodeArtFile(const std::string& file);
// The same on a thread of its own that ends with it: SDL keeps per-thread state (the error
// text of a file that would not read) that only SDL's own threads free, so it is freed here.
[[nodiscard]] DecodedArt DecodeArtFileOnWorker(const std::string& file);
// Starts SDL_image's PNG and JPEG loaders, once (decoding on two threads at once must not
// start them twice).
void StartArtDecoding();

} // namespace engine

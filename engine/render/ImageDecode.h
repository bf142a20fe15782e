#pragma once
// Images that arrive as bytes at run time (house ads from the studio's server): the size from
// the file's header alone, so an oversized picture is refused before a byte of it is decoded,
// and a decode into RGBA rows for a pixel texture.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

} // namespace engine

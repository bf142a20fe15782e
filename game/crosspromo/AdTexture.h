#pragma once
// A house ad's picture: a cached image file decoded into a renderer texture that lives as
// long as the views showing it. In a run without drawing the file is still decoded (so a
// broken file is found the same way) but no texture is made.
#include <memory>
#include <string>

namespace Halcyra::TamselAds {

class AdTexture {
public:
    ~AdTexture();
    AdTexture(const AdTexture&) = delete;
    AdTexture& operator=(const AdTexture&) = delete;

    // Reads and decodes the file; null with the reason when it cannot be read, its header
    // is not a PNG's or JPEG's, it is over MaxImageSide on either side, or it fails to decode.
    static std::shared_ptr<AdTexture> Load(const std::string& path, std::string* error);

    int TextureId() const { return Texture; } // 0 without a renderer
    int Width() const { return W; }
    int Height() const { return H; }

private:
    AdTexture() = default;
    int Texture = 0;
    int W = 0, H = 0;
};

} // namespace Halcyra::TamselAds

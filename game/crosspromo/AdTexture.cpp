/*
 * Loads an ad picture from disk, decodes it and, when there is a renderer, uploads it as a texture
 * that the last shared owner releases.
 */
#include "game/crosspromo/AdTexture.h"

#include "engine/core/Context.h"
#include "engine/render/ImageDecode.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/FileSystem.h"
#include "game/crosspromo/CrossPromoRules.h"

namespace Halcyra::TamselAds {

AdTexture::~AdTexture() {
    // The context is checked before the renderer is asked for, since a view may outlive the engine
    // at shutdown.
    if (!Texture || !engine::Context::Exists()) return;
    if (auto* renderer = engine::RenderSystem::Get()) renderer->DestroyTexture(Texture);
}

std::shared_ptr<AdTexture> AdTexture::Load(const std::string& path, std::string* error) {
    auto bytes = engine::FileSystem::ReadRegularFile(path, MaxImageBytes);
    if (!bytes) {
        if (error) *error = bytes.Error().empty() ? "no such file" : bytes.Error();
        return nullptr;
    }
    auto image = engine::DecodeImage(*bytes, MaxImageSide, MaxImageSide);
    if (!image) {
        if (error) *error = image.Error;
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AdTexture> texture(new AdTexture);
    texture->W = image.Width;
    texture->H = image.Height;
    if (auto* renderer = engine::RenderSystem::Get()) {
        texture->Texture = renderer->CreatePixelTexture(image.Width, image.Height);
        // The row length is in bytes at four per pixel: 320 pixels give 1280.
        if (texture->Texture && !renderer->UpdatePixels(texture->Texture, image.Rgba.data(), image.Width * 4)) {
            renderer->DestroyTexture(texture->Texture);
            // Zeroing the id keeps the destructor from destroying the texture twice; the caller
            // still gets an object with its size.
            texture->Texture = 0;
        }
    }
    return texture;
}

} // namespace Halcyra::TamselAds

/*
 * Owns the textures and hands out ids that are indexes into Slots. Since Add reuses the id
 * released last, an id kept past its release may name another texture.
 */
#include "engine/render/SdlTextureTable.h"

namespace engine {

SdlTextureTable::~SdlTextureTable() {
    for (auto& slot : Slots)
        if (slot.Texture) SDL_DestroyTexture(slot.Texture);
}

TextureId SdlTextureTable::Add(SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++Added;
    TextureId id;
    if (!FreeSlots.empty()) {
        id = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        id = TextureId(Slots.size());
        Slots.emplace_back();
    }
    // Replacing the whole slot resets Readable and Opaque, so callers set them after Add.
    Slots[std::size_t(id)] = {texture, w, h};
    return id;
}

void SdlTextureTable::Release(TextureId id) {
    // Get gives null for an emptied slot, so releasing twice can't queue an id twice.
    SDL_Texture* t = Get(id);
    if (!t) return;
    SDL_DestroyTexture(t);
    Slots[std::size_t(id)] = {};
    FreeSlots.push_back(id);
}

SDL_Surface* SdlTextureTable::ReadPixels(TextureId id) const {
    SDL_Texture* t = Get(id);
    if (!t || !Slots[std::size_t(id)].Readable) return nullptr;
    Uint32 format = 0;
    int w = 0, h = 0;
    SDL_QueryTexture(t, &format, nullptr, &w, &h);
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer hands out the texture's own surface and keeps nothing locked.
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return nullptr;
    SDL_UnlockTexture(t);
    // The surface only borrows the pixels: free it before the texture is released.
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
}

} // namespace engine

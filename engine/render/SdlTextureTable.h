#pragma once
// The SDL backend's textures by id (0 is "none"): images, text, resized copies, run-time
// pixels. Ids of destroyed textures are reused.
#include "engine/render/RenderBackend.h"

#include <SDL.h>

#include <vector>

namespace engine {

class SdlTextureTable {
public:
    struct Slot {
        SDL_Texture* Texture = nullptr;
        int W = 0, H = 0;
        // Images whose pixels can be read back for resized copies (software rendering only:
        // a streaming texture is a plain surface there, so no second copy is kept).
        bool Readable = false;
        bool Opaque = false; // no transparent pixel: copied without blending
    };

    SdlTextureTable() = default;
    ~SdlTextureTable(); // destroys every texture still held
    SdlTextureTable(const SdlTextureTable&) = delete;
    SdlTextureTable& operator=(const SdlTextureTable&) = delete;

    // Takes the texture over (blended by default) and gives it an id.
    TextureId Add(SDL_Texture* texture);
    // Destroys the texture and frees its id.
    void Release(TextureId id);
    SDL_Texture* Get(TextureId id) const {
        return id > 0 && id < TextureId(Slots.size()) ? Slots[std::size_t(id)].Texture : nullptr;
    }
    // The slot of a live id (check with Get first).
    Slot& operator[](TextureId id) { return Slots[std::size_t(id)]; }
    const Slot& operator[](TextureId id) const { return Slots[std::size_t(id)]; }
    // The pixels of a readable image as a surface over the texture's own memory (free it
    // with SDL_FreeSurface; the pixels stay the texture's); null when unreadable.
    SDL_Surface* ReadPixels(TextureId id) const;
    // Textures added so far (benchmarks).
    int Made() const { return Added; }

private:
    std::vector<Slot> Slots{Slot{}}; // slot 0 is "none"
    std::vector<TextureId> FreeSlots;
    int Added = 0;
};

} // namespace engine

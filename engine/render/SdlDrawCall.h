#pragma once
// One SDL call of a frame, as the SDL backend issues it: kept to compare frames (the
// steady-bottom layer, LayerCompositor.h) and to issue again (DrawCallRecorder.h).
#include <SDL.h>

#include <vector>

namespace engine {

struct SdlDrawCall {
    // Target: draw into Texture from now on (null: the frame).
    enum class Kind { Clear, Copy, Fill, Geometry, Clip, Target } Type = Kind::Copy;
    SDL_Texture* Texture = nullptr;
    bool HasSource = false;
    SDL_Rect Source{};
    SDL_FRect Dest{};
    double Angle = 0;
    SDL_FPoint Centre{};
    SDL_RendererFlip Flip = SDL_FLIP_NONE;
    SDL_Color Tint{255, 255, 255, 255};
    SDL_BlendMode Blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> Vertices;
    std::vector<int> Indices;
    bool HasClip = false;
    SDL_Rect ClipRect{};
    // Same call, same pixels (given the same texture contents).
    bool SameAs(const SdlDrawCall& o) const;
};

// Makes the call on `renderer`.
void IssueDrawCall(SDL_Renderer* renderer, const SdlDrawCall& call);

} // namespace engine

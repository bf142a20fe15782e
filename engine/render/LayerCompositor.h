#pragma once
// The steady-bottom layer of software frames. With SDL's software renderer, the bottom of
// the frame that stays the same frame after frame (a stage backdrop, its crowd and table
// while the camera holds still) is drawn once into a layer, and the layer is copied without
// blending after that. Frames come out exactly as they would without it: see Submit.
#include "engine/render/SdlDrawCall.h"

#include <vector>

namespace engine {

class DrawCallRecorder;
class SdlWindow;

class LayerCompositor {
public:
    LayerCompositor(const SdlWindow& frame, DrawCallRecorder& out) : Frame(frame), Out(out) {}
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // On by default; off draws every call as it comes (tests).
    void SetEnabled(bool on) {
        On = on;
        if (!on) Drop();
    }
    // Starts a frame (after FinishFrame of the one before).
    void BeginFrame();
    // Every draw of a frame comes through here: held back while it repeats the layer's
    // calls, issued otherwise.
    void Submit(SdlDrawCall&& call);
    // Ends the frame's layer work: issues calls still held back, and composites a bottom
    // that has been the same for a few frames into the layer.
    void FinishFrame();
    // A texture about to be destroyed: no call using it may match any more.
    void Forget(SDL_Texture* texture);
    // A texture whose pixels are replaced at run time: never in a layer.
    void AddPixelTexture(SDL_Texture* texture) { PixelTextures.push_back(texture); }

    // How often the steady bottom has been composited into the layer (benchmarks).
    int Builds() const { return LayerBuilds; }
    // Layer textures made so far.
    int TexturesMade() const { return Made; }

private:
    void Drop();
    bool Layerable(const SdlDrawCall& call) const;

    const SdlWindow& Frame;
    DrawCallRecorder& Out;
    // The layer: its texture, the calls composited into it, and this and the last frame's
    // first calls (compared to find the bottom that stays the same).
    static constexpr int MaxLayerCalls = 48;
    static constexpr int MinLayerCalls = 3; // the clear and at least two draws
    SDL_Texture* Layer = nullptr;
    int LayerW = 0, LayerH = 0;
    std::vector<SdlDrawCall> LayerCalls;
    int LayerCount = 0; // calls in the layer; 0: none
    std::vector<SdlDrawCall> ThisFrame, LastFrame;
    int ThisCount = 0, LastCount = 0;
    int Matched = 0;         // calls of this frame that repeat the layer's so far (held back)
    bool Matching = false;   // this frame may still start with the layer
    bool InFrame = false;
    bool ThisBroken = false; // a call that cannot go into a layer ended this frame's candidates
    int StablePrefix = 0, StableFrames = 0;
    std::vector<SDL_Texture*> PixelTextures;
    int LayerBuilds = 0;
    int Made = 0;
    bool On = true;
};

} // namespace engine

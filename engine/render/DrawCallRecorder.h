#pragma once
// The way out of the SDL backend: every draw call goes to SDL through Emit, and while
// recording is on it is kept too, so a frame's calls can be issued again straight to SDL
// (how the benchmarks measure the engine's own cost on top of SDL's).
#include "engine/render/SdlDrawCall.h"
#include "engine/render/SoftwareBlit.h"

#include <utility>
#include <vector>

namespace engine {

class SdlWindow;

class DrawCallRecorder {
public:
    explicit DrawCallRecorder(const SdlWindow& frame) : Frame(frame) {}

    // Issues a call (and keeps it when recording). Draws of the backend's own may be held
    // back until a draw comes that covers other pixels: see Flush.
    void Emit(const SdlDrawCall& call);
    // Draws what is held back. Call before anything reads the frame, presents it, changes
    // or destroys a texture, or draws on the frame past Emit.
    void Flush() const;
    // Every call after Start is kept until Stop hands them over.
    void Start() {
        Recording = true;
        Recorded.clear();
    }
    std::vector<SdlDrawCall> Stop() {
        Recording = false;
        return std::move(Recorded);
    }
    // Issues recorded calls straight to SDL and presents.
    void Replay(const std::vector<SdlDrawCall>& calls) const;
    // Issues recorded calls as Emit does (without keeping them), then lets SDL finish.
    void Redraw(const std::vector<SdlDrawCall>& calls);
    // Image draws onto the software frame are done by the backend itself (SoftwareBlit.h)
    // unless this is off (tests and benchmarks compare the two).
    void SetOwnBlits(bool on) {
        Flush();
        OwnBlits = on;
    }
    // Draws held back and drawn together (on by default); off draws each as it comes and
    // leaves shapes to SDL, as before there was holding (benchmarks compare the two).
    void SetHolding(bool on) {
        Flush();
        Holding = on;
    }

private:
    enum class Own { No, Nothing, Draw };
    // A see-through fill over the off-screen frame or a window drawn in software, blended here
    // with SDL's own arithmetic (SDL's per-pixel loop costs 2 ms for a full-frame dimmer or
    // fader): worked out into `out` on the surface `into`; No when SDL must draw it.
    Own FillOffscreen(const SdlDrawCall& call, StackedDraw& out, SDL_Surface*& into) const;
    // A clear, fill or image draw that can be held back and drawn with others (Emit);
    // `nothing` when it is a fill of ours that draws nothing.
    bool Stackable(const SdlDrawCall& call, StackedDraw& out, SDL_Surface*& into, bool& nothing) const;
    // Holds a shape of one-coloured triangles back with the rest (SoftwareBlit.h's
    // StackableShape); false when SDL must draw it.
    bool HoldShape(const SdlDrawCall& call);
    // An image draw onto the software frame, done here; false when SDL must draw it.
    bool BlitCopy(const SdlDrawCall& call);
    // The surface the software renderer draws the frame into, when it is drawing there.
    SDL_Surface* SoftwareFrame() const;
    // The renderer's clip as it applies it to `surface`.
    SDL_Rect FrameClip(const SDL_Surface& surface) const;

    const SdlWindow& Frame;
    bool Recording = false;
    bool OwnBlits = true;
    bool Holding = true;
    std::vector<SdlDrawCall> Recorded;
    // Draws held back, in order, all onto HeldOn (drawing them is what Flush does, which is
    // why a const reader may do it).
    mutable std::vector<StackedDraw> Held;
    mutable SDL_Surface* HeldOn = nullptr;
};

} // namespace engine

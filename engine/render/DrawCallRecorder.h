#pragma once
// The way out of the SDL backend: every draw call goes to SDL through Emit, and while
// recording is on it is kept too, so a frame's calls can be issued again straight to SDL
// (how the benchmarks measure the engine's own cost on top of SDL's).
#include "engine/render/SdlDrawCall.h"

#include <utility>
#include <vector>

namespace engine {

class SdlWindow;

class DrawCallRecorder {
public:
    explicit DrawCallRecorder(const SdlWindow& frame) : Frame(frame) {}

    // Issues a call (and keeps it when recording).
    void Emit(const SdlDrawCall& call);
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
    void SetOwnBlits(bool on) { OwnBlits = on; }

private:
    // A see-through fill over the off-screen frame or a window drawn in software, blended here
    // with SDL's own arithmetic (SDL's per-pixel loop costs 2 ms for a full-frame dimmer or
    // fader); false when SDL must draw it.
    bool BlendFillOffscreen(const SdlDrawCall& call);
    // An image draw onto the software frame, done here; false when SDL must draw it.
    bool BlitCopy(const SdlDrawCall& call);
    // A clear of the software frame, done here in bands; false when SDL must do it.
    bool ClearFrame(const SdlDrawCall& call);
    // The surface the software renderer draws the frame into, when it is drawing there.
    SDL_Surface* SoftwareFrame() const;

    const SdlWindow& Frame;
    bool Recording = false;
    bool OwnBlits = true;
    std::vector<SdlDrawCall> Recorded;
};

} // namespace engine

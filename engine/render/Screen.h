#pragma once
// The screen the game draws to: its size in pixels and its orientation.
#include <optional>

namespace engine {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct ScreenState {
    int Width = 1280, Height = 720;
    // Taller than wide is portrait; a backend may report the device's own orientation.
    std::optional<ScreenOrientation> Reported;
    ScreenOrientation Orientation() const {
        if (Reported) return *Reported;
        return Height > Width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    }
};

} // namespace engine

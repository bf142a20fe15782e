#pragma once
// Keys and pointer (mouse or touch) input of the current frame. Platform backends and
// input scripts feed it; game code reads it.
#include "engine/core/Math.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Up, Move } Type = Kind::Down;
    Vec2 Position; // pixels, origin top-left of the frame
};

class Input {
public:
    static Input& Get();

    static bool GetKeyDown(std::string_view key); // pressed this frame
    static bool GetKey(std::string_view key);     // held
    static bool GetKeyUp(std::string_view key);   // released this frame
    static Vec2 PointerPosition();
    const std::vector<PointerEvent>& PointerEvents() const { return Pointers; }
    const std::vector<std::string>& KeysPressedThisFrame() const { return Pressed; }

    // Feeding, by backends and scripts.
    void BeginFrame();
    void PressKey(std::string key);
    void ReleaseKey(std::string key);
    void Pointer(PointerEvent event);

    // While a layer that takes every tap is up (a full-screen ad over the game), what is beneath
    // must not hear keys either: keys read as not pressed, held or released, except the back
    // key ("escape"), which the layer's own BackKey answers. Calls nest.
    void BlockKeys() { ++KeyBlocks; }
    void UnblockKeys() { KeyBlocks = KeyBlocks > 0 ? KeyBlocks - 1 : 0; }
    bool KeysBlocked() const { return KeyBlocks > 0; }

    // The key names scripts and backends use ("space", "escape", "return", "f11", "a".."z", ...).
    static bool IsKnownKey(std::string_view key);

private:
    std::set<std::string, std::less<>> Held;
    std::vector<std::string> Pressed, Released;
    std::vector<PointerEvent> Pointers;
    Vec2 LastPointer{};
    int KeyBlocks = 0;
    bool Hidden(std::string_view key) const { return KeyBlocks > 0 && key != "escape"; }
};

} // namespace engine

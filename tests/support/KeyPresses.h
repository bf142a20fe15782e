#pragma once
// A key pressed in the next frame, as a keyboard would press it: the frame's start clears
// keys pressed between frames, so the press is fed in with the frame's events and released
// in the frame after.
#include "engine/app/Engine.h"
#include "engine/app/Input.h"

#include <string>
#include <vector>

namespace testsupport {

class KeyPresses : public engine::EngineSystem {
public:
    std::vector<std::string> Pending, Down;
    void PollEvents() override {
        auto& input = engine::Context::Current().InputState;
        for (auto& key : Down) input.ReleaseKey(key);
        Down = std::move(Pending);
        Pending.clear();
        for (auto& key : Down) input.PressKey(key);
    }
};

inline void PressKeyNextFrame(engine::Engine& engine, const std::string& key) {
    auto* keys = engine.FindSystem<KeyPresses>();
    if (!keys) keys = &engine.AddSystem<KeyPresses>();
    keys->Pending.push_back(key);
}

} // namespace testsupport

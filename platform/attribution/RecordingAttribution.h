#pragma once
// An attribution SDK that remembers what was asked of it, in order, and passes every call on
// to the one it wraps (the null one when none is given): for tests that check when the game
// connects.
#include "platform/attribution/Attribution.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class RecordingAttribution : public Attribution {
public:
    explicit RecordingAttribution(std::unique_ptr<Attribution> inner = nullptr);

    engine::Status Obtain(const std::string& apiKey) override;
    bool IsObtained() const override { return Wrapped->IsObtained(); }
    void Connect() override;
    void Update() override { Wrapped->Update(); }
    bool IdleUntil(engine::IdleHorizon& horizon) const override { return Wrapped->IdleUntil(horizon); }

    // "Obtain <key>: ok" / "Obtain <key>: refused: <why>", "Connect" — one a call.
    const std::vector<std::string>& Calls() const { return Log; }
    int Connects() const;
    Attribution& Inner() const { return *Wrapped; }

private:
    std::unique_ptr<Attribution> Wrapped;
    std::vector<std::string> Log;
};

} // namespace platform

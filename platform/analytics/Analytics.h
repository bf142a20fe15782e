#pragma once
// The analytics SDK as one interface: progression events (a level or scene starts, is
// completed, is failed) and design events (one identifier). The game's sink reaches the
// installed implementation through Analytics::Current() and never checks for a missing one:
// the null one is installed until something else is.
//
// Implementations: NullAnalytics (drops everything), RecordingAnalytics (remembers each call
// and writes it as a JSON line, for tests and `--analytics-log`), DesktopAnalytics (keeps
// events in the data directory and sends them in signed batches to the studio's collector).
// All calls come on the main thread; Update runs once a frame (AnalyticsFrame).
#include "engine/object/Component.h"
#include "platform/analytics/AnalyticsSettings.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };
// "start", "complete", "fail": the collector's words.
std::string_view ToString(ProgressionStatus status);

// What Initialize needs beyond the set-up object.
struct AnalyticsSetup {
    AnalyticsSettings Settings;
    std::string ServerAddress;  // the collector's base address; "" keeps events on the device
    bool SendInstallId = false; // only with the player's consent are events tied to this install
};

class Analytics {
public:
    virtual ~Analytics() = default;

    // Starts (or restarts with a new set-up) the SDK. Events sent before it are kept and go
    // out with the first set-up, without an install id.
    virtual void Initialize(const AnalyticsSetup& setup) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& level1) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& level1,
                                  const std::string& level2) = 0;
    virtual void DesignEvent(const std::string& eventId) = 0;
    // The player's consent changed while the SDK runs: from the next event on, events are tied
    // to this install only while it is given (a refusal also forgets the install id).
    virtual void SetInstallIdAllowed(bool allowed) = 0;
    // Once a frame: moves sending on without waiting. Default: nothing.
    virtual void Update() {}
    // Whether Update does nothing in the coming frames, until the clocks in `horizon` (see
    // engine::Engine::SkipIdleFrames). Default: it may act in any frame.
    virtual bool IdleUntil(engine::IdleHorizon& /*horizon*/) const { return false; }

    // The installed implementation (the null one until Install is called).
    static Analytics& Current();
    // Installs `analytics` (null brings back the null one) and hands back the previous one.
    static std::unique_ptr<Analytics> Install(std::unique_ptr<Analytics> analytics);
};

class NullAnalytics : public Analytics {
public:
    bool IdleUntil(engine::IdleHorizon&) const override { return true; }
    void Initialize(const AnalyticsSetup&) override {}
    void ProgressionEvent(ProgressionStatus, const std::string&) override {}
    void ProgressionEvent(ProgressionStatus, const std::string&, const std::string&) override {}
    void DesignEvent(const std::string&) override {}
    void SetInstallIdAllowed(bool) override {}
};

} // namespace platform

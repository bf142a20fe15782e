#pragma once
// An analytics SDK that remembers every call, in order: for tests and for `--analytics-log
// FILE`, which wraps the desktop SDK and writes each call as one JSON line (keys sorted):
//   {"ProjectId":1021,"SendInstallId":true,"Server":"http://127.0.0.1:8080","call":"Initialize"}
//   {"Levels":["GamePlay","7"],"Status":"start","call":"ProgressionEvent"}
//   {"Event":"TamselAds:Clicked:Google:ICON:Pillow Brawl","call":"DesignEvent"}
//   {"Allowed":false,"call":"SetInstallIdAllowed"}
// The secret key is never written. Each line is flushed as it is made, so a killed run keeps
// what it did.
#include "platform/analytics/Analytics.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class RecordingAnalytics : public Analytics {
public:
    RecordingAnalytics() = default;
    // Forwards every call to `inner` (may be null) and appends each record to `logFile` when set.
    explicit RecordingAnalytics(std::unique_ptr<Analytics> inner, const std::string& logFile = {});

    void Initialize(const AnalyticsSetup& setup) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& level1) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& level1,
                          const std::string& level2) override;
    void DesignEvent(const std::string& eventId) override;
    void SetInstallIdAllowed(bool allowed) override;
    void Update() override;
    bool IdleUntil(engine::IdleHorizon& horizon) const override {
        return !Wrapped || Wrapped->IdleUntil(horizon);
    }

    const std::vector<nlohmann::json>& Calls() const { return Records; }
    // The events only (progression and design), without the set-up calls.
    std::vector<nlohmann::json> Events() const;
    const AnalyticsSetup* LastSetup() const { return Setups.empty() ? nullptr : &Setups.back(); }
    int Initializations() const { return static_cast<int>(Setups.size()); }
    Analytics* Inner() const { return Wrapped.get(); }
    void Clear();

private:
    void Record(nlohmann::json record);
    std::unique_ptr<Analytics> Wrapped;
    std::ofstream File;
    std::vector<nlohmann::json> Records;
    std::vector<AnalyticsSetup> Setups;
};

// Installs a recording SDK for the lifetime of the object and brings back the previous one
// afterwards (tests).
class ScopedRecordingAnalytics {
public:
    ScopedRecordingAnalytics();
    ~ScopedRecordingAnalytics();
    ScopedRecordingAnalytics(const ScopedRecordingAnalytics&) = delete;
    ScopedRecordingAnalytics& operator=(const ScopedRecordingAnalytics&) = delete;
    RecordingAnalytics& operator*() const { return *Recorder; }
    RecordingAnalytics* operator->() const { return Recorder; }

private:
    RecordingAnalytics* Recorder = nullptr; // owned by the installed slot
    std::unique_ptr<Analytics> Previous;
};

} // namespace platform

#pragma once
// Native services that remember what was asked of them, in order: for tests and scripted
// runs that check the requests the game made.
//
// Alone, it answers nothing by itself: alert and share completions wait until the test
// calls PressAlertButton / FinishShare, notifications are kept in memory, and the
// game-services settings come from the resources asset. Wrapped around another
// implementation (the desktop one for `--native-log FILE`), it forwards every request and
// records the completions as they come back. With a log file, each record is also written
// there as one JSON object a line: {"call": "ShowAlert", "title": ..., ...}.
#include "platform/native/NativeServices.h"
#include "platform/native/NotificationSchedule.h"

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Context;
}

namespace platform {

class RecordingNativeServices : public NativeServices {
public:
    RecordingNativeServices();
    // Forwards to `inner` (may be null) and, when `logFile` is set, appends every record to it.
    explicit RecordingNativeServices(std::unique_ptr<NativeServices> inner, const std::string& logFile = {});
    ~RecordingNativeServices() override;

    void RequestStoreReview() override;
    void ShowAlert(const std::string& title, const std::string& message, const std::string& button,
                   AlertCompletion onClosed = {}) override;
    void ShowAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   AlertCompletion onClosed) override;
    void Share(const std::string& text, const std::string& link, engine::Vec2 anchor,
               ShareCompletion onFinished) override;
    void CancelAllLocalNotifications() override;
    void ClearNotifications() override;
    void RegisterNotificationTypes(int typeMask) override;
    std::string ScheduleLocalNotification(const LocalNotification& notification) override;
    std::vector<LocalNotification> ScheduledLocalNotifications() const override;
    GameServicesSettings GameServices() const override;
    void Update() override;
    bool IdleUntil(engine::IdleHorizon& horizon) const override;
    void EndFrame() override;

    // One entry per request, named after the operation ("RequestStoreReview", "ShowAlert", ...);
    // completions are recorded as "AlertClosed" and "ShareFinished".
    const std::vector<std::string>& Requests() const { return Log; }
    // The same records with their arguments.
    const std::vector<nlohmann::json>& Calls() const { return Records; }
    int StoreReviewRequests() const;
    int Count(std::string_view call) const;
    // The last record of that call, or null.
    const nlohmann::json* Last(std::string_view call) const;
    void Clear();

    // Without an inner implementation: completes the oldest open alert as if `caption` was
    // pressed (false when no alert is open or it has no such button), or the oldest share.
    bool PressAlertButton(const std::string& caption);
    bool FinishShare(ShareResult result);
    std::size_t OpenAlerts() const { return PendingAlerts.size(); }
    NativeServices* Inner() const { return Wrapped.get(); }

private:
    struct PendingAlert {
        std::vector<std::string> Buttons;
        AlertCompletion OnClosed;
    };
    void Record(nlohmann::json record);
    AlertCompletion RecordingCompletion(AlertCompletion onClosed);

    std::unique_ptr<NativeServices> Wrapped;
    std::ofstream File;
    std::vector<std::string> Log;
    std::vector<nlohmann::json> Records;
    std::deque<PendingAlert> PendingAlerts;
    std::deque<ShareCompletion> PendingShares;
    NotificationSchedule Memory{""};
};

// Plugs a recording implementation into the current run for the lifetime of the object, over
// the run's own, and plugs that one back afterwards (tests).
class ScopedRecordingNativeServices {
public:
    ScopedRecordingNativeServices();
    ~ScopedRecordingNativeServices();
    ScopedRecordingNativeServices(const ScopedRecordingNativeServices&) = delete;
    ScopedRecordingNativeServices& operator=(const ScopedRecordingNativeServices&) = delete;
    RecordingNativeServices& operator*() const { return *Recorder; }
    RecordingNativeServices* operator->() const { return Recorder.get(); }

private:
    std::unique_ptr<RecordingNativeServices> Recorder;
    engine::Context* Where = nullptr;
    NativeServices* Previous = nullptr; // owned by the run's frame
};

} // namespace platform

#pragma once
// Native services on the desktop build, doing each job in the game's own window:
// - alerts are modal dialogs (NativeDialogs), one at a time;
// - the share sheet is a small panel whose "Copy" puts the text and the link on the
//   clipboard (SDL's; a run without a video device keeps its own) and reports Completed,
//   Failed when the clipboard refuses, and Closed when dismissed;
// - the review prompt is a rating dialog whose "Rate" opens the store page
//   (engine::Application::OpenURL, so only http/https/store links);
// - local notifications live in "LocalNotifications.json" of the data directory; a reminder
//   that comes due while the game runs is shown as a banner and raised as received, one that
//   came due while the game was closed is raised as the one the game was launched with;
// - the game-services settings come from the resources asset (GameServicesSettings).
// There are no remote notifications on the desktop: those events are never raised.
#include "platform/native/NativeDialogs.h"
#include "platform/native/NativeServices.h"
#include "platform/native/NotificationSchedule.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class DesktopNativeServices : public NativeServices {
public:
    struct Options {
        // Where the schedule file lives; empty: engine::Application::PersistentDataPath(),
        // and in memory only when that is empty too.
        std::string DataDir;
        NotificationSchedule::Clock Clock; // empty: the system clock
    };

    DesktopNativeServices();
    explicit DesktopNativeServices(Options options);

    // The page the rating dialog's "Rate" opens (the game's store page); set by the game at start.
    void SetStorePageURL(std::string url) { StorePageURL = std::move(url); }
    const std::string& GetStorePageURL() const { return StorePageURL; }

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

    NativeDialogs& Dialogs() { return Ui; }
    NotificationSchedule& Schedule();
    // What the last successful "Copy" put on the clipboard.
    const std::string& ClipboardText() const { return Clipboard; }

private:
    bool CopyToClipboard(const std::string& text);

    Options Settings;
    std::unique_ptr<NotificationSchedule> Reminders; // opened on first use (the data directory is known by then)
    NativeDialogs Ui;
    std::string StorePageURL;
    std::string Clipboard;
    std::int64_t StartedAt = 0;
    bool FirstUpdate = true;
};

} // namespace platform

#include "platform/native/DesktopNativeServices.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"

#include <SDL.h>
#include <utility>

namespace platform {

DesktopNativeServices::DesktopNativeServices() : DesktopNativeServices(Options{}) {}

DesktopNativeServices::DesktopNativeServices(Options options) : Settings(std::move(options)) {}

NotificationSchedule& DesktopNativeServices::Schedule() {
    if (!Reminders) {
        std::string dir = Settings.DataDir.empty() ? engine::Application::PersistentDataPath() : Settings.DataDir;
        std::string path = dir.empty() ? std::string() : engine::FileSystem::Join(dir, NotificationSchedule::FileName);
        Reminders = std::make_unique<NotificationSchedule>(std::move(path), Settings.Clock);
        StartedAt = Reminders->Now();
    }
    return *Reminders;
}

void DesktopNativeServices::RequestStoreReview() {
    engine::Log::Info("Native services: store review prompt");
    Ui.ShowRating(
        [this](int stars) {
            engine::Log::Info("Native services: rated " + std::to_string(stars) + " stars");
            if (StorePageURL.empty() || !engine::Application::IsOpenableURL(StorePageURL)) {
                engine::Log::Warning("Native services: no store page to open for the rating (\"" + StorePageURL +
                                     "\")");
                return;
            }
            (void)engine::Application::OpenURL(StorePageURL);
        },
        {});
}

void DesktopNativeServices::ShowAlert(const std::string& title, const std::string& message,
                                      const std::string& button, AlertCompletion onClosed) {
    Ui.ShowAlert(title, message, {button}, std::move(onClosed));
}

void DesktopNativeServices::ShowAlert(const std::string& title, const std::string& message,
                                      const std::vector<std::string>& buttons, AlertCompletion onClosed) {
    Ui.ShowAlert(title, message, buttons, std::move(onClosed));
}

bool DesktopNativeServices::CopyToClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // No video device in this run (pure-logic headless runs): the run keeps its own clipboard.
        Clipboard = text;
        return true;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::Log::Error(std::string("Native services: cannot copy to the clipboard: ") + SDL_GetError());
        return false;
    }
    Clipboard = text;
    return true;
}

void DesktopNativeServices::Share(const std::string& text, const std::string& link, engine::Vec2 /*anchor*/,
                                  ShareCompletion onFinished) {
    // The panel is centred: a desktop window has room, so the anchor (for tablets' popovers) is not needed.
    auto shared = std::make_shared<ShareCompletion>(std::move(onFinished));
    const std::string payload = link.empty() ? text : text + "\n" + link;
    Ui.ShowShare(
        text, link,
        [this, shared, payload] {
            const ShareResult result = CopyToClipboard(payload) ? ShareResult::Completed : ShareResult::Failed;
            if (*shared) (*shared)(result);
        },
        [shared] {
            if (*shared) (*shared)(ShareResult::Closed);
        });
}

void DesktopNativeServices::CancelAllLocalNotifications() { Schedule().CancelAll(); }
void DesktopNativeServices::ClearNotifications() { Schedule().ClearDelivered(); }
void DesktopNativeServices::RegisterNotificationTypes(int typeMask) { Schedule().RegisterTypes(typeMask); }

std::string DesktopNativeServices::ScheduleLocalNotification(const LocalNotification& notification) {
    return Schedule().Schedule(notification);
}

std::vector<LocalNotification> DesktopNativeServices::ScheduledLocalNotifications() const {
    return const_cast<DesktopNativeServices*>(this)->Schedule().Scheduled();
}

GameServicesSettings DesktopNativeServices::GameServices() const {
    auto settings = GameServicesSettings::Load();
    if (!settings) engine::Log::Error("Native services: " + settings.Error());
    return std::move(settings).ValueOr(GameServicesSettings{});
}

void DesktopNativeServices::EndFrame() {
    // Reminders act only while the game is away: this machine shows them at the next launch,
    // a phone's system while the game is in the background. So the schedule is written when
    // the game goes there (the end of the frame that paused it) and when the run ends (the
    // schedule's own close), not at the end of every frame that changed it: the rescheduling
    // every launch makes no longer costs each start a durable write. A run that crashes
    // leaves the schedule its last pause or end wrote, whole, with the reminder set then.
    if (Reminders && engine::Application::IsPaused()) Reminders->Flush();
}

bool DesktopNativeServices::IdleUntil(engine::IdleHorizon& horizon) const {
    if (FirstUpdate || !Reminders || Reminders->HasUnwrittenChanges()) return false;
    // Reminders fall due on the calendar, not on the game's clocks: one due now is work.
    const std::int64_t now = Reminders->Now();
    for (const auto& n : Reminders->Scheduled())
        if (n.FireDate <= now) return false;
    return Ui.IdleUntil(horizon);
}

void DesktopNativeServices::Update() {
    Ui.Update(engine::Time::RealNow());
    const bool first = std::exchange(FirstUpdate, false);
    for (const LocalNotification& n : Schedule().CollectDue()) {
        if (first && n.FireDate <= StartedAt) {
            DidLaunchWithLocalNotification.Raise(n);
        } else {
            DidReceiveLocalNotification.Raise(n);
        }
        Ui.ShowReminder(n.ContentTitle.empty() ? engine::Application::ProductName() : n.ContentTitle,
                        n.AlertBody);
    }
}

} // namespace platform

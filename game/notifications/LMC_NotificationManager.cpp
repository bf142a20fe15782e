/*
 * Turns a title and a list of messages into a repeating local reminder through the native
 * services. Awake settles which manager survives, and Start then runs the chain of clearing,
 * registering the notification types and scheduling. Title and Messages are read when a
 * notification is built, so they must be filled before Start. The native events are subscribed
 * only while the component is enabled, and their handlers do nothing but log.
 */
#include "game/notifications/LMC_NotificationManager.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "game/app/GameDescription.h"
#include "platform/native/NativeServices.h"

#include <chrono>
#include <random>

namespace Halcyra::Loomcraft {
namespace {
// The strings are independent of the C++ names: renaming a method still compiles but leaves its
// registered name unchanged.
const bool Registered = engine::RegisterMethods<LMC_NotificationManager>({
    {"ScheduleNotification", &LMC_NotificationManager::ScheduleNotification},
    {"CancelAllLocalNotifications", &LMC_NotificationManager::CancelAllLocalNotifications},
    {"UpdateTitleValue", &LMC_NotificationManager::UpdateTitleValue},
});
}

void LMC_NotificationManager::Awake() {
    // A handle whose manager has been destroyed counts as free, so a later manager can take over.
    // A duplicate takes its whole game object with it and must return at once, before it touches
    // the instance.
    if (instance.IsLive() && instance.Get() != this) {
        engine::GameObject::DestroyImmediate(&Owner());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(&Owner());
}

void LMC_NotificationManager::Start() {
    // Must come before scheduling, or it would withdraw the reminder just set.
    CancelAllLocalNotifications();
    Interval = platform::RepeatInterval::HOUR;
    InitNotificationManager();
}

void LMC_NotificationManager::OnEnable() {
    auto& native = platform::NativeServices::Current();
    // The callbacks hold a handle instead of a bare pointer, so an event that arrives after the
    // manager is destroyed is dropped.
    engine::Handle<LMC_NotificationManager> self(this);
    // OnDisable unsubscribes by position, so the order here and the count of five must change in
    // both places together.
    Subscriptions = {
        native.DidLaunchWithLocalNotification.Subscribe([self](const platform::LocalNotification& n) {
            if (auto* m = self.Get()) m->DidLaunchWithLocalNotification(n);
        }),
        native.DidLaunchWithRemoteNotification.Subscribe([self](const std::string& p) {
            if (auto* m = self.Get()) m->DidLaunchWithRemoteNotification(p);
        }),
        native.DidReceiveLocalNotification.Subscribe([self](const platform::LocalNotification& n) {
            if (auto* m = self.Get()) m->DidReceiveLocalNotification(n);
        }),
        native.DidReceiveRemoteNotification.Subscribe([self](const std::string& p) {
            if (auto* m = self.Get()) m->DidReceiveRemoteNotification(p);
        }),
        native.DidFinishRegisterForRemoteNotification.Subscribe([self](const std::string& e) {
            if (auto* m = self.Get()) m->DidFinishRegisterForRemoteNotification(e);
        }),
    };
}

void LMC_NotificationManager::OnDisable() {
    auto& native = platform::NativeServices::Current();
    // Skips the indexing when nothing is subscribed; the clear below makes a repeated disable
    // harmless.
    if (Subscriptions.size() == 5) {
        native.DidLaunchWithLocalNotification.Unsubscribe(Subscriptions[0]);
        native.DidLaunchWithRemoteNotification.Unsubscribe(Subscriptions[1]);
        native.DidReceiveLocalNotification.Unsubscribe(Subscriptions[2]);
        native.DidReceiveRemoteNotification.Unsubscribe(Subscriptions[3]);
        native.DidFinishRegisterForRemoteNotification.Unsubscribe(Subscriptions[4]);
    }
    Subscriptions.clear();
}

void LMC_NotificationManager::CancelAllLocalNotifications() {
    auto& native = platform::NativeServices::Current();
    native.CancelAllLocalNotifications();
    native.ClearNotifications();
}

void LMC_NotificationManager::InitNotificationManager() {
    platform::NativeServices::Current().RegisterNotificationTypes(platform::AllNotificationTypes);
    ScheduleNotification();
}

void LMC_NotificationManager::ScheduleNotification() {
    // Returning here leaves LastIdentifier as it was.
    if (Messages.empty()) {
        engine::Log::Warning("LMC_NotificationManager: no reminder messages, no reminder scheduled");
        return;
    }
    // Widened before multiplying, so a large hour count does not overflow int. With the default,
    // 24 * 3600 gives 86400 seconds. Only the newest identifier is kept.
    LastIdentifier = ScheduleLocalNotification(CreateNotification(static_cast<long long>(TimeValue) * 3600, Interval));
}

platform::LocalNotification LMC_NotificationManager::CreateNotification(long long fireAfterSec,
                                                                        platform::RepeatInterval repeatInterval) {
    std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive: three messages give indices 0 to 2. For an empty list the upper
    // bound stays 0, since size() - 1 would wrap around to a huge value; the message is then
    // empty.
    std::uniform_int_distribution<std::size_t> pick(0, Messages.empty() ? 0 : Messages.size() - 1);
    const std::string message = Messages.empty() ? std::string() : Messages[pick(generator)];
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    platform::LocalNotification n;
    n.AlertBody = message;
    // An absolute time in seconds on the system clock, not a delay: at 1000000, a delay of 86400
    // gives 1086400.
    n.FireDate = now + fireAfterSec;
    n.Repeat = repeatInterval;
    n.UserInfo = {{"data", "custom data"}};
    n.SoundName = "Notification.mp3";
    n.HasAction = true;
    n.AlertAction = "alert action";
    n.ContentTitle = Title;
    n.TickerText = message;
    n.LargeIcon = "Icon.png";
    return n;
}

std::string LMC_NotificationManager::ScheduleLocalNotification(const platform::LocalNotification& notification) {
    return platform::NativeServices::Current().ScheduleLocalNotification(notification);
}

// Affects only notifications built afterwards; one already scheduled is not rebuilt.
void LMC_NotificationManager::UpdateTitleValue() { Title = slapduel::GameDescription().ProductName; }

void LMC_NotificationManager::DidLaunchWithLocalNotification(const platform::LocalNotification&) {
    engine::Log::Info("Application did launch with local notification.");
}
void LMC_NotificationManager::DidLaunchWithRemoteNotification(const std::string&) {
    engine::Log::Info("Application did launch with remote notification.");
}
void LMC_NotificationManager::DidReceiveLocalNotification(const platform::LocalNotification&) {
    engine::Log::Info("Application received local notification.");
}
void LMC_NotificationManager::DidReceiveRemoteNotification(const std::string&) {
    engine::Log::Info("Application received remote notification.");
}
void LMC_NotificationManager::DidFinishRegisterForRemoteNotification(const std::string& error) {
    // Logged whatever the error string holds, so the line alone does not mean failure.
    engine::Log::Info("Request to register for remote notification finished. Error = " + error + ".");
}

} // namespace Halcyra::Loomcraft

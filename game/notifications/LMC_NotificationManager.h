#pragma once
// Schedules the local reminder each time the game starts: the previous run's reminders are
// withdrawn, alert/badge/sound notifications registered, and one reminder set TimeValue
// hours ahead that then repeats hourly, with a message picked at random. Kept across scene
// loads; a second manager destroys itself.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "platform/native/LocalNotification.h"

#include <string>
#include <vector>

namespace Halcyra::Loomcraft {

class LMC_NotificationManager : public engine::Component {
    SD_COMPONENT(LMC_NotificationManager)
public:
    static LMC_NotificationManager* Instance() { return instance.Get(); }

    int TimeValue = 24; // hours until the first reminder
    platform::RepeatInterval Interval = platform::RepeatInterval::HOUR; // set to HOUR at start
    std::string Title;
    std::vector<std::string> Messages;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void InitNotificationManager();
    void ScheduleNotification();
    platform::LocalNotification CreateNotification(long long fireAfterSec, platform::RepeatInterval repeatInterval);
    std::string ScheduleLocalNotification(const platform::LocalNotification& notification);
    void CancelAllLocalNotifications();
    void UpdateTitleValue(); // authoring aid: Title <- the product name

    // The plugin's five notification events.
    void DidLaunchWithLocalNotification(const platform::LocalNotification& notification);
    void DidLaunchWithRemoteNotification(const std::string& payload);
    void DidReceiveLocalNotification(const platform::LocalNotification& notification);
    void DidReceiveRemoteNotification(const std::string& payload);
    void DidFinishRegisterForRemoteNotification(const std::string& error);

    const std::string& LastScheduledIdentifier() const { return LastIdentifier; }

private:
    static inline engine::Handle<LMC_NotificationManager> instance;
    std::vector<engine::SubscriptionId> Subscriptions;
    std::string LastIdentifier;
};

} // namespace Halcyra::Loomcraft

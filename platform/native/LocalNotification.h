#pragma once
// A local (on-device) reminder notification as the game hands it to the native services,
// with every property a phone's notification centre takes: the shared ones, the iOS action
// and the Android title, ticker and large icon. Written to the schedule file as a JSON record.
#include <cstdint>
#include <map>
#include <vector>
#include <string>
#include <string_view>

namespace platform {

// How often a delivered notification comes again.
enum class RepeatInterval { NONE = 0, MINUTE = 1, HOUR = 2, DAY = 3, WEEK = 4, MONTH = 5, YEAR = 6 };
std::string_view ToString(RepeatInterval interval);
// Seconds between two deliveries (months and years as calendar-free 30 and 365 days); 0 for NONE.
std::int64_t RepeatSeconds(RepeatInterval interval);

// Notification kinds the game asks permission for; combined as a bit mask (all three: 7).
enum NotificationTypeMask : int { NotificationBadge = 1, NotificationSound = 2, NotificationAlert = 4 };
inline constexpr int AllNotificationTypes = NotificationBadge | NotificationSound | NotificationAlert;

struct LocalNotification {
    std::string Identifier;  // given by ScheduleLocalNotification
    std::string AlertBody;   // the text shown
    std::int64_t FireDate = 0; // seconds since the Unix epoch of the first delivery
    std::string FireDateLocal; // the same instant as local time ("2024-05-01 18:30:00"), for people reading the file
    RepeatInterval Repeat = RepeatInterval::NONE;
    std::map<std::string, std::string> UserInfo;
    std::string SoundName;   // a sound file of the app package
    // iOS
    bool HasAction = true;
    std::string AlertAction;
    // Android
    std::string ContentTitle;
    std::string TickerText;
    std::string LargeIcon;   // an image of the app package
    // Set by the schedule once delivered at least once.
    int TimesDelivered = 0;

    template <typename V>
    void Reflect(V& v) {
        v("Identifier", Identifier);
        v("AlertBody", AlertBody);
        v("FireDate", FireDate);
        v("FireDateLocal", FireDateLocal);
        v("Repeat", Repeat);
        v("UserInfoKeys", UserInfoKeys);
        v("UserInfoValues", UserInfoValues);
        v("SoundName", SoundName);
        v("HasAction", HasAction);
        v("AlertAction", AlertAction);
        v("ContentTitle", ContentTitle);
        v("TickerText", TickerText);
        v("LargeIcon", LargeIcon);
        v("TimesDelivered", TimesDelivered);
    }
    // The user info as two parallel lists for the record form (a JSON record has no maps).
    void PackUserInfo();
    void UnpackUserInfo();
    std::vector<std::string> UserInfoKeys, UserInfoValues;
};

// "YYYY-MM-DD HH:MM:SS" in the local time zone.
std::string FormatLocalTime(std::int64_t epochSeconds);

} // namespace platform

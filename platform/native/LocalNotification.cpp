/*
 * Helpers for reminder records: interval names and lengths, local time as text, and the user info
 * turned from a map into two lists and back. Pack before a record is written and unpack after it
 * is read, since Reflect visits only the lists.
 */
#include "platform/native/LocalNotification.h"

#include <ctime>

namespace platform {

std::string_view ToString(RepeatInterval interval) {
    switch (interval) {
    case RepeatInterval::NONE: return "NONE";
    case RepeatInterval::MINUTE: return "MINUTE";
    case RepeatInterval::HOUR: return "HOUR";
    case RepeatInterval::DAY: return "DAY";
    case RepeatInterval::WEEK: return "WEEK";
    case RepeatInterval::MONTH: return "MONTH";
    case RepeatInterval::YEAR: return "YEAR";
    }
    return "";
}

std::int64_t RepeatSeconds(RepeatInterval interval) {
    switch (interval) {
    case RepeatInterval::MINUTE: return 60;
    case RepeatInterval::HOUR: return 3600;
    case RepeatInterval::DAY: return 86400;
    case RepeatInterval::WEEK: return 7 * 86400;
    case RepeatInterval::MONTH: return 30 * 86400;
    case RepeatInterval::YEAR: return 365 * 86400;
    case RepeatInterval::NONE: break;
    }
    return 0;
}

void LocalNotification::PackUserInfo() {
    UserInfoKeys.clear();
    UserInfoValues.clear();
    // One pass fills both lists, so index i in each belongs to the same entry.
    for (auto& [k, v] : UserInfo) {
        UserInfoKeys.push_back(k);
        UserInfoValues.push_back(v);
    }
}

void LocalNotification::UnpackUserInfo() {
    UserInfo.clear();
    // Stops at the shorter list: three keys with two values give two entries.
    for (std::size_t i = 0; i < UserInfoKeys.size() && i < UserInfoValues.size(); ++i)
        UserInfo[UserInfoKeys[i]] = UserInfoValues[i];
}

std::string FormatLocalTime(std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    // A time that cannot be converted gives an empty string.
    if (!localtime_r(&t, &local)) return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

} // namespace platform

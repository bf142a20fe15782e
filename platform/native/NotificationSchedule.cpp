#include "platform/native/NotificationSchedule.h"

#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"

#include <algorithm>
#include <chrono>

namespace platform {

NotificationSchedule::NotificationSchedule(std::string path, Clock clock)
    : FilePath(std::move(path)), Now_(std::move(clock)) {
    Load();
}

std::int64_t NotificationSchedule::Now() const {
    if (Now_) return Now_();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void NotificationSchedule::Load() {
    if (FilePath.empty() || !engine::FileSystem::Exists(FilePath)) return;
    std::string why;
    auto text = engine::FileSystem::ReadAll(FilePath, &why);
    Record loaded;
    engine::json::ReadResult read;
    if (text) read = engine::json::FromJsonOverwrite(*text, loaded);
    if (!text || !read) {
        Error = "Local notifications: cannot read " + FilePath + " (" + (text ? read.Error : why) +
                "); starting with an empty schedule";
        engine::Log::Error(Error);
        // Keep the unreadable file for a person to look at rather than overwriting it silently.
        if (text) (void)engine::FileSystem::WriteAtomic(FilePath + ".unreadable", *text);
        return;
    }
    for (auto* list : {&loaded.Scheduled, &loaded.Delivered})
        for (auto& n : *list) n.UnpackUserInfo();
    Data = std::move(loaded);
}

void NotificationSchedule::Save() {
    if (FilePath.empty()) return;
    Record out = Data;
    for (auto* list : {&out.Scheduled, &out.Delivered})
        for (auto& n : *list) n.PackUserInfo();
    if (auto r = engine::FileSystem::WriteAtomic(FilePath, engine::json::ToJson(out, true)); !r) {
        Error = "Local notifications: cannot write " + FilePath + ": " + r.Error;
        engine::Log::Error(Error);
    }
}

void NotificationSchedule::CancelAll() {
    Data.Scheduled.clear();
    Save();
}

void NotificationSchedule::ClearDelivered() {
    Data.Delivered.clear();
    Save();
}

void NotificationSchedule::RegisterTypes(int typeMask) {
    Data.RegisteredTypes = typeMask & AllNotificationTypes;
    Save();
}

std::string NotificationSchedule::Schedule(LocalNotification notification) {
    notification.Identifier = "local-" + std::to_string(Data.NextNumber++);
    notification.FireDateLocal = FormatLocalTime(notification.FireDate);
    notification.TimesDelivered = 0;
    Data.Scheduled.push_back(notification);
    Save();
    return notification.Identifier;
}

std::vector<LocalNotification> NotificationSchedule::CollectDue() {
    const std::int64_t now = Now();
    std::vector<LocalNotification> due;
    for (auto it = Data.Scheduled.begin(); it != Data.Scheduled.end();) {
        if (it->FireDate > now) {
            ++it;
            continue;
        }
        ++it->TimesDelivered;
        due.push_back(*it);
        const std::int64_t step = RepeatSeconds(it->Repeat);
        if (step > 0) {
            // Deliveries missed while the game was closed are shown once, not once each.
            const std::int64_t missed = (now - it->FireDate) / step + 1;
            it->FireDate += missed * step;
            it->FireDateLocal = FormatLocalTime(it->FireDate);
            ++it;
        } else {
            it = Data.Scheduled.erase(it);
        }
    }
    if (due.empty()) return due;
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.FireDate < b.FireDate; });
    for (auto& n : due) Data.Delivered.push_back(n);
    Save();
    return due;
}

} // namespace platform

/*
 * Holds reminders in memory and mirrors them to a JSON file. Construction loads the file, changing
 * calls mark the data dirty, and Flush turns any number of marks into one write. CollectDue copies
 * reminders whose time has come to the delivered list, then moves repeating ones on and drops the
 * rest. User info is packed only in the copy being written and unpacked after loading, so the
 * records in memory keep the unpacked form.
 */
#include "platform/native/NotificationSchedule.h"

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace platform {

NotificationSchedule::NotificationSchedule(std::string path, Clock clock)
    : FilePath(std::move(path)), Now_(std::move(clock)) {
    Load();
}

NotificationSchedule::~NotificationSchedule() { Flush(); }

std::int64_t NotificationSchedule::Now() const {
    // A supplied clock wins over the system clock, so the caller can decide what counts as now.
    if (Now_) return Now_();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {
// What this schedule itself can have written; anything else did not come from the game.
std::string OutOfRange(int registeredTypes, int nextNumber, const std::vector<LocalNotification>& scheduled,
                       const std::vector<LocalNotification>& delivered) {
    // The first value out of range is described and returned; an empty string means all passed,
    // and Load relies on that.
    if (registeredTypes < 0 || registeredTypes > AllNotificationTypes)
        return "RegisteredTypes " + std::to_string(registeredTypes) + " is not a mask of the three types";
    if (nextNumber < 1 || nextNumber > NotificationSchedule::MaxNumber)
        return "NextNumber " + std::to_string(nextNumber) + " is out of range";
    for (const auto* list : {&scheduled, &delivered})
        for (const auto& n : *list) {
            if (n.FireDate < 0 || n.FireDate > NotificationSchedule::MaxFireDate)
                return "the fire date " + std::to_string(n.FireDate) + " of " + n.Identifier + " is out of range";
            // Compared as integers, since a number read from the file may match no enumerator.
            if (static_cast<int>(n.Repeat) < 0 || static_cast<int>(n.Repeat) > static_cast<int>(RepeatInterval::YEAR))
                return "the repeat interval " + std::to_string(static_cast<int>(n.Repeat)) + " of " + n.Identifier +
                       " is not one of the seven";
            if (n.TimesDelivered < 0)
                return "the delivery count " + std::to_string(n.TimesDelivered) + " of " + n.Identifier + " is negative";
        }
    return {};
}
} // namespace

void NotificationSchedule::Load() {
    if (FilePath.empty()) return;
    auto file = engine::FileSystem::ReadRegularFile(FilePath, MaxFileBytes);
    // Data keeps its defaults: nothing scheduled, and numbering from 1.
    if (file.Is(engine::ReadFailure::Missing)) return;
    if (!file) {
        // Perhaps a good schedule that cannot be opened just now: leave it for a later run.
        WritesOff = true;
        Error = "Local notifications: " + file.Error() +
                "; starting with an empty schedule, and this run does not write over the file";
        engine::Log::Error(Error);
        return;
    }
    // Read into a separate record, so a file that fails halfway or holds a bad value leaves Data
    // untouched.
    Record loaded;
    auto read = engine::json::FromJsonOverwrite(*file, loaded);
    const std::string problem =
        read ? OutOfRange(loaded.RegisteredTypes, loaded.NextNumber, loaded.Scheduled, loaded.Delivered) : read.Error();
    if (!problem.empty()) {
        Error = "Local notifications: cannot read " + FilePath + " (" + problem + "); starting with an empty schedule";
        engine::Log::Error(Error);
        // Keep the unreadable file for a person to look at rather than overwriting it silently.
        (void)engine::FileSystem::WriteAtomic(FilePath + ".unreadable", *file);
        return;
    }
    for (auto* list : {&loaded.Scheduled, &loaded.Delivered})
        for (auto& n : *list) n.UnpackUserInfo();
    Data = std::move(loaded);
}

void NotificationSchedule::Flush() {
    // The exchange clears Dirty even for a memory-only schedule or with writes off, so
    // HasUnwrittenChanges does not stay true there.
    if (!std::exchange(Dirty, false) || FilePath.empty() || WritesOff) return;
    ++Writes;
    Record out = Data;
    for (auto* list : {&out.Scheduled, &out.Delivered})
        for (auto& n : *list) n.PackUserInfo();
    if (auto r = engine::FileSystem::WriteAtomic(FilePath, engine::json::ToJson(out, true)); !r) {
        Error = "Local notifications: cannot write " + FilePath + ": " + r.Error();
        engine::Log::Error(Error);
    }
}

void NotificationSchedule::CancelAll() {
    Data.Scheduled.clear();
    Changed();
}

void NotificationSchedule::ClearDelivered() {
    Data.Delivered.clear();
    Changed();
}

void NotificationSchedule::RegisterTypes(int typeMask) {
    // Unknown bits are dropped, which keeps the mask within the range Load accepts.
    Data.RegisteredTypes = typeMask & AllNotificationTypes;
    Changed();
}

std::string NotificationSchedule::Schedule(LocalNotification notification) {
    const int number = Data.NextNumber;
    // Capped so that the stored number also passes the range check of the next Load.
    Data.NextNumber = std::min(engine::SaturatingAdd(number, 1), MaxNumber);
    notification.Identifier = "local-" + std::to_string(number);
    // Kept to what the next run reads back.
    notification.FireDate = std::clamp<std::int64_t>(notification.FireDate, 0, MaxFireDate);
    // Derived after the clamp, so the text and the number name the same moment.
    notification.FireDateLocal = FormatLocalTime(notification.FireDate);
    notification.TimesDelivered = 0;
    Data.Scheduled.push_back(notification);
    Changed();
    return notification.Identifier;
}

std::vector<LocalNotification> NotificationSchedule::CollectDue() {
    // Read once, so all reminders in this pass are judged against the same moment.
    const std::int64_t now = Now();
    std::vector<LocalNotification> due;
    for (auto it = Data.Scheduled.begin(); it != Data.Scheduled.end();) {
        if (it->FireDate > now) {
            ++it;
            continue;
        }
        it->TimesDelivered = engine::SaturatingAdd(it->TimesDelivered, 1);
        // Copied before the fire date moves on, so the delivered copy carries the date that came
        // due and the raised count.
        due.push_back(*it);
        const std::int64_t step = RepeatSeconds(it->Repeat);
        if (step > 0) {
            // Deliveries missed while the game was closed are shown once, not once each: the
            // next one is the first whole step after now. The lateness is taken unsigned, so
            // it is exact for any two dates with the fire date not after now.
            const std::uint64_t late = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(it->FireDate);
            const auto intoStep = static_cast<std::int64_t>(late % static_cast<std::uint64_t>(step));
            it->FireDate = engine::SaturatingAdd(now, step - intoStep);
            it->FireDateLocal = FormatLocalTime(it->FireDate);
            ++it;
        } else {
            it = Data.Scheduled.erase(it);
        }
    }
    // Returning before Changed keeps frames with nothing due from causing a file write.
    if (due.empty()) return due;
    // Stable, so reminders with equal fire dates keep their order in the schedule.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.FireDate < b.FireDate; });
    for (auto& n : due) Data.Delivered.push_back(n);
    Changed();
    return due;
}

} // namespace platform

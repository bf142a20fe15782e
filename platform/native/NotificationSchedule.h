#pragma once
// The desktop's local-notification centre: scheduled reminders kept in a JSON file of the
// persistent data directory ("LocalNotifications.json"), so a reminder set in one run is still
// pending in the next, plus the delivered ones until they are cleared. Changes are gathered
// and written together by Flush (the frame loop calls it at the end of every frame, and the
// schedule flushes when it closes), so the run of calls the game makes at start or on pause
// costs one write, not one per call; the write replaces the file atomically and durably. A missing file is an empty schedule; one that is not a schedule this
// code could have written (not JSON, values out of range) is set aside as "<file>.unreadable"
// with an error and the schedule starts empty; one that cannot be read at all (no permission,
// not a regular file, larger than MaxFileBytes) is left as it is and this run writes nothing.
#include "platform/native/LocalNotification.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class NotificationSchedule {
public:
    using Clock = std::function<std::int64_t()>; // seconds since the Unix epoch

    static constexpr const char* FileName = "LocalNotifications.json";
    static constexpr std::size_t MaxFileBytes = 1 << 20;
    // Fire dates run from the epoch to the end of the year 9999; numbering stops at a billion.
    static constexpr std::int64_t MaxFireDate = 253402300799;
    static constexpr int MaxNumber = 1'000'000'000;

    // `path` empty: kept in memory only.
    explicit NotificationSchedule(std::string path, Clock clock = {});
    ~NotificationSchedule();
    NotificationSchedule(const NotificationSchedule&) = delete;
    NotificationSchedule& operator=(const NotificationSchedule&) = delete;

    const std::string& Path() const { return FilePath; }
    std::int64_t Now() const;

    void CancelAll();
    void ClearDelivered();
    void RegisterTypes(int typeMask);
    int RegisteredTypes() const { return Data.RegisteredTypes; }
    // Adds a copy with a fresh identifier ("local-1", "local-2", ...) and returns it.
    std::string Schedule(LocalNotification notification);
    const std::vector<LocalNotification>& Scheduled() const { return Data.Scheduled; }
    const std::vector<LocalNotification>& Delivered() const { return Data.Delivered; }

    // Delivers every reminder whose fire date has come: it joins the delivered list and either
    // moves on by its repeat interval (past deliveries missed while the game was closed count
    // once) or leaves the schedule. Returns the delivered copies in fire-date order.
    std::vector<LocalNotification> CollectDue();

    // Writes the changes made since the last write, if any.
    void Flush();
    bool HasUnwrittenChanges() const { return Dirty; }
    // How many times this schedule has written its file.
    int FileWrites() const { return Writes; }

    std::string LastError() const { return Error; }

private:
    struct Record {
        int RegisteredTypes = 0;
        int NextNumber = 1;
        std::vector<LocalNotification> Scheduled;
        std::vector<LocalNotification> Delivered;
        template <typename V>
        void Reflect(V& v) {
            v("RegisteredTypes", RegisteredTypes);
            v("NextNumber", NextNumber);
            v("Scheduled", Scheduled);
            v("Delivered", Delivered);
        }
    };
    void Load();
    void Changed() { Dirty = true; }

    std::string FilePath;
    Clock Now_;
    Record Data;
    std::string Error;
    bool WritesOff = false;
    bool Dirty = false;
    int Writes = 0;
};

} // namespace platform

/*
 * Reads a file's identity, size and times with one stat call, and the wall clock in the same
 * nanosecond unit, so the two can be subtracted.
 */
#include "engine/scene/ResourceCache.h"

#include <sys/stat.h>
#include <time.h>

namespace engine {

std::optional<FileStamp> FileStamp::Of(const std::string& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    auto nanos = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
    FileStamp stamp;
    stamp.Device = static_cast<unsigned long long>(st.st_dev);
    stamp.Inode = static_cast<unsigned long long>(st.st_ino);
    stamp.Size = static_cast<long long>(st.st_size);
    stamp.Modified = nanos(st.st_mtim);
    // The change time moves even when a file's modification time is set back, so such a rewrite
    // still alters the stamp.
    stamp.Changed = nanos(st.st_ctim);
    return stamp;
}

long long FileStamp::Now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

} // namespace engine

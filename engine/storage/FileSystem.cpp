#include "engine/storage/FileSystem.h"

#include "engine/storage/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace engine {
namespace {
std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string RandomHex() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        static std::atomic<std::uint64_t> counter{0};
        bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    return text;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Removes the temporaries of `path` that no writer holds any more: those of a game killed
// mid-write. A live writer holds its lock from just after creating the file to the rename.
void RemoveLeftoverTemporaries(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string dir = target.parent_path().string();
    const std::string prefix = target.filename().string() + ".tmp-";
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return;
    const int dirFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(named.st_mode)) { // never one of ours: someone planted it
            ::unlinkat(dirFd, entry->d_name, 0);
            continue;
        }
        if (!S_ISREG(named.st_mode)) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev && held.st_nlink > 0)
            ::unlinkat(dirFd, entry->d_name, 0); // still holding the lock, so no writer can be using it
        ::close(fd);
    }
    ::closedir(listing);
}

std::mutex ScratchLock;
std::string ScratchFolder; // with its trailing separator; empty when there is none

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

void FileSystem::SetScratchFolder(const std::string& folder) {
    std::lock_guard lock(ScratchLock);
    ScratchFolder = folder;
    while (ScratchFolder.size() > 1 && ScratchFolder.back() == '/') ScratchFolder.pop_back();
    if (!ScratchFolder.empty() && ScratchFolder != "/") ScratchFolder += '/';
    else ScratchFolder.clear(); // the root is never scratch
}

bool FileSystem::IsScratch(std::string_view path) {
    std::lock_guard lock(ScratchLock);
    return !ScratchFolder.empty() && path.size() > ScratchFolder.size() && path.starts_with(ScratchFolder) &&
           path.find("/../", ScratchFolder.size() - 1) == std::string_view::npos && !path.ends_with("/..");
}

Status FileSystem::WriteAtomic(const std::string& path, std::string_view bytes) {
    // A scratch file shares its folder with no other writer and need not outlive a crash:
    // there is nothing to sweep, and its temporary is neither locked nor synced. The rename
    // still replaces the file whole for anyone reading it meanwhile.
    const bool durable = !IsScratch(path);
    if (durable) RemoveLeftoverTemporaries(path);

    constexpr int Attempts = 8;
    std::string tmp;
    int fd = -1;
    for (int attempt = 1; fd < 0; ++attempt) {
        tmp = TemporaryPrefix(path) + RandomHex();
        // Exclusive and not through a link: whatever already sits at this name is never written.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST && attempt < Attempts) continue;
            return Fail(Errno("cannot create", tmp));
        }
        // A sweep by another game on this folder can only take the file between the create
        // and the lock; it unlinks while holding the lock, which this then finds.
        struct stat st {};
        if (durable && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            if (attempt >= Attempts) return Fail("cannot create " + tmp + ": removed while being created");
        }
    }
    auto fail = [&](Failure<> r) -> Status {
        ::unlink(tmp.c_str());
        ::close(fd);
        return r;
    };
    if (WriteAll(fd, bytes) < bytes.size()) return fail(Fail(Errno("cannot write", tmp)));
    if (!durable) {
        // Nothing synced the bytes, so a failed close may have lost some: it is looked at first.
        if (::close(std::exchange(fd, -1)) != 0) return fail(Fail(Errno("cannot write", tmp)));
        if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(Fail(Errno("cannot replace", path)));
        return {};
    }
    if (::fsync(fd) != 0) return fail(Fail(Errno("cannot sync", tmp)));
    // Renamed while the lock is still held, so no sweep can take the file first.
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(Fail(Errno("cannot replace", path)));
    ::close(fd); // the bytes are synced and in place; nothing a failed close could lose
    SyncDirectory(Parent(path)); // makes the rename itself durable
    return {};
}

Result<std::string, ReadFailure> FileSystem::ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    auto unreadable = [](std::string why) { return engine::Fail(ReadFailure::Unreadable, std::move(why)); };
    // Non-blocking so that a FIFO in the file's place opens at once instead of waiting for
    // a writer; it is then refused like every other thing that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return engine::Fail(errno == ENOENT ? ReadFailure::Missing : ReadFailure::Unreadable, Errno("cannot open", path));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        auto r = unreadable(Errno("cannot examine", path));
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return unreadable(path + " is " + KindOf(st.st_mode) + ", not a regular file");
    }
    auto tooLarge = [&](unsigned long long size) {
        return unreadable(path + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                          " bytes a file of this kind may hold");
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge(static_cast<unsigned long long>(st.st_size));
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes) break; // grew past the cap while being read
            text.resize(std::min(maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto r = unreadable(Errno("cannot read", path));
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return tooLarge(got);
    text.resize(got);
    return text;
}

Result<std::string> FileSystem::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(Errno("cannot open", path));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Fail(Errno("cannot read", path));
    return ss.str();
}

Status FileSystem::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(Errno(("cannot rename " + from + " to").c_str(), to));
    SyncDirectory(Parent(to));
    return {};
}

bool FileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Status FileSystem::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(Errno("cannot delete", path));
    return {};
}

Status FileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return Fail("cannot create directory " + path + ": " + ec.message());
    return {};
}

// What std::filesystem's `a / b` gives on this system, without building two paths: an
// absolute `b` stands alone, otherwise one separator goes between a named `a` and `b`.
std::string FileSystem::Join(std::string_view a, std::string_view b) {
    if (b.starts_with('/') || a.empty()) return std::string(b);
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out.append(a);
    if (a.back() != '/') out += '/';
    out.append(b);
    return out;
}

std::string FileSystem::Parent(std::string_view path) {
    return std::filesystem::path(path).parent_path().string();
}

} // namespace engine

#include "engine/storage/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {
std::string Errno(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}
} // namespace

FileResult FileSystem::WriteAtomic(const std::string& path, std::string_view bytes) {
    const std::string dir = Parent(path);
    // One temporary name per target: a write cut short by a crash leaves at most this one
    // file behind, and the next write replaces it.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, Errno("cannot create", tmp)};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            FileResult r{false, Errno("cannot write", tmp)};
            ::close(fd);
            ::unlink(tmp.c_str());
            return r;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        FileResult r{false, Errno("cannot sync", tmp)};
        ::close(fd);
        ::unlink(tmp.c_str());
        return r;
    }
    if (::close(fd) != 0) {
        FileResult r{false, Errno("cannot close", tmp)};
        ::unlink(tmp.c_str());
        return r;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        FileResult r{false, Errno("cannot replace", path)};
        ::unlink(tmp.c_str());
        return r;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::optional<std::string> FileSystem::ReadAll(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = Errno("cannot open", path);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = Errno("cannot read", path);
        return std::nullopt;
    }
    return ss.str();
}

bool FileSystem::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

FileResult FileSystem::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return {false, Errno("cannot delete", path)};
    return {};
}

FileResult FileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return {false, "cannot create directory " + path + ": " + ec.message()};
    return {};
}

std::string FileSystem::Join(std::string_view a, std::string_view b) {
    return (std::filesystem::path(a) / std::filesystem::path(b)).string();
}

std::string FileSystem::Parent(std::string_view path) {
    return std::filesystem::path(path).parent_path().string();
}

} // namespace engine

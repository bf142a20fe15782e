#pragma once
// A folder of this test process's own under the system's temporary folder, for fixtures the
// tests of one process share (generated clips, screenshots). Made when first asked for and
// removed when the process ends, so a suite run leaves nothing behind in /tmp. A forked child
// that exits never removes its parent's folder.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testsupport {

class ProcessTempDir {
public:
    explicit ProcessTempDir(const std::string& prefix)
        : Path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))),
          Owner(::getpid()) {
        std::filesystem::create_directories(Path);
    }
    ~ProcessTempDir() {
        if (::getpid() != Owner) return;
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    ProcessTempDir(const ProcessTempDir&) = delete;
    ProcessTempDir& operator=(const ProcessTempDir&) = delete;

    std::string File(const std::string& name) const { return (Path / name).string(); }

    const std::filesystem::path Path;

private:
    const pid_t Owner;
};

} // namespace testsupport

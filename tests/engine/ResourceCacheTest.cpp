// Parsed resources kept across scene builds, on real files: a kept value is handed out only
// while its file is exactly as it was read, and never when the file could have changed
// unseen within one tick of the file clock.
#include "support/TempDir.h"

#include "engine/scene/ResourceCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

using engine::ResourceCache;
using testsupport::TempDir;

namespace {

// Writes the file and gives it a modification time of its own, so two writes in one tick
// of the file clock still differ (the settling test covers writes that do not).
void Write(const std::string& path, const std::string& text) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static long seconds = 1'000'000;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ++seconds;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A cache of file contents that counts its reads.
struct Counted {
    ResourceCache<std::string> Cache{std::chrono::nanoseconds(0)};
    int Reads = 0;
    std::string Get(const std::string& path, std::string_view part = {}) {
        auto value = Cache.Get(path, part, [&]() -> std::shared_ptr<const std::string> {
            ++Reads;
            if (!std::filesystem::exists(path)) return nullptr;
            return std::make_shared<const std::string>(Read(path));
        });
        return value ? *value : "<none>";
    }
};

TEST(ResourceCache, KeepsAValueWhileItsFileIsUnchangedAndReadsAnyChange) {
    TempDir dir;
    const std::string path = dir.File("character.json");
    struct Case {
        const char* Change;
        std::function<void()> Apply;
        std::string Expect;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, "first"},
        {"rewritten in place, same size", [&] { Write(path, "again"); }, "again"},
        {"grown", [&] { Write(path, "longer text"); }, "longer text"},
        {"replaced by a renamed copy",
         [&] {
             Write(path + ".tmp", "moved in!!");
             std::filesystem::rename(path + ".tmp", path);
         },
         "moved in!!"},
        {"removed", [&] { std::filesystem::remove(path); }, "<none>"},
        {"written again after removal", [&] { Write(path, "back"); }, "back"},
    };
    Counted c;
    Write(path, "first");
    EXPECT_EQ(c.Get(path), "first");
    EXPECT_EQ(c.Reads, 1);
    for (const auto& k : cases) {
        k.Apply();
        const int before = c.Reads;
        EXPECT_EQ(c.Get(path), k.Expect) << k.Change;
        if (std::string_view(k.Change) == "nothing") EXPECT_EQ(c.Reads, before) << "an unchanged file is not read again";
        else EXPECT_EQ(c.Reads, before + 1) << k.Change;
        // And the value just read is kept from then on (a missing file keeps nothing).
        const int after = c.Reads;
        EXPECT_EQ(c.Get(path), k.Expect) << k.Change;
        EXPECT_EQ(c.Reads, after + (k.Expect == "<none>" ? 1 : 0)) << k.Change;
    }
}

TEST(ResourceCache, PartsOfOneFileAreKeptApart) {
    TempDir dir;
    const std::string path = dir.File("index.json");
    Write(path, "list");
    ResourceCache<std::string> cache{std::chrono::nanoseconds(0)};
    auto get = [&](std::string_view part) {
        return *cache.Get(path, part, [&] { return std::make_shared<const std::string>(std::string(part)); });
    };
    EXPECT_EQ(get("players"), "players");
    EXPECT_EQ(get("opponents"), "opponents");
    EXPECT_EQ(get("players"), "players");
}

TEST(ResourceCache, AFileChangedWithinTheFileClocksTickIsReadAgain) {
    // Two writes of the same size in quick succession can leave every file time as it was:
    // a value read so soon after a change is not trusted until the file has settled.
    TempDir dir;
    const std::string path = dir.File("character.json");
    ResourceCache<std::string> cache; // the game's settling time
    int reads = 0;
    auto get = [&] {
        return *cache.Get(path, [&] {
            ++reads;
            return std::make_shared<const std::string>(Read(path));
        });
    };
    auto overwrite = [&](const char* text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    };
    overwrite("aaaa");
    EXPECT_EQ(get(), "aaaa");
    overwrite("bbbb");
    EXPECT_EQ(get(), "bbbb");
    EXPECT_EQ(get(), "bbbb");
    EXPECT_EQ(reads, 3) << "nothing read right after a change is kept";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(get(), "bbbb");
    EXPECT_EQ(get(), "bbbb");
    EXPECT_EQ(reads, 4) << "once the file has settled, what was read from it is kept";
}

} // namespace

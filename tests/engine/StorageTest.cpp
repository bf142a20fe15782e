// The atomic write and the preference store on real files.
#include "support/GameProcess.h"

#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::FileSystem;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.Path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, std::string(10000, 'x')));
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "short"));
    EXPECT_EQ(ReadFile(path), "short");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});
    ASSERT_TRUE(FileSystem::WriteAtomic(path, ""));
    EXPECT_EQ(ReadFile(path), "");
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "old"));
    std::filesystem::create_directory(path + ".tmp"); // the temporary file cannot be made
    auto r = FileSystem::WriteAtomic(path, "new");
    EXPECT_FALSE(r);
    EXPECT_NE(r.Error.find(path), std::string::npos) << r.Error;
    EXPECT_EQ(ReadFile(path), "old");

    auto missingDir = FileSystem::WriteAtomic(dir.File("no/such/dir/file"), "x");
    EXPECT_FALSE(missingDir);
}

TEST(AtomicWrite, LeftoverTemporaryFileIsReplaced) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    dir.Write("save.json.tmp", "half a save from a crash");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "whole"));
    EXPECT_EQ(ReadFile(path), "whole");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});
}

TEST(FileSystemOps, ReadRemoveExists) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(FileSystem::ReadAll(dir.File("none"), &error));
    EXPECT_NE(error.find("none"), std::string::npos);
    EXPECT_TRUE(FileSystem::Remove(dir.File("none"))); // nothing to remove is fine
    dir.Write("f", "x");
    EXPECT_TRUE(FileSystem::Exists(dir.File("f")));
    EXPECT_TRUE(FileSystem::Remove(dir.File("f")));
    EXPECT_FALSE(FileSystem::Exists(dir.File("f")));
}

TEST(PreferenceStore, KeepsValuesAcrossOpensAndSurvivesAGarbageFile) {
    TempDir dir;
    const std::string path = dir.File("preferences.json");
    {
        engine::Preferences prefs;
        prefs.Open(path);
        prefs.SetInt("ConsentGiven", 1);
        prefs.SetFloat("Volume", 0.25f);
        prefs.SetString("Name", "Bruno");
    }
    engine::Preferences again;
    again.Open(path);
    EXPECT_EQ(again.GetInt("ConsentGiven"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(again.GetString("Name"), "Bruno");
    EXPECT_EQ(again.GetInt("Name", 7), 7); // wrong type: the fallback
    again.DeleteKey("Name");
    EXPECT_FALSE(again.HasKey("Name"));

    dir.Write("preferences.json", "{ not json");
    engine::Log::SetConsole(false);
    engine::LogCapture log;
    engine::Preferences broken;
    broken.Open(path);
    EXPECT_EQ(broken.GetInt("ConsentGiven", 2), 2);
    EXPECT_EQ(log.Lines().size(), 1u);
    engine::Log::SetConsole(true);
}

} // namespace

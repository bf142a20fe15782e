// The atomic write and the preference store on real files.
#include "support/GameProcess.h"
#include "support/KilledWriter.h"
#include "support/ScopedLimit.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

using engine::FileSystem;
using engine::ReadFailure;
using testsupport::ReadFile;
using testsupport::ScopedLimit;
using testsupport::TempDir;

namespace {

// Exercises atomic writes, capped reads and the preference store on real files in temporary
// folders, checking both what a file holds and which names remain beside it. Trouble is produced
// for real: resource limits, planted links, held locks, and writers that are forked or killed. The
// preference tests build on the same writer, so their folder listings also show whether its
// temporaries were cleared. Limits, the scratch folder and console logging belong to the whole
// process, so tests undo them by scope or by hand. Names are sorted because directory iteration
// has no fixed order.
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
    // The long write comes first on purpose: "short" laid over 10000 bytes without replacing the
    // file would leave 9995 of the x's behind it.
    ASSERT_TRUE(FileSystem::WriteAtomic(path, std::string(10000, 'x')));
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "short"));
    EXPECT_EQ(ReadFile(path), "short");
    // Comparing the full listing catches a leftover under any name, not just the expected
    // temporary one.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});
    // Empty content is a real write that replaces the five bytes, not a request to do nothing.
    ASSERT_TRUE(FileSystem::WriteAtomic(path, ""));
    EXPECT_EQ(ReadFile(path), "");
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "old"));
    {
        // The payload is 100 bytes and a file may grow to 10, so the write can start but not
        // finish. The braces lift the limit before the checks that follow.
        ScopedLimit full(RLIMIT_FSIZE, 10); // storage full, for root too
        auto r = FileSystem::WriteAtomic(path, std::string(100, 'n'));
        EXPECT_FALSE(r);
        // The error has to name the file the caller asked for, so that a log line is enough to
        // find it.
        EXPECT_NE(r.Error().find(path), std::string::npos) << r.Error();
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});

    // Missing parent folders are reported as a failure; the writer does not create them.
    auto missingDir = FileSystem::WriteAtomic(dir.File("no/such/dir/file"), "x");
    EXPECT_FALSE(missingDir);
}

// Whatever sits at the old fixed temporary name, or at one of ours, is never written through.
TEST(AtomicWrite, NeverWritesThroughALinkPlantedBesideTheFile) {
    TempDir dir, outside;
    const std::string path = dir.File("save.json");
    const std::string victim = outside.Write("victim", "not the game's");
    std::filesystem::create_symlink(victim, path + ".tmp");
    // The prefix plus sixteen hex digits has the shape of the writer's own temporary names, so
    // this link looks like one of its leftovers.
    std::filesystem::create_symlink(victim, FileSystem::TemporaryPrefix(path) + "0123456789abcdef");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "whole"));
    EXPECT_EQ(ReadFile(victim), "not the game's");
    // symlink_status does not follow links. If a planted link had been moved into place, reading
    // through it could still give the right text, but this check would fail.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(ReadFile(path), "whole");
}

// A game killed mid-write leaves its temporary; the next write removes it, but never the one a
// live writer (another game on the same folder) still holds.
TEST(AtomicWrite, LeftoversOfAKilledWriterGoAndALiveWritersTemporaryStays) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    const std::string dead = dir.Write("save.json.tmp-00000000deadbeef", "half a save from a crash");
    // Both leftovers have names of the same shape and neither was made by a running writer. The
    // lock taken below is the one thing that tells them apart.
    const std::string live = dir.Write("save.json.tmp-00000000000a11fe", "being written");
    // An flock lock belongs to the open file description, so a lock held through this descriptor
    // conflicts with one tried through another open, even inside one process. That lets the test
    // play the live writer itself, and read-only access is enough for it.
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "whole"));
    ::close(held);
    EXPECT_EQ(ReadFile(path), "whole");
    EXPECT_FALSE(FileSystem::Exists(dead));
    EXPECT_TRUE(FileSystem::Exists(live));
    // Closing the descriptor released the lock, so the same file that survived the first write is
    // now an ordinary leftover and is swept.
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "again")); // no one holds it now
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});
}

// Two games on one data folder saving at once: every state of the file is one whole write.
TEST(AtomicWrite, TwoWritersOnOneFileNeverMix) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    // The two contents differ in both letter and length, so a blend, a truncated file or a long
    // one with a stale tail equals neither.
    const std::string a(20000, 'a'), b(30000, 'b');
    // Seeding the file means the first read below already finds a whole state, even if neither
    // child has written yet.
    ASSERT_TRUE(FileSystem::WriteAtomic(path, a));
    std::vector<pid_t> writers;
    for (const std::string* bytes : {&a, &b}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, which skips destructors and the test framework's own
        // shutdown; a normal return would run the parent's cleanup, including that of the shared
        // folder, a second time. Exit code 1 reports a failed write.
        if (pid == 0) {
            for (int i = 0; i < 150; ++i)
                if (!FileSystem::WriteAtomic(path, *bytes)) ::_exit(1);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    int mixed = 0, reads = 0;
    bool done[2] = {false, false};
    int status[2] = {0, 0};
    // Reads are sampled until both children finish, with 20 seconds as the upper bound so that a
    // stuck writer cannot spin this loop for good.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !(done[0] && done[1]) && std::chrono::steady_clock::now() < until; ++reads) {
        const std::string now = ReadFile(path);
        if (now != a && now != b) ++mixed;
        for (int i = 0; i < 2; ++i) {
            int s = 0;
            // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
            // ended. The done flag matters because a child can be collected only once.
            if (!done[i] && ::waitpid(writers[i], &s, WNOHANG) == writers[i]) done[i] = true, status[i] = s;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // A writer that outlived the deadline is waited for here. Without this its status would
        // stay 0, which reads as a clean exit.
        if (!done[i]) ::waitpid(writers[i], &status[i], 0);
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0) << "every write of both writers lands";
    }
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"save.json"});
}

// What may stand where the game's own file should be: only a regular file within the cap is
// read; the rest is "missing" or "unreadable", with the reason, and never blocks.
TEST(RegularFileRead, TakesOnlyRegularFilesWithinTheCap) {
    // Permission bits do not stop root from reading, so the "no permission" row cannot fail as
    // expected when the tests run as root.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* Name;
        std::function<std::string(const TempDir&)> Make; // returns the path to read
        std::optional<ReadFailure> Fails; // none: the whole file is read
        // Empty for the rows that succeed; searching for an empty string matches at position 0, so
        // the shared check on the error text holds for them too.
        const char* Reason;
    };
    // Every row is read with a cap of 1000 bytes, which is inclusive: 1000 spaces are accepted and
    // 1001 are refused, with both numbers in the message.
    const std::vector<Case> cases = {
        {"a regular file", [](const TempDir& d) { return d.Write("f", "{}"); }, std::nullopt, ""},
        {"exactly at the cap", [](const TempDir& d) { return d.Write("f", std::string(1000, ' ')); }, std::nullopt, ""},
        {"a link to a regular file",
         [](const TempDir& d) {
             std::filesystem::create_symlink(d.Write("real", "{}"), d.File("f"));
             return d.File("f");
         },
         std::nullopt, ""},
        {"nothing", [](const TempDir& d) { return d.File("f"); }, ReadFailure::Missing, "No such file"},
        {"a link to nothing",
         [](const TempDir& d) {
             // A dangling link counts as missing, the same as no file at all, because following it
             // ends at a name that does not exist.
             std::filesystem::create_symlink(d.File("gone"), d.File("f"));
             return d.File("f");
         },
         ReadFailure::Missing, "No such file"},
        {"one byte over the cap", [](const TempDir& d) { return d.Write("f", std::string(1001, ' ')); },
         ReadFailure::Unreadable, "1001 bytes, more than the 1000"},
        {"a directory",
         [](const TempDir& d) {
             std::filesystem::create_directory(d.File("f"));
             return d.File("f");
         },
         ReadFailure::Unreadable, "is a directory"},
        {"a FIFO",
         [](const TempDir& d) {
             ::mkfifo(d.File("f").c_str(), 0644);
             // Nothing opens the other end of this FIFO, so a plain blocking open for reading
             // would wait forever and hang the test instead of failing it.
             return d.File("f");
         },
         ReadFailure::Unreadable, "is a FIFO"},
        {"a link to /dev/zero",
         [](const TempDir& d) {
             // The device yields bytes without end, so it has to be refused by its type; reading
             // until end of file would not finish.
             std::filesystem::create_symlink("/dev/zero", d.File("f"));
             return d.File("f");
         },
         ReadFailure::Unreadable, "is a character device"},
        {"a link to itself",
         [](const TempDir& d) {
             // Following this link runs into the system's limit on link depth. Something does sit
             // at the path, so the result is "unreadable" rather than "missing".
             std::filesystem::create_symlink(d.File("f"), d.File("f"));
             return d.File("f");
         },
         ReadFailure::Unreadable, "symbolic links"},
        {"no permission",
         [](const TempDir& d) {
             const std::string f = d.Write("f", "{}");
             std::filesystem::permissions(f, std::filesystem::perms::none);
             return f;
         },
         ReadFailure::Unreadable, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (root && std::string_view(c.Name) == "no permission") {
            std::cout << "note: row \"no permission\": root reads any file (the acceptance test "
                         "drops root's override for this case)\n";
            continue;
        }
        TempDir dir;
        const std::string path = c.Make(dir);
        auto read = FileSystem::ReadRegularFile(path, 1000);
        if (c.Fails) EXPECT_TRUE(read.Is(*c.Fails)) << read.Error();
        else EXPECT_TRUE(read) << read.Error();
        // The text is checked as well as the kind, since several rows share Unreadable and would
        // otherwise pass for the wrong reason.
        EXPECT_NE(read.Error().find(c.Reason), std::string::npos) << read.Error();
    }

    TempDir dir;
    // The file is made before the limit is set, because creating it needs a descriptor too.
    const std::string file = dir.Write("f", "{}");
    ScopedLimit noFiles(RLIMIT_NOFILE, ScopedLimit::NoMoreFiles());
    auto read = FileSystem::ReadRegularFile(file, 1000);
    // The file exists and is fine, so running out of descriptors must not be reported as Missing:
    // a caller could take that for a first run and start afresh over good data.
    EXPECT_TRUE(read.Is(ReadFailure::Unreadable));
    EXPECT_NE(read.Error().find("Too many open files"), std::string::npos) << read.Error();
}

// A scratch folder's writes skip the syncs and the sweep, but still replace the file whole,
// never through a planted link, and keep the old file when they fail; a folder that only
// shares the name's start, or a path that climbs out, is not scratch.
TEST(AtomicWrite, ScratchFolderWritesStayWholeWithoutTheSweep) {
    TempDir scratch, outside;
    // A failed ASSERT returns from the test early, so the setting is undone by a destructor. Being
    // declared after the two folders, it runs before they are destroyed.
    struct Reset {
        ~Reset() { FileSystem::SetScratchFolder({}); }
    } reset;
    // Set with a trailing slash while the paths below are built without one, so both spellings
    // have to mean the same folder.
    FileSystem::SetScratchFolder(scratch.Str() + "/");
    const std::string path = scratch.File("save.json");

    // A plain prefix test would get several rows wrong. For a folder /t/a, the path
    // /t/ax/save.json starts with the same text but is a sibling, and /t/a/../save.json climbs
    // out. The folder itself does not count as scratch, even when spelled "/sub/..".
    const std::pair<std::string, bool> paths[] = {
        {path, true},
        {scratch.Str(), false},
        {scratch.Str() + "/", false},
        {scratch.Str() + "x/save.json", false},
        {scratch.Str() + "/../save.json", false},
        {scratch.Str() + "/sub/..", false},
        {outside.File("save.json"), false},
    };
    for (const auto& [p, scratchy] : paths) EXPECT_EQ(FileSystem::IsScratch(p), scratchy) << p;

    const std::string dead = scratch.Write("save.json.tmp-00000000deadbeef", "half a save");
    const std::string victim = outside.Write("victim", "not the game's");
    std::filesystem::create_symlink(victim, FileSystem::TemporaryPrefix(path) + "0123456789abcdef");
    ASSERT_TRUE(FileSystem::WriteAtomic(path, std::string(10000, 'x')));
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "short"));
    EXPECT_EQ(ReadFile(path), "short");
    EXPECT_EQ(ReadFile(victim), "not the game's");
    EXPECT_TRUE(FileSystem::Exists(dead)); // no sweep in a folder no one else writes to
    {
        // Skipping the syncs does not loosen the failure rule: 100 bytes against a limit of 10
        // must fail and leave "short" in place.
        ScopedLimit full(RLIMIT_FSIZE, 10);
        auto r = FileSystem::WriteAtomic(path, std::string(100, 'n'));
        EXPECT_FALSE(r);
        EXPECT_NE(r.Error().find(path), std::string::npos) << r.Error();
    }
    EXPECT_EQ(ReadFile(path), "short");
    // The two extra names are the ones planted above. A temporary left by the failed write would
    // show up as a fourth entry.
    EXPECT_EQ(Names(scratch), (std::vector<std::string>{"save.json", "save.json.tmp-00000000deadbeef",
                                                        "save.json.tmp-0123456789abcdef"}));

    // An empty folder turns the scratch rule off. The same path then gets the ordinary write,
    // whose sweep removes the unlocked leftover that the scratch writes had left alone.
    FileSystem::SetScratchFolder({});
    EXPECT_FALSE(FileSystem::IsScratch(path));
    ASSERT_TRUE(FileSystem::WriteAtomic(path, "durable"));
    EXPECT_EQ(ReadFile(path), "durable");
    EXPECT_FALSE(FileSystem::Exists(dead));
}

// Join gives what std::filesystem's `/` gives.
TEST(FileSystemOps, JoinMatchesPathAppend) {
    // The rows cover the odd rules of path append: an absolute right side replaces the left ("a"
    // and "/b" give "/b"), an empty right side adds a separator ("a" gives "a/"), and existing
    // slashes are neither doubled nor collapsed.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "b"}, {"a/", "b"}, {"", "b"},   {"a", ""},      {"", ""},          {"/", "b"},         {"a", "/b"},
        {"a/.", "b"}, {"a//", "b"}, {"/x/y", "c/d"}, {"/x/y/", "/"}, {"rel/dir", "SavedGame.json"}, {".", ".."}};
    for (const auto& [a, b] : cases)
        EXPECT_EQ(FileSystem::Join(a, b), (std::filesystem::path(a) / std::filesystem::path(b)).string())
            << "'" << a << "' + '" << b << "'";
}

TEST(FileSystemOps, ReadRemoveExists) {
    TempDir dir;
    auto none = FileSystem::ReadAll(dir.File("none"));
    EXPECT_FALSE(none);
    EXPECT_NE(none.Error().find("none"), std::string::npos);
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
        // Nothing calls Flush here, so the values must have reached the file by the time this
        // store is destroyed at the closing brace.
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
    // The warning about the bad file is expected, so it is kept off the console; the capture still
    // receives it and is checked for exactly one line.
    engine::Log::SetConsole(false);
    engine::LogCapture log;
    engine::Preferences broken;
    broken.Open(path);
    EXPECT_EQ(broken.GetInt("ConsentGiven", 2), 2);
    EXPECT_EQ(log.Lines().size(), 1u);
    engine::Log::SetConsole(true);
}

// The changes of one frame reach the file in one write at its end; a frame that changes
// nothing writes nothing; a pause and the end of the run write at once.
TEST(PreferenceStore, WritesOncePerFrameAndAtPauseAndAtTheEnd) {
    TempDir dir;
    const std::string path = dir.File("preferences.json");
    // Parsing with exceptions turned off gives a non-object for bad text, so an unusable file and
    // an absent key both come back as -1, a value the test does not store.
    auto onDisk = [&](const char* key) {
        const auto json = nlohmann::json::parse(ReadFile(path), nullptr, false);
        return json.is_object() && json.contains(key) ? json[key].get<int>() : -1;
    };
    engine::EngineConfig config;
    config.Headless = true;
    config.DataDir = dir.Path;
    {
        engine::Engine eng(config);
        auto& prefs = eng.Services.Prefs;
        // Four changes, one of them undoing another, fall within one frame. They must come out as
        // a single write, which the counter shows as 1 after Frame.
        prefs.SetInt("ConsentGiven", 1);
        prefs.SetString("Region", "outside");
        prefs.SetInt("Launches", 1);
        prefs.DeleteKey("Region");
        EXPECT_FALSE(FileSystem::Exists(path)) << "nothing is written in the middle of a frame";
        eng.Frame();
        EXPECT_EQ(prefs.FileWrites(), 1);
        EXPECT_EQ(onDisk("ConsentGiven"), 1);
        eng.Frame();
        eng.Frame();
        EXPECT_EQ(prefs.FileWrites(), 1) << "frames that change nothing write nothing";

        prefs.SetInt("ConsentGiven", 0);
        // No frame runs between the change and the pause, so the second write can come only from
        // the pause itself.
        engine::Application::SetPaused(true);
        EXPECT_EQ(prefs.FileWrites(), 2) << "a pause writes at once";
        EXPECT_EQ(onDisk("ConsentGiven"), 0);
        engine::Application::SetPaused(false);
        // No frame or pause follows this change, so it reaches the disk only if shutting the
        // engine down writes it.
        prefs.SetInt("Launches", 2);
    }
    EXPECT_EQ(onDisk("Launches"), 2) << "the end of the run writes the last changes";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"preferences.json"});
}

// A game killed while it writes its preferences leaves a whole file holding the last batch
// it wrote or the one before it: never a torn file, a half batch or an older state.
TEST(PreferenceStore, AKilledWriterNeverTearsOrLosesTheFile) {
    TempDir dir;
    const std::string path = dir.File("preferences.json");
    {
        // Batch 0 is on disk before any writer starts, so a writer killed before its first write
        // still leaves a file with matching ends.
        engine::Preferences prefs;
        prefs.Open(path);
        prefs.SetInt("First", 0);
        prefs.SetInt("Last", 0);
    }
    int seen = 0;
    engine::Log::SetConsole(false);
    testsupport::KillWriterRepeatedly(
        15, 25'000,
        [&] {
            engine::Preferences prefs;
            prefs.Open(path);
            // Each writer carries on from the batch it finds on disk, so the numbers rise across
            // kills. The loop has no exit of its own; the kill ends it.
            for (int i = prefs.GetInt("Last") + 1;; ++i) {
                // A batch: both ends of it and a body of varying size between them.
                prefs.SetInt("First", i);
                // The body cycles through 0, 3000 and so on up to 18000 bytes, so kills land at
                // different points of files of different sizes. Batch 8, for example, carries
                // 3000.
                prefs.SetString("Body", std::string(static_cast<std::size_t>(i % 7) * 3000, 'x'));
                prefs.SetInt("Last", i);
                prefs.Flush();
            }
        },
        [&](int kill) {
            ASSERT_GE(kill, 0) << "cannot start a writer";
            const auto json = nlohmann::json::parse(ReadFile(path), nullptr, false);
            ASSERT_TRUE(json.is_object()) << "kill " << kill << " tore the file";
            // The two fallbacks differ on purpose: a file that lost both keys gives -1 and -2 and
            // fails the comparison instead of passing as equal.
            const int first = json.value("First", -1), last = json.value("Last", -2);
            EXPECT_EQ(first, last) << "kill " << kill << " left half a batch";
            // A kill during batch 8 may leave 7 or 8, and both pass. A number below one already
            // read from the file means that a finished write was undone.
            EXPECT_GE(last, seen) << "kill " << kill << " lost written batches";
            seen = last;
        });
    engine::Log::SetConsole(true);
    // Guards against an empty pass: if every writer died before its first write, the checks above
    // would hold on batch 0 alone.
    EXPECT_GT(seen, 0) << "the writers never got a batch out";
    {
        engine::Preferences prefs;
        prefs.Open(path);
        // The value differs from the one stored, so there is a real change to write, and it is
        // that write which sweeps the folder.
        prefs.SetInt("Last", seen + 1);
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"preferences.json"}) << "the next write clears the killed ones' temporaries";
}

// A preferences file that is there but cannot be read is left as it is: the run starts with
// no preferences and keeps its changes in memory.
TEST(PreferenceStore, AFileThatCannotBeReadIsNotWrittenOver) {
    struct Case {
        const char* Name;
        // Left empty for the first row, where the file is a good one and the failure comes from
        // the descriptor limit set around Open.
        std::function<void(const std::string&)> Make;
    };
    const std::string good = "{\n    \"ConsentGiven\": 1,\n    \"Other\": 5\n}\n";
    const std::vector<Case> cases = {
        {"cannot be opened just now", {}},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }},
        {"larger than a preferences file may be",
         [&](const std::string& p) {
             // The file is larger than the cap by the length of the good text, yet trailing spaces
             // keep it valid JSON, so its size is the only ground for refusing it.
             std::ofstream(p) << good << std::string(engine::Preferences::MaxFileBytes, ' ');
         }},
    };
    engine::Log::SetConsole(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string path = dir.File("preferences.json");
        engine::LogCapture log;
        engine::Preferences prefs;
        if (c.Make) {
            c.Make(path);
            prefs.Open(path);
        } else {
            dir.Write("preferences.json", good);
            // The limit covers Open alone and ends with this branch; the ReadFile calls further
            // down need descriptors again.
            ScopedLimit noFiles(RLIMIT_NOFILE, ScopedLimit::NoMoreFiles());
            prefs.Open(path);
        }
        // The type is looked up first because reading a FIFO that has no writer would block.
        const auto before = std::filesystem::status(path).type();
        const std::string text = before == std::filesystem::file_type::regular ? ReadFile(path) : "";
        // The good file stores 1, so getting the fallback 2 shows that nothing was taken from it.
        EXPECT_EQ(prefs.GetInt("ConsentGiven", 2), 2);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].Text.find("not written over it"), std::string::npos) << log.Lines()[0].Text;
        prefs.SetInt("ConsentGiven", 0);
        EXPECT_EQ(prefs.GetInt("ConsentGiven", 2), 0) << "kept for the run";
        // Replacing the path with a fresh regular file would change its type, which is how a FIFO
        // that was written over would be noticed.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        if (before == std::filesystem::file_type::regular) {
            EXPECT_EQ(ReadFile(path), text);
        }
    }
    engine::Log::SetConsole(true);
}

} // namespace

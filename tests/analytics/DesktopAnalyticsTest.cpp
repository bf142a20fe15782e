// The desktop analytics SDK against the real products server on loopback (and, where the
// answer has to be chosen, a collector of the test's own): events reach the dashboard, wait
// in the data directory while they cannot go, leave it only once counted, and are never
// counted twice.
#include "CollectorFixture.h"

#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace analyticstest;
using platform::DesktopAnalytics;
using platform::ProgressionStatus;
using servertest::ServerProcess;
using servertest::Studio;
using servertest::TempDir;

namespace {

// A won level 7, a lost level 8 and an icon house ad shown twice and tapped once.
void PlayTwoLevels(platform::Analytics& sdk) {
    // These nine calls give nine events, and the tests below rely on that number for file lines,
    // unsent counts and distinct ids. Adding or removing a call here means changing those counts
    // and the dashboard expectations too.
    sdk.ProgressionEvent(ProgressionStatus::Start, "7");
    // A scene load goes through the same call with two parts, the scene's name and then the level.
    // It has to stay out of the funnel, so levels 7 and 8 with their two scene loads still make
    // two rows.
    sdk.ProgressionEvent(ProgressionStatus::Start, "GamePlay", "7");
    sdk.ProgressionEvent(ProgressionStatus::Complete, "7");
    sdk.ProgressionEvent(ProgressionStatus::Start, "8");
    sdk.ProgressionEvent(ProgressionStatus::Start, "GamePlay", "8");
    sdk.ProgressionEvent(ProgressionStatus::Fail, "8");
    sdk.DesignEvent("TamselAds:Displayed:Google:ICON:Pillow Brawl");
    sdk.DesignEvent("TamselAds:Displayed:Google:ICON:Pillow Brawl");
    sdk.DesignEvent("TamselAds:Clicked:Google:ICON:Pillow Brawl");
}

// `times` is how often PlayTwoLevels should have been counted. With 1, level 7 must read one start
// and one win, level 8 one start and one fail, and the icon ad two displays and one tap.
void ExpectTwoLevelsOnTheDashboard(const ServerProcess& server, long times = 1) {
    const auto funnel = LevelFunnel(server);
    EXPECT_EQ(funnel.size(), 2u) << "scene loads carry the scene's name and are not levels of the funnel";
    // Asking count() first makes a missing level compare as an empty Funnel. That fails the
    // expectation and lets the remaining checks run, where at() alone would throw.
    EXPECT_EQ(funnel.count("7") ? funnel.at("7") : Funnel{}, (Funnel{times, times, 0}));
    EXPECT_EQ(funnel.count("8") ? funnel.at("8") : Funnel{}, (Funnel{times, 0, times}));
    const auto promo = HouseAds(server);
    EXPECT_EQ(promo.count("Pillow Brawl ICON") ? promo.at("Pillow Brawl ICON") : Promo{},
              (Promo{2 * times, times}));
}

} // namespace

TEST(DesktopAnalytics, EventsReachTheCollectorAndTheDashboardCountsThem) {
    Collector c;
    ASSERT_TRUE(c.Server.Up()) << c.Server.Stderr();
    TempDir data;
    Launch launch(data.Path.string());
    launch.Sdk.Initialize(DemoSetup(Address(c.Server)));
    PlayTwoLevels(launch.Sdk);

    // Each event is in the file before anything is sent, with an id of its own and this
    // install's id.
    const auto lines = Lines(launch.Sdk.FilePath());
    // An assertion, because lines[1] is indexed below and must exist. Nothing has been drained
    // yet, so the file must hold one line per call.
    ASSERT_EQ(lines.size(), 9u);
    const auto ids = Ids(lines);
    // The set folds equal ids together, so a size of nine means no two events share one.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 9u);
    const std::string install = engine::Preferences::Get().GetString(DesktopAnalytics::InstallIdKey);
    EXPECT_EQ(install.size(), 32u);
    for (const auto& l : lines)
        EXPECT_EQ(l.value("Install", ""), install) << l.dump();
    // Index 1 is the second call of PlayTwoLevels, the scene load. Both of its parts must be
    // stored in the order they were passed.
    EXPECT_EQ(lines[1]["Levels"], nlohmann::json::array({"GamePlay", "7"}));

    ASSERT_TRUE(launch.Drain()) << launch.Sdk.Unsent() << " unsent\n" << c.Server.Stderr();
    EXPECT_TRUE(Lines(launch.Sdk.FilePath()).empty()) << "acknowledged events leave the file";
    // An empty file would also be reached after a failed try and a later success, so this checks
    // separately that the first attempts went through.
    EXPECT_EQ(launch.Sdk.BatchesFailed(), 0);
    ExpectTwoLevelsOnTheDashboard(c.Server);
}

TEST(DesktopAnalytics, WithConsentRefusedNoEventCarriesAnInstallId) {
    FakeCollector fake;
    TempDir data;
    Launch launch(data.Path.string());
    // The id is planted before Initialize, so the check below proves that an existing id is
    // removed and not merely that none was made.
    engine::Preferences::Get().SetString(DesktopAnalytics::InstallIdKey, "0123456789abcdef0123456789abcdef");
    launch.Sdk.Initialize(DemoSetup(fake.Address(), /*consent=*/false));
    EXPECT_FALSE(engine::Preferences::Get().HasKey(DesktopAnalytics::InstallIdKey))
        << "the old install id is forgotten";
    PlayTwoLevels(launch.Sdk);
    ASSERT_TRUE(launch.Drain());
    const auto seen = fake.Received();
    // Without this the loop below would pass with no request to look at.
    ASSERT_FALSE(seen.empty());
    for (const auto& r : seen) {
        EXPECT_EQ(r.Body.find("Install"), std::string::npos) << r.Body;
        // The text searched for is the first half of the planted id, so a shortened copy of it
        // would be found too, under whatever field name it travelled.
        EXPECT_EQ(r.Body.find("0123456789abcdef"), std::string::npos) << r.Body;
    }

    // Consent refused later in the run: the events from then on carry no install id either.
    launch.Sdk.SetInstallIdAllowed(true);
    // This event is made while the id is allowed and the next one after it is refused, which puts
    // one of each kind in the file at the same time.
    launch.Sdk.DesignEvent("TamselAds:Displayed:Google:ICON:Goat Kart");
    EXPECT_TRUE(engine::Preferences::Get().HasKey(DesktopAnalytics::InstallIdKey));
    launch.Sdk.SetInstallIdAllowed(false);
    launch.Sdk.DesignEvent("TamselAds:Displayed:Google:ICON:Goat Kart");
    EXPECT_FALSE(engine::Preferences::Get().HasKey(DesktopAnalytics::InstallIdKey));
    const auto lines = Lines(launch.Sdk.FilePath());
    ASSERT_EQ(lines.size(), 2u);
    // The first line keeps the id it was written with: refusing consent changes later events and
    // does not rewrite one that is already waiting.
    EXPECT_TRUE(lines[0].contains("Install"));
    EXPECT_FALSE(lines[1].contains("Install"));
    ASSERT_TRUE(launch.Drain());

    // The real collector takes such events and counts them.
    Collector c;
    ASSERT_TRUE(c.Server.Up());
    // A second Initialize on the same SDK points it at another server. The drain above emptied the
    // file first, so the real collector gets just the nine events that follow.
    launch.Sdk.Initialize(DemoSetup(Address(c.Server), false));
    PlayTwoLevels(launch.Sdk);
    ASSERT_TRUE(launch.Drain());
    EXPECT_EQ(launch.Sdk.BatchesFailed(), 0);
    ExpectTwoLevelsOnTheDashboard(c.Server);
}

TEST(DesktopAnalytics, OfflineEventsWaitInTheFileAndGoOnTheNextLaunch) {
    TempDir data;
    std::vector<std::string> ids;
    {
        // The inner scope destroys this launch before the file is tampered with and before the
        // next launch opens it. The data directory is declared outside and outlives both.
        Launch offline(data.Path.string());
        offline.Sdk.Initialize(DemoSetup(""));
        PlayTwoLevels(offline.Sdk);
        // The condition is never true, so this runs the launch for its full time and gives the SDK
        // the chance to send or drop something it should keep.
        offline.RunUntil([] { return false; }, 0.2);
        EXPECT_EQ(offline.Sdk.Unsent(), 9u);
        ids = Ids(Lines(offline.Sdk.FilePath()));
        EXPECT_EQ(ids.size(), 9u);
    }
    // A line that is not an event, and a last line torn by a crash in the middle of a write.
    {
        // Append mode keeps the nine good lines. What is added counts as two bad lines, the plain
        // text and the JSON cut off without a newline, which is the 2 in the log message checked
        // below.
        std::ofstream f((data.Path / DesktopAnalytics::FileName).string(), std::ios::app);
        f << "not an event\n{\"Id\":\"torn-line\",\"Ti";
    }
    Collector c;
    ASSERT_TRUE(c.Server.Up());
    // Capturing has to begin before the launch is set up, because the bad lines are dropped while
    // Initialize reads the file.
    engine::Log::StartCapture();
    Launch next(data.Path.string());
    next.Sdk.Initialize(DemoSetup(Address(c.Server)));
    EXPECT_EQ(next.Sdk.Unsent(), 9u);
    EXPECT_EQ(Ids(Lines(next.Sdk.FilePath())), ids)
        << "the unreadable lines are gone, the events kept in order";
    ASSERT_TRUE(next.Drain());
    const auto log = engine::Log::StopCapture();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& l) {
        return l.Text.find("dropped 2 unreadable line(s)") != std::string::npos;
    }));
    ExpectTwoLevelsOnTheDashboard(c.Server);
}

// Whatever keeps a batch from being counted leaves every one of its events in the file, to
// go once the way is clear; none is counted twice.
TEST(DesktopAnalytics, ABatchThatIsNotCountedKeepsItsEvents) {
    Collector c;
    ASSERT_TRUE(c.Server.Up());
    FakeCollector fake;
    const int closedPort = ClosedPort();
    // Make is a function so that each setup is built when its case runs. Answer stays empty for
    // the cases that do not talk to the fake collector.
    struct Case {
        const char* Name;
        std::function<platform::AnalyticsSetup()> Make;
        FakeCollector::Answerer Answer;
    };
    const std::vector<Case> cases = {
        {"a secret the collector does not know",
         [&] {
             auto s = DemoSetup(Address(c.Server));
             s.Settings.SecretKey = "not-the-project-secret";
             return s;
         },
         {}},
        {"a project the collector does not know",
         [&] {
             auto s = DemoSetup(Address(c.Server));
             s.Settings.ProjectId = 777;
             return s;
         },
         {}},
        {"no server listening",
         [&] { return DemoSetup("http://127.0.0.1:" + std::to_string(closedPort)); },
         {}},
        {"a server error", [&] { return DemoSetup(fake.Address()); },
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 500;
             res.set_content("database is locked", "text/plain");
         }},
        {"an answer that counts only part of the batch", [&] { return DemoSetup(fake.Address()); },
         [](const httplib::Request&, httplib::Response& res) {
             // One stored and no duplicates account for one event out of the three sent, so the
             // batch must be kept although the request itself succeeded.
             res.set_content(R"({"Stored":1,"Duplicates":0})", "application/json");
         }},
        {"an answer that is not the collector's", [&] { return DemoSetup(fake.Address()); },
         [](const httplib::Request&, httplib::Response& res) {
             // No error status is set here, so the body alone has to tell the SDK that nothing was
             // counted.
             res.set_content("<html>welcome</html>", "text/html");
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& k = cases[i];
        fake.SetAnswer(k.Answer);
        // A fresh directory for each case keeps the events of one from being sent by the next.
        TempDir data;
        Launch launch(data.Path.string());
        launch.Sdk.Initialize(k.Make());
        // The collector is shared by all cases, so a level name such as "case0" ties a funnel row
        // to the case that made it.
        const std::string level = "case" + std::to_string(i);
        for (int n = 0; n < 3; ++n)
            launch.Sdk.ProgressionEvent(ProgressionStatus::Start, level);
        const auto ids = Ids(Lines(launch.Sdk.FilePath()));
        launch.Sdk.SendNow();
        // Waiting for the failure alone is not enough: the send must also be over, so that the
        // file is compared while no batch is on its way.
        ASSERT_TRUE(launch.RunUntil([&] { return launch.Sdk.BatchesFailed() > 0 && !launch.Sdk.Sending(); }))
            << k.Name;
        EXPECT_EQ(launch.Sdk.Unsent(), 3u) << k.Name;
        EXPECT_EQ(Ids(Lines(launch.Sdk.FilePath())), ids) << k.Name;

        // The same launch now gets working settings, and the events it kept must go out without
        // being made again.
        launch.Sdk.Initialize(DemoSetup(Address(c.Server)));
        ASSERT_TRUE(launch.Drain()) << k.Name;
        EXPECT_TRUE(Lines(launch.Sdk.FilePath()).empty()) << k.Name;
        const auto funnel = LevelFunnel(c.Server);
        // Exactly three starts are expected: fewer would mean a lost event, more would mean one
        // counted twice.
        EXPECT_EQ(funnel.count(level) ? funnel.at(level).Starts : 0, 3) << k.Name;
    }
}

TEST(DesktopAnalytics, AnEventLeavesTheFileOnlyOnceTheAnswerCountsItsBatch) {
    FakeCollector fake;
    // While Hold is set the fake keeps its answer back, which leaves the batch in flight for as
    // long as the test needs.
    fake.Hold = true;
    TempDir data;
    Launch launch(data.Path.string());
    const auto setup = DemoSetup(fake.Address());
    launch.Sdk.Initialize(setup);
    for (const char* level : {"1", "2", "3"})
        launch.Sdk.ProgressionEvent(ProgressionStatus::Start, level);
    // The raw text is taken before sending, because the body is later compared with it character
    // by character.
    const auto first = RawLines(launch.Sdk.FilePath());
    launch.Sdk.SendNow();
    ASSERT_TRUE(launch.RunUntil([&] { return fake.Count() == 1; }));
    // On its way: everything is still in the file, and events made meanwhile join it.
    EXPECT_TRUE(launch.Sdk.Sending());
    launch.Sdk.ProgressionEvent(ProgressionStatus::Complete, "3");
    launch.Sdk.DesignEvent("TamselAds:Clicked:Google:ICON:Goat Kart");
    launch.RunUntil([] { return false; }, 0.1);
    const auto during = Lines(launch.Sdk.FilePath());
    // Three events in flight and two made meanwhile. Unsent counts both kinds, since a sent batch
    // without an answer may still have to go again.
    ASSERT_EQ(during.size(), 5u);
    EXPECT_EQ(launch.Sdk.Unsent(), 5u);

    fake.Hold = false;
    ASSERT_TRUE(launch.RunUntil([&] { return launch.Sdk.BatchesAcknowledged() == 1; }));
    const auto after = Lines(launch.Sdk.FilePath());
    // Indexes 3 and 4 are the two events made during the send. The answer must remove the three
    // lines of its own batch and leave these in order.
    EXPECT_EQ(Ids(after), (std::vector<std::string>{during[3]["Id"], during[4]["Id"]}));

    // The batch as it went out: the file's lines unchanged, signed, with no secret in it.
    const auto seen = fake.Received().front();
    std::string expected = "{\"Events\":[";
    // Joins the lines with commas and no spaces: lines a, b and c give {"Events":[a,b,c]}.
    for (std::size_t i = 0; i < first.size(); ++i)
        expected += (i ? "," : "") + first[i];
    expected += "]}";
    EXPECT_EQ(seen.Body, expected);
    EXPECT_EQ(seen.ProjectId, "1021");
    // The signature covers the exact body text, so writing the same JSON with other spacing or key
    // order would no longer match it.
    EXPECT_EQ(seen.Signature, DesktopAnalytics::Sign(setup.Settings.SecretKey, seen.Body));
    for (const auto& [name, value] : seen.Headers)
        EXPECT_EQ(value.find(setup.Settings.SecretKey), std::string::npos) << name;
    EXPECT_EQ(seen.Body.find(setup.Settings.SecretKey), std::string::npos);

    ASSERT_TRUE(launch.Drain());
    EXPECT_TRUE(Lines(launch.Sdk.FilePath()).empty());
}

// A launch killed with SIGKILL at any point between appending and sending loses no event
// and, once the next launch has sent what was left, has every event counted exactly once.
TEST(DesktopAnalytics, KillNineBetweenAppendAndSendLosesNothingAndCountsNothingTwice) {
    Collector c;
    ASSERT_TRUE(c.Server.Up());
    TempDir data;
    const std::string dir = data.Path.string();
    const std::string madeFile = data.File("made.txt");
    for (int round = 0; round < 2; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child stays in the endless loop until the kill, so it does not return into the test
        // runner and report results of its own.
        if (pid == 0) {
            // The killed launch: events one after the other, batches of four always on their way.
            Launch launch(dir);
            auto setup = DemoSetup(Address(c.Server));
            setup.Settings.BatchSize = 4;
            launch.Sdk.Initialize(setup);
            std::ofstream made(madeFile, std::ios::app);
            for (int i = 0;; ++i) {
                // Round and index make each name unique, as in "0-12", so every level stands for
                // one event and must end with one start.
                const std::string level = std::to_string(round) + "-" + std::to_string(i);
                launch.Sdk.ProgressionEvent(ProgressionStatus::Start, level);
                // The event is made first and noted second. A kill between the two leaves an event
                // without a note, at most one per round. std::endl flushes each note, so it
                // outlives the killed process.
                made << level << std::endl;
                launch.RunUntil([] { return false; }, 0.002);
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto made = [&] {
            std::size_t n = 0;
            std::ifstream in(madeFile);
            for (std::string l; std::getline(in, l);)
                n += l.rfind(std::to_string(round) + "-", 0) == 0;
            return n;
        };
        // Waits for 60 notes in the first round and 97 in the second, so the kills fall at
        // different points. The deadline keeps a stalled child from hanging the test.
        while (made() < 60u + 37u * static_cast<unsigned>(round) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kill(pid, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the next launch opens the same files, and
        // the status shows that the signal ended it.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    std::set<std::string> made;
    {
        std::ifstream in(madeFile);
        for (std::string l; std::getline(in, l);)
            made.insert(l);
    }
    // Two full rounds give at least 157 names, so a total under 100 means the children were too
    // slow to test anything.
    ASSERT_GE(made.size(), 100u);

    Launch next(dir);
    next.Sdk.Initialize(DemoSetup(Address(c.Server)));
    ASSERT_TRUE(next.Drain(30));
    const auto funnel = LevelFunnel(c.Server);
    std::size_t extra = 0;
    for (const auto& [level, row] : funnel) {
        EXPECT_EQ(row.Starts, 1) << level << " counted " << row.Starts << " times";
        extra += !made.count(level);
    }
    for (const auto& level : made)
        EXPECT_TRUE(funnel.count(level)) << level << " was made and never counted";
    EXPECT_LE(extra, 2u) << "only the event being recorded as made when a kill came may be there unrecorded";
}

TEST(DesktopAnalytics, AnUnreadableEventFileIsLeftAsItIsAndTheRunStillSends) {
    FakeCollector fake;
    TempDir data;
    const auto where = data.Path / DesktopAnalytics::FileName;
    // Creates a directory where the event file belongs. The entry inside makes it non-empty, so a
    // plain remove cannot clear it out of the way, and its survival is checked at the end.
    std::filesystem::create_directories(where / "keep");
    engine::LogCapture log;
    Launch launch(data.Path.string());
    launch.Sdk.Initialize(DemoSetup(fake.Address()));
    PlayTwoLevels(launch.Sdk);
    ASSERT_TRUE(launch.Drain());
    // One request means the nine events went as a single batch, from memory alone.
    EXPECT_EQ(fake.Count(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(where / "keep"));
    EXPECT_TRUE(log.Contains("is left as it is and this run's events are kept in memory only"));
}

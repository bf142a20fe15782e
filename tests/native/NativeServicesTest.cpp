// The desktop native services and their recording double: the reminder schedule on disk,
// dialogs answered through their buttons, the share panel's results, the rating dialog's
// store link and the game-services settings asset.
#include "platform/native/DesktopNativeServices.h"
#include "platform/native/NotificationSchedule.h"
#include "platform/native/RecordingNativeServices.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/native/NativeServicesFrame.h"

#include "support/KilledWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace {
using platform::LocalNotification;
using platform::NotificationSchedule;
using platform::RepeatInterval;

// Gives an empty directory each time: whatever an earlier call with the same name left there is
// wiped first, so a test can ask for the same name again in a loop.
std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("slapduel_native_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A failed read becomes a visible marker, so a text comparison shows the file was missing without
// the test having to unwrap a result.
std::string ReadText(const std::string& path) {
    return engine::FileSystem::ReadAll(path).ValueOr("<missing>");
}

// Fills in the text, sound, icon and user data fields so a round trip through the file has
// something to lose. Only the date and the repeat matter to the timing tests.
LocalNotification Reminder(std::int64_t fireDate, RepeatInterval repeat = RepeatInterval::HOUR) {
    LocalNotification n;
    n.AlertBody = "Your rival is waiting for a rematch!";
    n.FireDate = fireDate;
    n.Repeat = repeat;
    n.UserInfo = {{"data", "custom data"}};
    n.SoundName = "Notification.mp3";
    n.HasAction = true;
    n.AlertAction = "alert action";
    n.ContentTitle = "Slap Duel";
    n.TickerText = n.AlertBody;
    n.LargeIcon = "Icon.png";
    return n;
}

TEST(NotificationSchedule, KeepsEveryPropertyAcrossRunsAndGivesFreshIdentifiers) {
    const std::string dir = TempDir("schedule");
    const std::string path = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
    std::string first, second;
    {
        // The clock is fixed, and no Flush is called in this scope: destroying the schedule is
        // what puts both reminders and the registered types on disk.
        NotificationSchedule s(path, [] { return std::int64_t{1'000'000}; });
        s.RegisterTypes(7);
        first = s.Schedule(Reminder(1'000'000 + 24 * 3600));
        second = s.Schedule(Reminder(1'000'000 + 3600, RepeatInterval::DAY));
    }
    EXPECT_NE(first, second);
    NotificationSchedule again(path, [] { return std::int64_t{1'000'000}; });
    ASSERT_EQ(again.Scheduled().size(), 2u);
    // Reminders come back in the order they were scheduled, so index 0 is the one due in 24 hours
    // although the other fires first.
    const LocalNotification& n = again.Scheduled()[0];
    EXPECT_EQ(n.Identifier, first);
    EXPECT_EQ(n.FireDate, 1'000'000 + 24 * 3600);
    EXPECT_EQ(n.Repeat, RepeatInterval::HOUR);
    EXPECT_EQ(n.UserInfo.at("data"), "custom data");
    EXPECT_EQ(n.SoundName, "Notification.mp3");
    EXPECT_EQ(n.AlertAction, "alert action");
    EXPECT_EQ(n.ContentTitle, "Slap Duel");
    EXPECT_EQ(n.LargeIcon, "Icon.png");
    EXPECT_EQ(again.RegisteredTypes(), 7);
    // Numbers 1 and 2 went to the first run, so the counter must be stored in the file as well. A
    // date long past, 5 against a clock of 1,000,000, is still accepted.
    EXPECT_EQ(again.Schedule(Reminder(5)), "local-3") << "numbering goes on across runs";

    again.CancelAll();
    // The temporary schedule reads the file on its own, so it shows what is on disk: the first
    // run's two reminders, while the cancel and the third reminder exist only in memory.
    EXPECT_EQ(NotificationSchedule(path).Scheduled().size(), 2u) << "not written before the flush";
    again.Flush();
    EXPECT_TRUE(NotificationSchedule(path).Scheduled().empty());
}

TEST(NotificationSchedule, DeliversDueRemindersAndRepeatsThemByTheirInterval) {
    std::int64_t now = 10'000;
    // The clock captures now by reference, so the test moves time by changing that variable.
    NotificationSchedule s("", [&] { return now; });
    s.Schedule(Reminder(now + 3600, RepeatInterval::HOUR));
    s.Schedule(Reminder(now + 60, RepeatInterval::NONE));
    EXPECT_TRUE(s.CollectDue().empty());

    // The clock now reads 10,060, exactly the one-off's fire date, so a reminder is due at its
    // date and not only after it.
    now += 60;
    auto due = s.CollectDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(s.Scheduled().size(), 1u) << "a one-off reminder leaves the schedule once delivered";

    // The clock reads 28,060. The hourly reminder was due at 13,600, 17,200, 20,800, 24,400 and
    // 28,000, and all five come out as a single delivery.
    now += 5 * 3600; // the hourly one was missed five times while the game was closed
    due = s.CollectDue();
    ASSERT_EQ(due.size(), 1u) << "missed repeats are shown once";
    ASSERT_EQ(s.Scheduled().size(), 1u);
    EXPECT_GT(s.Scheduled()[0].FireDate, now);
    // The repeat keeps its original rhythm and does not restart from the moment of delivery: the
    // next date is 31,600, which is 10,000 plus six whole hours.
    EXPECT_EQ((s.Scheduled()[0].FireDate - 10'000) % 3600, 0);
    // One entry for the one-off and one for the hourly reminder, since the merged repeats count as
    // one.
    EXPECT_EQ(s.Delivered().size(), 2u);
    s.ClearDelivered();
    EXPECT_TRUE(s.Delivered().empty());
}

TEST(NotificationSchedule, AnUnreadableFileStartsEmptyAndIsKeptAside) {
    const std::string dir = TempDir("garbage");
    const std::string path = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
    ASSERT_TRUE(engine::FileSystem::WriteAtomic(path, "{ not json"));
    NotificationSchedule s(path);
    EXPECT_TRUE(s.Scheduled().empty());
    EXPECT_FALSE(s.LastError().empty());
    EXPECT_TRUE(engine::FileSystem::Exists(path + ".unreadable"));
}

// Values this schedule cannot have written (the file is plain JSON anyone can edit): the file
// is set aside like any unreadable one, and the arithmetic on fire dates and numbers never
// leaves its range.
TEST(NotificationSchedule, ValuesOutOfRangeAreSetAsideAndDatesNeverOverflow) {
    // Reason is a piece of the expected error text. It ties each case to its own check, so a file
    // refused for some other cause does not pass.
    struct Case {
        const char* Name;
        std::string Text;
        const char* Reason;
    };
    // Builds a schedule file with one reminder. The values are pasted in as raw text because some
    // of them sit at the limits of the integer types, and each case puts just one of them out of
    // range.
    auto file = [](const std::string& nextNumber, const std::string& fireDate, const std::string& repeat,
                   const std::string& times) {
        return "{\"RegisteredTypes\": 7, \"NextNumber\": " + nextNumber + ", \"Scheduled\": [{\"Identifier\": \"local-1\", "
               "\"FireDate\": " + fireDate + ", \"Repeat\": " + repeat + ", \"TimesDelivered\": " + times +
               "}], \"Delivered\": []}";
    };
    const std::vector<Case> cases = {
        {"fire date at the int64 minimum", file("2", "-9223372036854775808", "2", "0"), "fire date"},
        {"fire date past the year 9999", file("2", "9223372036854775807", "2", "0"), "fire date"},
        {"numbering at the int maximum", file("2147483647", "1000000", "2", "0"), "NextNumber"},
        {"numbering at 0", file("0", "1000000", "2", "0"), "NextNumber"},
        {"an eighth repeat interval", file("2", "1000000", "99", "0"), "repeat interval"},
        {"negative deliveries", file("2", "1000000", "2", "-1"), "delivery count"},
    };
    // Console logging is off while the bad files are loaded, and comes back on after the last
    // schedule file of this test has been checked.
    engine::Log::SetConsole(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The name is the same for each case, and TempDir empties the directory, so a file set
        // aside by the previous case cannot satisfy the check below.
        const std::string dir = TempDir("range");
        const std::string path = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
        ASSERT_TRUE(engine::FileSystem::WriteAtomic(path, c.Text));
        NotificationSchedule s(path, [] { return std::int64_t{10'000}; });
        EXPECT_TRUE(s.Scheduled().empty());
        EXPECT_NE(s.LastError().find(c.Reason), std::string::npos) << s.LastError();
        // The file set aside must hold the original text unchanged, so nothing of the player's
        // data is lost by the refusal.
        EXPECT_EQ(ReadText(path + ".unreadable"), c.Text);
        // Nothing is taken over from a refused file: numbering starts at 1 even where the file
        // held a usable NextNumber of 2.
        EXPECT_EQ(s.Schedule(Reminder(20'000)), "local-1");
    }
    const std::string fine = TempDir("range_fine");
    const std::string finePath = engine::FileSystem::Join(fine, NotificationSchedule::FileName);
    // These are values at the edge that must still load: the highest number the schedule hands
    // out, a fire date of 0, and a delivery count with no room for one more.
    ASSERT_TRUE(engine::FileSystem::WriteAtomic(finePath, file("1000000000", "0", "6", "2147483647")));
    NotificationSchedule s(finePath, [] { return std::int64_t{10'000}; });
    EXPECT_TRUE(s.LastError().empty()) << s.LastError();
    EXPECT_EQ(s.Schedule(Reminder(20'000)), "local-1000000000");
    // The counter does not move past its top, so from here on new reminders share one identifier.
    // Code that looks reminders up by identifier cannot count on it being unique there.
    EXPECT_EQ(s.Schedule(Reminder(20'000)), "local-1000000000") << "numbering stops at its top";
    // Only the loaded reminder, dated 0, is due at 10,000. The two just added wait for 20,000.
    EXPECT_EQ(s.CollectDue().size(), 1u);
    // Each delivery adds one to the count, which would overflow the int here if it were not held
    // at the maximum.
    EXPECT_EQ(s.Delivered().back().TimesDelivered, 2147483647) << "the count stops at its top";
    engine::Log::SetConsole(true);

    // A reminder handed in with a date far in the past is kept to the epoch, and its next
    // delivery after a long absence is the first whole hour after now.
    std::int64_t now = 10'000;
    NotificationSchedule memory("", [&] { return now; });
    // Without the raise to 0, working out the distance from this date to now would overflow a
    // signed 64-bit integer.
    memory.Schedule(Reminder(std::numeric_limits<std::int64_t>::min(), RepeatInterval::HOUR));
    EXPECT_EQ(memory.Scheduled()[0].FireDate, 0);
    ASSERT_EQ(memory.CollectDue().size(), 1u);
    // Counting whole hours from 0, 7,200 is already past at 10,000, so the next date is 3 * 3600 =
    // 10,800.
    EXPECT_EQ(memory.Scheduled()[0].FireDate, 10'800);
    // Jumps across a gap of billions of seconds to the last date the schedule accepts. The next
    // repeat may lie beyond that limit; holding it at the limit would leave the reminder due again
    // at once.
    now = NotificationSchedule::MaxFireDate;
    ASSERT_EQ(memory.CollectDue().size(), 1u);
    EXPECT_GT(memory.Scheduled()[0].FireDate, now);
    EXPECT_EQ(memory.Scheduled()[0].FireDate % 3600, 0);
}

// A schedule file that cannot be read (here a FIFO in its place) is left as it is: the run
// starts with an empty schedule, never blocks, and writes nothing over it.
TEST(NotificationSchedule, AFileThatCannotBeReadIsLeftAsItIs) {
    const std::string dir = TempDir("fifo");
    const std::string path = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // read would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    engine::Log::SetConsole(false);
    NotificationSchedule s(path);
    engine::Log::SetConsole(true);
    EXPECT_NE(s.LastError().find("is a FIFO"), std::string::npos) << s.LastError();
    // The schedule stays usable in memory although its file could not be read, and these changes
    // must not touch the FIFO.
    s.CancelAll();
    s.Schedule(Reminder(5));
    EXPECT_EQ(s.Scheduled().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    // Only a file that was read and found bad is set aside. One that could not be read at all
    // stays in place under its own name.
    EXPECT_FALSE(engine::FileSystem::Exists(path + ".unreadable"));
}

// The calls the game makes at start (withdraw, clear, register, schedule) are written in one
// go, and what lands in the file is what writing after every call gave.
TEST(NotificationSchedule, ABatchOfChangesIsWrittenOnceWithTheSameContent) {
    // Makes the same calls in both modes. The last Flush is common to both, so the batched run
    // gets its single write there, while for the other run nothing is left to write.
    auto startOfRun = [](NotificationSchedule& s, bool flushEach) {
        auto step = [&] {
            if (flushEach) s.Flush();
        };
        s.CancelAll();
        step();
        s.ClearDelivered();
        step();
        s.RegisterTypes(platform::AllNotificationTypes);
        step();
        s.Schedule(Reminder(90'000));
        step();
        s.Flush();
    };
    const std::string batched = engine::FileSystem::Join(TempDir("batched"), NotificationSchedule::FileName);
    const std::string eachCall = engine::FileSystem::Join(TempDir("each"), NotificationSchedule::FileName);
    auto clock = [] { return std::int64_t{10'000}; };
    // The second round starts from the first round's file, so there is a stored reminder to cancel
    // and a counter to continue.
    for (int run = 1; run <= 2; ++run) {
        NotificationSchedule a(batched, clock), b(eachCall, clock);
        startOfRun(a, false);
        startOfRun(b, true);
        EXPECT_EQ(a.FileWrites(), 1) << "run " << run;
        // Four calls, four writes, even in the first run where there is nothing to cancel or
        // clear. A call marks the schedule as changed whether or not it alters a value, and the
        // closing Flush adds no fifth write.
        EXPECT_EQ(b.FileWrites(), 4) << "run " << run;
        // Both schedules use the same fixed clock, so the two files can be compared as whole
        // texts.
        EXPECT_EQ(ReadText(batched), ReadText(eachCall)) << "run " << run;
        a.Flush();
        EXPECT_EQ(a.FileWrites(), 1) << "nothing changed, nothing written";
    }
    EXPECT_NE(ReadText(batched).find("local-2"), std::string::npos) << "the second run's reminder is on disk";
}

// A game killed while it writes its reminders leaves a schedule the next run reads whole,
// holding every reminder written before the kill's batch: never a torn file set aside.
TEST(NotificationSchedule, AKilledWriterNeverTearsOrLosesTheFile) {
    const std::string dir = TempDir("killed");
    const std::string path = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
    auto clock = [] { return std::int64_t{10'000}; };
    // The number of reminders found after the previous kill. It may stay the same from one kill to
    // the next but must never fall.
    std::size_t seen = 0;
    engine::Log::SetConsole(false);
    testsupport::KillWriterRepeatedly(
        12, 25'000,
        [&] {
            NotificationSchedule s(path, clock);
            // The writer never returns by itself. It writes the growing file again and again, so a
            // kill can land at any point of a write.
            for (;;) {
                s.RegisterTypes(platform::AllNotificationTypes);
                s.Schedule(Reminder(90'000));
                s.Flush();
            }
        },
        [&](int kill) {
            // A negative number reports that the writer could not be started, in which case there
            // is nothing on disk to judge.
            ASSERT_GE(kill, 0) << "cannot start a writer";
            // This schedule only reads. It makes no change, so it has nothing to write when it
            // goes, and the next writer continues from the file as the kill left it.
            NotificationSchedule again(path, clock);
            EXPECT_EQ(again.LastError(), "") << "kill " << kill;
            EXPECT_FALSE(std::filesystem::exists(path + ".unreadable")) << "kill " << kill << " tore the file";
            // At least as many, not more: a writer killed before its first flush adds nothing, and
            // that is no loss.
            EXPECT_GE(again.Scheduled().size(), seen) << "kill " << kill << " lost written reminders";
            seen = again.Scheduled().size();
        });
    engine::Log::SetConsole(true);
    // Without this the test would pass even if no writer had ever written, since an empty schedule
    // satisfies the checks above.
    EXPECT_GT(seen, 0u) << "the writers never got a batch out";
    std::filesystem::remove_all(dir);
}

// Through the frame loop: the start-of-run calls reach the file once the game pauses, in one
// write at the end of that frame; frames while it runs write nothing, and what changed after
// the pause is written when the run ends.
TEST(NotificationSchedule, TheFrameLoopWritesTheChangesWhenTheGamePausesAndWhenItEnds) {
    const std::string dir = TempDir("frame");
    const std::string file = engine::FileSystem::Join(dir, NotificationSchedule::FileName);
    {
        engine::EngineConfig config;
        config.Headless = true;
        engine::Engine eng{config};
        // No clock is given here, so the dates below are taken from the schedule's own Now()
        // instead of fixed numbers.
        auto owned = std::make_unique<platform::DesktopNativeServices>(
            platform::DesktopNativeServices::Options{.DataDir = dir, .Clock = {}});
        // The engine takes ownership in the next step. This plain pointer is kept to read the
        // write count and may be used only while the engine lives.
        auto* desktop = owned.get();
        eng.AddSystem<platform::NativeServicesFrame>(std::move(owned));
        auto& native = platform::NativeServices::Current();
        native.CancelAllLocalNotifications();
        native.ClearNotifications();
        native.RegisterNotificationTypes(platform::AllNotificationTypes);
        // An hour ahead, so the reminder does not come due during these frames. A delivery would
        // change the schedule and blur the write counts.
        native.ScheduleLocalNotification(Reminder(desktop->Schedule().Now() + 3600));
        eng.Frame();
        eng.Frame();
        EXPECT_EQ(desktop->Schedule().FileWrites(), 0) << "frames of a running game write nothing";
        EXPECT_FALSE(std::filesystem::exists(file));

        // Pausing alone writes nothing yet. The frame that follows sees the pause and flushes the
        // four calls together.
        engine::Application::SetPaused(true);
        eng.Frame();
        EXPECT_EQ(desktop->Schedule().FileWrites(), 1);
        eng.Frame();
        EXPECT_EQ(desktop->Schedule().FileWrites(), 1) << "nothing changed, nothing written";
        const std::string text = ReadText(file);
        EXPECT_NE(text.find("local-1"), std::string::npos) << text;
        EXPECT_NE(text.find("\"RegisteredTypes\": 7"), std::string::npos) << text;

        engine::Application::SetPaused(false);
        native.ScheduleLocalNotification(Reminder(desktop->Schedule().Now() + 7200));
        eng.Frame();
        // The game is running again, so the second reminder is still only in memory. Leaving this
        // scope destroys the engine, and that is what saves it.
        EXPECT_EQ(desktop->Schedule().FileWrites(), 1);
    }
    EXPECT_NE(ReadText(file).find("local-2"), std::string::npos) << "the end of the run wrote the last change";
}

// Gives each dialog test a headless engine, a game description and a list of the URLs the game
// tried to open. The dialogs are ordinary game objects, so tests find them by path and press their
// buttons directly.
struct DesktopWorld : ::testing::Test {
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.Headless = true;
        return c;
    }
    // Declared first, so the engine exists before the constructor body uses its scenes and goes
    // last when the fixture is torn down.
    engine::Engine Eng{Config()};
    std::vector<std::string> Opened;
    DesktopWorld() {
        // The platform shows whatever game described itself; this one is not Slap Duel.
        engine::AppDescription app;
        app.ProductName = "Pillow Fight";
        app.Rating = {.Title = "Enjoying Pillow Fight?", .Message = "Stars, please.", .Rate = "Rate", .Later = "Not Now"};
        engine::Application::Describe(app);
        // The scene is empty, so whatever a test finds under NativeDialogs was built by the
        // services it is testing.
        Eng.Services.Scenes.Register("Empty", [](engine::Scene&) {});
        (void)Eng.Services.Scenes.LoadSceneNow("Empty");
        // Keeps links from reaching a real browser. Returning true reports the link as opened.
        engine::Application::SetURLOpener([this](const std::string& url) {
            Opened.push_back(url);
            return true;
        });
    }
    // The opener holds a pointer to this fixture while Application is shared by all tests, so it
    // has to be removed before the fixture is gone. The description is reset so that later tests
    // do not see this game's name.
    ~DesktopWorld() override {
        engine::Application::SetURLOpener({});
        engine::Application::Describe({});
    }
    // Raises the click event straight on the button, without pointer input or layout. It returns
    // false when the object or its button is missing, so tests can also use it to show that a
    // button is not there.
    static bool Press(const std::string& path) {
        auto* go = engine::GameObject::FindByPath(path, false);
        if (!go || !go->GetComponent<engine::Button>()) return false;
        go->GetComponent<engine::Button>()->OnClick.Raise();
        return true;
    }
};

TEST_F(DesktopWorld, AlertsShowOneAtATimeAndReportThePressedCaption) {
    platform::DesktopNativeServices native(platform::DesktopNativeServices::Options{.DataDir = TempDir("alerts"), .Clock = {}});
    std::vector<std::string> pressed;
    // Both alerts are requested before either is answered. The prefixes 1 and 2 in the callbacks
    // show which alert a press completed.
    native.ShowAlert("Confirm your purchase", "Do you want to buy Gold Glove for 250 Coins?",
                     std::vector<std::string>{"Purchase", "Cancel"}, [&](const std::string& c) { pressed.push_back("1:" + c); });
    native.ShowAlert("Item Purchased", "Gold Glove Added to Your Inventory !", "Ok",
                     [&](const std::string& c) { pressed.push_back("2:" + c); });
    auto* title = engine::GameObject::FindByPath("NativeDialogs/Alert/Panel/Header/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->Content, "Confirm your purchase");
    // Only the second alert has an Ok button, so failing to find it proves that the second alert
    // has not been built yet.
    EXPECT_FALSE(Press("NativeDialogs/Alert/Panel/Buttons/Ok")) << "the second alert waits its turn";
    EXPECT_TRUE(pressed.empty()) << "nothing completes before a button is pressed";

    ASSERT_TRUE(Press("NativeDialogs/Alert/Panel/Buttons/Purchase"));
    // A frame runs between the two presses, giving the first alert time to go and the second to
    // come up.
    Eng.Frame();
    ASSERT_TRUE(Press("NativeDialogs/Alert/Panel/Buttons/Ok"));
    Eng.Frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"1:Purchase", "2:Ok"}));
    EXPECT_FALSE(native.Dialogs().AlertShowing());
}

TEST_F(DesktopWorld, SharePanelCopiesTextAndLinkOrReportsClosed) {
    platform::DesktopNativeServices native(platform::DesktopNativeServices::Options{.DataDir = TempDir("share"), .Clock = {}});
    std::vector<platform::ShareResult> results;
    native.Share("Slap Duel - Google Store \nSlap back!", "https://play.google.com/store/apps/details?id=x", {0, 0},
                 [&](platform::ShareResult r) { results.push_back(r); });
    ASSERT_TRUE(Press("NativeDialogs/Share/Panel/Buttons/Copy"));
    // The text and the link are joined by one newline. The newline already inside the text is kept
    // as it is.
    EXPECT_EQ(native.ClipboardText(),
              "Slap Duel - Google Store \nSlap back!\nhttps://play.google.com/store/apps/details?id=x");
    Eng.Frame();
    native.Share("t", "https://example.com/", {0, 0}, [&](platform::ShareResult r) { results.push_back(r); });
    ASSERT_TRUE(Press("NativeDialogs/Share/Panel/Buttons/Close"));
    // Copy counts as a completed share and Close as a closed one, each reported to its own
    // callback, in the order of the presses.
    EXPECT_EQ(results, (std::vector<platform::ShareResult>{platform::ShareResult::Completed,
                                                           platform::ShareResult::Closed}));
}

TEST_F(DesktopWorld, RatingDialogOpensOnlyAnOpenableStorePage) {
    platform::DesktopNativeServices native(platform::DesktopNativeServices::Options{.DataDir = TempDir("rate"), .Clock = {}});
    native.SetStorePageURL("market://details?id=com.emberlynx.slapduel");
    native.RequestStoreReview();
    auto* title = engine::GameObject::FindByPath("NativeDialogs/Rating/Panel/Header/Title", false);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->GetText(), "Enjoying Pillow Fight?") << "the game's own words";
    // Choosing a star does not open the store by itself. One link has been opened after both
    // presses, and it is the address exactly as it was set.
    ASSERT_TRUE(Press("NativeDialogs/Rating/Panel/Stars/Star4"));
    ASSERT_TRUE(Press("NativeDialogs/Rating/Panel/Buttons/Rate"));
    EXPECT_EQ(Opened, (std::vector<std::string>{"market://details?id=com.emberlynx.slapduel"}));
    Eng.Frame();

    // The capture has to start before the button is pressed, because the refusal is logged during
    // the press.
    engine::LogCapture log;
    native.SetStorePageURL("Not Fetched");
    native.RequestStoreReview();
    // No star is chosen this time, and Rate still gets as far as checking the link.
    ASSERT_TRUE(Press("NativeDialogs/Rating/Panel/Buttons/Rate"));
    EXPECT_EQ(Opened.size(), 1u) << "a placeholder link is not opened";
    EXPECT_TRUE(log.Contains("no store page"));
}

TEST_F(DesktopWorld, ADueReminderIsShownAndRaisedWhileTheGameRuns) {
    std::int64_t now = 50'000;
    platform::DesktopNativeServices native(
        platform::DesktopNativeServices::Options{.DataDir = TempDir("due"), .Clock = [&] { return now; }});
    native.ScheduleLocalNotification(Reminder(now - 10, RepeatInterval::NONE)); // came due while closed
    native.ScheduleLocalNotification(Reminder(now + 30, RepeatInterval::HOUR));
    int launched = 0, received = 0;
    // Both events are raised from inside Update, so the subscriptions must be in place before the
    // first one.
    native.DidLaunchWithLocalNotification.Subscribe([&](const LocalNotification&) { ++launched; });
    native.DidReceiveLocalNotification.Subscribe([&](const LocalNotification&) { ++received; });
    // The first Update treats a reminder that is already due as the one the game was launched
    // from, so the reminder dated 49,990 raises the launch event and not the received one.
    native.Update();
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(received, 0);
    // The clock reaches 50,030, the hourly reminder's date. Since the game is already running, it
    // is reported as received and shown on screen.
    now += 30;
    native.Update();
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(native.Dialogs().ReminderShowing());
    auto* body = engine::GameObject::FindByPath("NativeDialogs/Reminder/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetComponent<engine::Text>()->Content, "Your rival is waiting for a rematch!");
}

TEST(GameServicesSettings, TheShippedAssetNamesTheLeaderboards) {
    // Points the resources at the source tree, so the test reads the real asset and fails if an
    // edit breaks it or moves this leaderboard from first place.
    engine::Application::SetPaths("", SLAPDUEL_SOURCE_DIR "/resources");
    auto settings = platform::GameServicesSettings::Load();
    ASSERT_TRUE(settings) << settings.Error();
    ASSERT_GE(settings->Leaderboards.size(), 1u);
    EXPECT_EQ(settings->Leaderboards[0].GlobalID, "most_coins");
}

TEST(RecordingNativeServices, RecordsCallsAndAnswersOnlyWhenTheTestSays) {
    // With no service wrapped, nothing is shown and no alert closes by itself: it stays open until
    // the test presses one of its buttons.
    platform::RecordingNativeServices rec;
    std::string pressed;
    rec.ShowAlert("Confirm your purchase", "m", std::vector<std::string>{"Purchase", "Cancel"},
                  [&](const std::string& c) { pressed = c; });
    EXPECT_EQ(rec.OpenAlerts(), 1u);
    // A caption the alert does not have changes nothing. The alert stays open for the next press,
    // and the failed one is missing from the requests below.
    EXPECT_FALSE(rec.PressAlertButton("Ok")) << "no such button";
    EXPECT_TRUE(rec.PressAlertButton("Cancel"));
    EXPECT_EQ(pressed, "Cancel");
    EXPECT_EQ(rec.Requests(), (std::vector<std::string>{"ShowAlert", "AlertClosed"}));
    // A braced list of plain strings becomes a JSON array, so this also checks the order of the
    // buttons.
    EXPECT_EQ((*rec.Last("ShowAlert"))["buttons"], nlohmann::json({"Purchase", "Cancel"}));
}

TEST_F(DesktopWorld, RecordingAroundTheDesktopWritesEveryCallAndCompletionToItsLog) {
    const std::string dir = TempDir("reclog");
    const std::string logFile = engine::FileSystem::Join(dir, "native.jsonl");
    {
        // The recorder owns the desktop services it wraps. The scope ends before the log is read,
        // so everything has been written out by then.
        platform::RecordingNativeServices rec(
            std::make_unique<platform::DesktopNativeServices>(platform::DesktopNativeServices::Options{.DataDir = dir, .Clock = {}}),
            logFile);
        std::string pressed;
        rec.ShowAlert("Player Unlocked", " You have unlocked Granny.", "Ok", [&](const std::string& c) { pressed = c; });
        // The press goes to the real dialog, and its completion passes through the recorder on the
        // way to the callback. That is how AlertClosed gets into the log.
        ASSERT_TRUE(Press("NativeDialogs/Alert/Panel/Buttons/Ok"));
        EXPECT_EQ(pressed, "Ok");
    }
    auto text = engine::FileSystem::ReadAll(logFile);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("call":"ShowAlert")"), std::string::npos);
    EXPECT_NE(text->find(R"("message":" You have unlocked Granny.")"), std::string::npos);
    EXPECT_NE(text->find(R"({"button":"Ok","call":"AlertClosed"})"), std::string::npos);
}

} // namespace

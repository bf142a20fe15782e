// The kit log switch and the error-answer test of the studio's servers.
#include "engine/core/Log.h"
#include "game/config/SharedUtils.h"

#include <gtest/gtest.h>

#include <functional>

using Halcyra::Shared::SharedUtils;

namespace {

// One logging function with the prefix it must put before each message.
struct LogFunction {
    const char* Name;
    std::function<void(std::string_view)> Write;
    const char* Prefix;
};

// Both table-driven tests walk this list, so a function added here is checked for silence and for
// its prefix.
const LogFunction kLogFunctions[] = {
    {"ShowMessage_LMC", SharedUtils::ShowMessage_LMC, "Loomcraft: "},
    {"ShowWarning_LMC", SharedUtils::ShowWarning_LMC, "Loomcraft: "},
    {"ShowError_LMC", SharedUtils::ShowError_LMC, "Loomcraft: "},
    {"ShowMessage_FH", SharedUtils::ShowMessage_FH, "Coinvale: "},
    {"ShowWarning_FH", SharedUtils::ShowWarning_FH, "Coinvale: "},
    {"ShowError_FH", SharedUtils::ShowError_FH, "Coinvale: "},
};

// The console is muted while a test runs, yet LogCapture still receives the lines. EnableLogs is a
// static switch shared by the process, so it is turned off again after each test.
class KitLogTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsole(false); }
    void TearDown() override {
        SharedUtils::EnableLogs = false;
        engine::Log::SetConsole(true);
    }
};

TEST_F(KitLogTest, SilentWhileLogsAreOff) {
    SharedUtils::EnableLogs = false;
    engine::LogCapture log;
    for (const auto& f : kLogFunctions)
        f.Write("anything");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KitLogTest, EveryFunctionWritesPrefixAndMessageAtInformationLevel) {
    SharedUtils::EnableLogs = true;
    for (const auto& f : kLogFunctions) {
        // A new capture for each function, so the line count and index 0 belong to that function
        // alone.
        engine::LogCapture log;
        f.Write("Banner loaded.");
        ASSERT_EQ(log.Lines().size(), 1u) << f.Name;
        // The warning and error functions write at Info too; their names do not raise the level.
        EXPECT_EQ(log.Lines()[0].Level, engine::LogLevel::Info) << f.Name;
        EXPECT_EQ(log.Lines()[0].Text, std::string(f.Prefix) + "Banner loaded.") << f.Name;
    }
}

TEST_F(KitLogTest, SwitchIsReadAtEveryCall) {
    engine::LogCapture log;
    SharedUtils::EnableLogs = true;
    SharedUtils::ShowMessage_LMC("one");
    SharedUtils::EnableLogs = false;
    SharedUtils::ShowMessage_LMC("two");
    SharedUtils::EnableLogs = true;
    SharedUtils::ShowMessage_FH("three");
    // "two" is dropped for good, not held back until logs come on again, so index 1 is "three".
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].Text, "Coinvale: three");
}

TEST(ErrorAnswer, Words) {
    // Expected results per answer: HasError_LMC counting "failed", the same ignoring it, and
    // HasError_FH. Matching ignores case and looks anywhere in the text, but needs the whole word:
    // "fail" and "mis match" are no errors.
    struct Case {
        const char* Answer;
        bool Lmc, LmcIgnoringFailed, Fh;
    } cases[] = {
        {"", false, false, false},
        {"{\"Data\":[]}", false, false, false},
        {"Request FAILED", true, false, true},
        {"failed", true, false, true},
        {"Sorry, no project found", true, true, true},
        {"{\"error\":\"Signature Mismatch\"}", true, true, true},
        {"noninvalidated", true, true, true}, // inside a longer word counts
        {"INVALID project", true, true, true},
        {"fail", false, false, false},
        {"mis match", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SharedUtils::HasError_LMC(c.Answer, false), c.Lmc) << c.Answer;
        // Passing true excuses only "failed": "Request FAILED" turns from true to false, while an
        // answer with "invalid" or "mismatch" stays an error.
        EXPECT_EQ(SharedUtils::HasError_LMC(c.Answer, true), c.LmcIgnoringFailed) << c.Answer;
        EXPECT_EQ(SharedUtils::HasError_FH(c.Answer), c.Fh) << c.Answer;
    }
}

} // namespace

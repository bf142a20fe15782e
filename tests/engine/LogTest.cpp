// The log keeps one entry on one line and shows outside text so it cannot forge or flood it.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, QuoteEscapesWhatCouldForgeALine) {
    struct Case {
        std::string Outside;
        std::string Shown;
    } cases[] = {
        {"https://example.com/a?b=c", "\"https://example.com/a?b=c\""},
        {"line\n[error] forged", "\"line\\n[error] forged\""},
        {"a\rb\tc", "\"a\\rb\\tc\""},
        {"\x1b[2Jclear", "\"\\x1b[2Jclear\""},
        {std::string("nul\0byte", 8), "\"nul\\x00byte\""},
        {"del\x7f", "\"del\\x7f\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""}, // UTF-8 stays readable
        {"c1 \xc2\x9b" "31m", "\"c1 \\xc2\\x9b31m\""},                  // but not a C1 control
        {"broken \xff\xc3", "\"broken \\xff\\xc3\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Log::Quote(c.Outside), c.Shown) << c.Shown;

    const std::string huge(200 * 1024, 'x');
    EXPECT_EQ(engine::Log::Quote(huge, 4), "\"xxxx\"... (204800 bytes)");
}

TEST(Log, EveryEntryStaysOnOneLine) {
    engine::LogCapture capture;
    engine::Log::SetConsole(false);
    engine::Log::Warning("outside: a\nb\x1b");
    engine::Log::SetConsole(true);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Text, "outside: a\\nb\\x1b");
}

} // namespace

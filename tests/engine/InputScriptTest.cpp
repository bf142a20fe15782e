// Input scripts: what a good script becomes, and the file:line: reason of a bad one.
#include "engine/app/InputScript.h"

#include <gtest/gtest.h>

namespace {

// Feeds script text to the parser and checks the commands or the error that comes out, then plays
// one script in a headless engine. A good script becomes a list of commands with a time, a verb,
// arguments, numbers and a source line. Parse returns either that list or an error, so the tests
// assert Ok before they read the list. For playing, the commands go into the EngineConfig before
// the Engine is built from it, and they take effect as frames are run.
TEST(InputScript, ParsesCommandsSortedByTime) {
    auto script = engine::InputScript::Parse("# a test run\n\n"
                                             "5.0  send  PlayerControllers.Punch   # slap\n"
                                             "3.5 tap MainMenu/PlayButton\n"
                                             "3.5 key space\n"
                                             "4.2 click 640 360\n"
                                             "6 shot after.png\n"
                                             "9 quit\n",
                                             "run.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    ASSERT_EQ(script->size(), 6u);
    std::vector<std::string> verbs;
    for (auto& c : *script)
        verbs.push_back(c.Verb);
    EXPECT_EQ(verbs, (std::vector<std::string>{"tap", "key", "click", "send", "shot",
                                               "quit"})); // equal times keep file order
    EXPECT_EQ((*script)[0].Line, 4);
    // The trailing comment is cut off and the double spaces make no empty arguments.
    EXPECT_EQ((*script)[3].Args, std::vector<std::string>{"PlayerControllers.Punch"});
    EXPECT_DOUBLE_EQ((*script)[2].Time, 4.2);
    // A click also carries its coordinates as parsed numbers.
    EXPECT_EQ((*script)[2].Numbers, (std::vector<double>{640, 360}));
}

TEST(InputScript, ClickCoordinatesAreReadOnceWithTheirRange) {
    // The limits themselves are accepted, whereas 100000.5 is refused in the table of bad lines.
    // 1e-40 is below the smallest normal float but an ordinary double, so it shows that the value
    // is kept as a double.
    auto script = engine::InputScript::Parse("1 click 1e-40 5\n2 click -100000 100000\n3 click 12.5 0\n", "run.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    ASSERT_EQ(script->size(), 3u);
    EXPECT_EQ((*script)[0].Numbers, (std::vector<double>{1e-40, 5}));
    EXPECT_EQ((*script)[1].Numbers, (std::vector<double>{-100000, 100000}));
    EXPECT_EQ((*script)[2].Numbers, (std::vector<double>{12.5, 0}));
}

TEST(InputScript, BadLinesNameFileLineAndReason) {
    struct Case {
        const char* Text;
        // Only the beginning of the message, so a case may leave out its tail, as "ten" does with
        // the coordinate range.
        const char* Error;
    } cases[] = {
        {"1 quit\n-1 quit\n", "run.txt:2: \"-1\" is not a time in seconds"},
        {"nan quit\n", "run.txt:1: \"nan\" is not a time in seconds"},
        {"inf quit\n", "run.txt:1: \"inf\" is not a time in seconds"},
        {"1.5s quit\n", "run.txt:1: \"1.5s\" is not a time in seconds"},
        {"# comment\nsoon key space\n", "run.txt:2: \"soon\" is not a time in seconds"},
        {"2\n", "run.txt:1: a verb is missing after the time"},
        {"# ok\n1 dance\n", "run.txt:2: unknown verb \"dance\""},
        {"1 quit now\n", "run.txt:1: \"quit\" takes 0 arguments, got 1"},
        {"1 click 10\n", "run.txt:1: \"click\" takes 2 arguments, got 1"},
        {"1 tap\n", "run.txt:1: \"tap\" takes 1 argument"},
        {"1 focus away\n", "run.txt:1: focus takes lost or gained, got \"away\""},
        {"1 wait Menu//Play\n", "run.txt:1: wait takes net or an object path, got \"Menu//Play\""},
        {"1 wait Menu/\n", "run.txt:1: wait takes net or an object path, got \"Menu/\""},
        {"1 click 10 ten\n", "run.txt:1: \"ten\" is not a pixel coordinate"},
        {"1 click nan inf\n", "run.txt:1: \"nan\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 5 -inf\n", "run.txt:1: \"-inf\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 3e38 5\n", "run.txt:1: \"3e38\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 5 100000.5\n", "run.txt:1: \"100000.5\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 1e999 5\n", "run.txt:1: \"1e999\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 1e-999 5\n", "run.txt:1: \"1e-999\" is not a pixel coordinate (-100000 to 100000)"},
        {"1 click 0x10 5\n", "run.txt:1: \"0x10\" is not a pixel coordinate"},
        {"1e999 quit\n", "run.txt:1: \"1e999\" is not a time in seconds"},
        {"1 send .Punch\n", "run.txt:1: send needs Component.Method"},
        {"1 send Player.\n", "run.txt:1: send needs Component.Method"},
        {"1 send NoDot\n", "run.txt:1: send needs Component.Method"},
        {"1 key warp\n", "run.txt:1: unknown key \"warp\""},
        {"1 tap \"Dialog/Not Now\n", "run.txt:1: a quoted argument is not closed"},
    };
    for (const auto& c : cases) {
        auto script = engine::InputScript::Parse(c.Text, "run.txt");
        EXPECT_FALSE(script.Ok()) << c.Text;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the expected text.
        EXPECT_EQ(script.Error().rfind(c.Error, 0), 0u) << c.Text << " -> " << script.Error();
            }
    auto missing = engine::InputScript::Load("/nonexistent/run.txt");
    EXPECT_EQ(missing.Error().rfind("/nonexistent/run.txt:0: ", 0), 0u) << missing.Error();
}

TEST(InputScript, QuotesKeepAnArgumentWithSpacesTogether) {
    // Unquoted, the space would split the path into two arguments, and tap takes one. The quotes
    // are not part of the argument, and a comment may still follow them.
    auto script = engine::InputScript::Parse("1 tap \"ModalDialog/Panel/Buttons/Not Now\"  # the rating dialog\n", "run.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    EXPECT_EQ((*script)[0].Args, std::vector<std::string>{"ModalDialog/Panel/Buttons/Not Now"});
}

} // namespace

#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"

namespace {

// A script that must reach a screen holds on `wait PATH` until the object is active, and the
// next line keeps its distance from the moment it appeared. A path never shown fails the line
// (after the wait's limit) without stopping the run.
TEST(InputScript, AWaitForAnObjectHoldsUntilItIsActive) {
    engine::EngineConfig config;
    config.Headless = true;
    // The gap between the two times is what counts: quit is due 0.5 seconds after the wait ends,
    // not at 0.55.
    auto script = engine::InputScript::Parse("0.05 wait Menu/Play\n0.55 quit\n", "run.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    config.Script = *script;
    engine::Engine game{config};
    auto* menu = engine::GameObject::Create("Menu");
    auto* play = engine::GameObject::Create("Play", menu);
    // Hidden before the first frame, so the wait cannot be met early.
    play->SetActive(false);
    double shownAt = -1;
    // The cap ends the loop if the script never quits, and the assertion after it then fails
    // instead of the test hanging.
    for (int frame = 0; frame < 1000 && !game.QuitRequested(); ++frame) {
        if (frame == 120) { // two seconds in, long past the quit's own time
            play->SetActive(true);
            // Read before this frame runs, so it is the earliest moment at which the wait could
            // see the object.
            shownAt = game.Services.TimeData.RealTime;
        }
        game.Frame();
    }
    ASSERT_TRUE(game.QuitRequested());
    EXPECT_EQ(game.ExitCode(), 0);
    // If the object appears at 2.0 seconds, the quit must fall from 2.5 up to 2.6. The tiny
    // allowance absorbs rounding in the summed frame times, and the upper bound leaves room for
    // whole frames.
    EXPECT_GE(game.Services.TimeData.RealTime, shownAt + 0.5 - 1e-6);
    EXPECT_LT(game.Services.TimeData.RealTime, shownAt + 0.6);
}

} // namespace

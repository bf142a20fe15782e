// Labels written for rich text draw their words without the colour tags.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

// Only colour tags are taken out: the `<b>` pair stays as letters, and so does `<color=#fff`,
// which has no closing bracket. A named colour such as red still loses its tags, though it colours
// nothing.
TEST(RichText, ColourTagsAreLeftOutOfWhatIsDrawn) {
    struct Case {
        const char* Content;
        bool Rich;
        const char* Drawn;
    } cases[] = {
        {"I accept <color=#000080ff>Emberlynx's</color> Privacy Policy.", true, "I accept Emberlynx's Privacy Policy."},
        {"I accept <color=#000080ff>Emberlynx's</color> Privacy Policy.", false,
         "I accept <color=#000080ff>Emberlynx's</color> Privacy Policy."},
        {"<color=red>a</color><color=blue>b</color>", true, "ab"},
        {"a < b and <b>bold</b>", true, "a < b and <b>bold</b>"},
        {"cut <color=#fff", true, "cut <color=#fff"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        engine::Text text;
        text.Content = c.Content;
        text.RichText = c.Rich;
        EXPECT_EQ(text.Drawn(), c.Drawn) << c.Content;
    }
}

TEST(RichText, ColourTagsColourTheirStretchOfWhatIsDrawn) {
    using engine::Color;
    struct Case {
        const char* Content;
        std::vector<engine::ColorRun> Runs; // byte ranges of what is drawn
    } cases[] = {
        {"I accept <color=#000080ff>Emberlynx's</color> Privacy Policy.", {{9, 20, Color::Rgba(0, 0, 128, 255)}}},
        {"<color=#ff0000>a</color>b", {{0, 1, Color::Hex(0xff0000)}}},
        {"<color=#ff0000>a<color=#00ff00>b</color>c</color>", // the innermost colour wins
         {{0, 1, Color::Hex(0xff0000)}, {1, 2, Color::Hex(0x00ff00)}, {2, 3, Color::Hex(0xff0000)}}},
        {"x <color=#0000ff>yz", {{2, 4, Color::Hex(0x0000ff)}}}, // never closed: to the end
        {"<color=red>a</color>", {}},                             // a name, not a colour: drawn plain
        {"<color=#12345>a</color>", {}},
        {"cut <color=#fff", {}},
        {"no tags at all", {}},
    };
    for (const auto& c : cases) {
        engine::Text text;
        text.Content = c.Content;
        text.RichText = true;
        EXPECT_EQ(text.ColorRuns(), c.Runs) << c.Content;
        // The same Text is asked again with the flag off. Its tags are now plain letters, so runs
        // from the first call must not linger.
        text.RichText = false;
        EXPECT_TRUE(text.ColorRuns().empty()) << c.Content;
    }
}

} // namespace

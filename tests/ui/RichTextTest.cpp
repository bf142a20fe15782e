// Labels written for rich text draw their words without the colour tags.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace

#pragma once
// A UI text label, drawn with the game's font (DejaVu Sans, bold or regular).
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/render/ColoredText.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

// What a label does when its text is larger than its rectangle at FontSize.
enum class TextFit {
    Shrink,  // drawn smaller (outline with it) until it fits the rectangle
    Overflow // drawn at FontSize whatever its rectangle (art that may stick out)
};

class Text : public Component {
    SD_COMPONENT(Text)
public:
    void SetText(std::string text) { Content = std::move(text); }
    const std::string& GetText() const { return Content; }

    std::string Content;
    float FontSize = 32.f; // canvas pixels; the largest size drawn
    Color Tint{};
    TextAlign Align = TextAlign::Center;
    bool Bold = true;
    bool Wrap = false; // wrap to the rectangle's width
    TextFit Fit = TextFit::Shrink;
    Color Outline = Color::Rgba(0, 0, 0, 0);
    float OutlineWidth = 0.f; // canvas pixels
    bool RaycastTarget = false;
    // The content carries colour tags, "<color=#rrggbbaa>…</color>" (or "#rrggbb"), written by
    // texts meant for rich-text labels. They are taken out of what is drawn and the stretch
    // between them is drawn in its colour; the rest of the label in Tint.
    bool RichText = false;

    // What is drawn: the content, without its colour tags when RichText is set.
    std::string Drawn() const { return RichText ? StripColorTags(Content) : Content; }
    // The coloured stretches of what is drawn (byte ranges of Drawn()); none unless RichText.
    std::vector<ColorRun> ColorRuns() const { return RichText ? ColorTagRuns(Content) : std::vector<ColorRun>{}; }
    static std::vector<ColorRun> ColorTagRuns(const std::string& text) {
        std::vector<ColorRun> runs;
        std::vector<Color> open; // nested tags: the innermost colour wins
        int drawn = 0;
        auto startRun = [&](Color c) {
            if (!runs.empty() && runs.back().End == drawn && runs.back().Fill == c) return;
            runs.push_back({drawn, drawn, c});
        };
        for (std::size_t i = 0; i < text.size();) {
            const bool opening = text.compare(i, 7, "<color=") == 0, closing = text.compare(i, 8, "</color>") == 0;
            const auto end = (opening || closing) ? text.find('>', i) : std::string::npos;
            if (end != std::string::npos) {
                if (opening) {
                    Color c = Color::Rgba(0, 0, 0, 0);
                    const std::string value = text.substr(i + 7, end - i - 7);
                    const std::string hex = value.size() > 1 && value[0] == '#' ? value.substr(1) : "";
                    char* stop = nullptr;
                    const unsigned long v = std::strtoul(hex.c_str(), &stop, 16);
                    if (!hex.empty() && *stop == '\0' && (hex.size() == 6 || hex.size() == 8)) {
                        c = hex.size() == 8 ? Color::Rgba(std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                                                          std::uint8_t(v))
                                            : Color::Hex(std::uint32_t(v));
                        open.push_back(c);
                    } else {
                        open.push_back(open.empty() ? Color::Rgba(0, 0, 0, 0) : open.back()); // unreadable: no colour of its own
                    }
                } else if (!open.empty()) {
                    open.pop_back();
                }
                i = end + 1;
                continue;
            }
            // A byte of what is drawn: in the innermost open colour, if that colour is readable.
            if (!open.empty() && open.back().A > 0) {
                startRun(open.back());
                ++runs.back().End;
            }
            ++drawn;
            ++i;
        }
        return runs;
    }
    static std::string StripColorTags(const std::string& text) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, 7, "<color=") == 0 || text.compare(i, 8, "</color>") == 0) {
                const auto end = text.find('>', i);
                if (end != std::string::npos) {
                    i = end + 1;
                    continue;
                }
            }
            out += text[i++];
        }
        return out;
    }
};

} // namespace engine

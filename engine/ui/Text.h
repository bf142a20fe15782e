#pragma once
// A UI text label, drawn with the game's font (DejaVu Sans, bold or regular).
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <string>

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
    // The content carries colour tags, "<color=#rrggbbaa>…</color>", written by texts meant for
    // rich-text labels. They are taken out of what is drawn (the label is drawn in Tint).
    bool RichText = false;

    // What is drawn: the content, without its colour tags when RichText is set.
    std::string Drawn() const { return RichText ? StripColorTags(Content) : Content; }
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

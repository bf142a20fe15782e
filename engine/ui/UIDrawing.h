#pragma once
// Hands the UI to the renderer. Every frame each laid-out element (UILayout's list, in its
// order) becomes the draw items that show it on its root canvas's layer: its image (sprite,
// nine slice, fill, cover, pressed or disabled look), its raw image, its label fitted to its
// rectangle. UISystem owns one and plugs it into the run's context.
#include "engine/render/DrawItem.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UILayout.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class UIDrawing final : public DrawItemSource {
public:
    void CollectDrawItems(RenderSystem& renderer, std::vector<DrawItem>& out) override;

private:
    // What a label's fitted size depends on besides its text.
    struct FitKey {
        float FontSize = 0, OutlineWidth = 0, W = 0, H = 0, Scale = 0;
        bool Wrap = false, Bold = false;
        TextFit Fit = TextFit::Shrink;
        bool Outlined = false;
        bool RichText = false;
        bool operator==(const FitKey&) const = default;
    };
    // A label's last fit: measuring with the font runs again only when the label or its box changed.
    struct FitSlot {
        std::string Content, Drawn;
        std::vector<ColorRun> Runs; // the coloured stretches of Drawn
        FitKey For;
        FittedText Fitted;
        bool HasFit = false;
        long long LastUsed = 0;
    };
    void AddElement(RenderSystem& renderer, const UIElement& e, std::vector<DrawItem>& out);
    void SweepFits();

    std::vector<UIElement> Elements;
    std::unordered_map<std::uint64_t, FitSlot> Fits;
    long long Frame = 0;
};

} // namespace engine

/*
 * Builds the house-ad views in code and registers a builder for each kind and orientation with
 * Resources. Registration only stores functions; a view comes into being when its template is
 * asked for, so RegisterTamselAdsTemplates has to run before that. Each builder makes a canvas
 * root, adds the view component, creates the pictures, labels and buttons, and puts pointers to
 * them in the view's fields. Names, promo texts and pictures start empty. Positions are centres
 * measured from the anchor, with y growing downwards.
 */
#include "game/content/TamselAdsTemplates.h"

#include "engine/object/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameButton.h"
#include "game/content/GameLook.h"
#include "game/crosspromo/TamselAds.h"
#include "game/crosspromo/TamselAdsBanner.h"
#include "game/crosspromo/TamselAdsIcon.h"
#include "game/crosspromo/TamselAdsInterstitial.h"
#include "game/crosspromo/TamselAdsNative.h"
#include "game/crosspromo/TamselAdsVideo.h"

#include <string>

namespace Halcyra::TamselAds::Content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
namespace ui = engine::ui;

// The house-ad look: white cards with dark ink, the studio's yellow "AD" badge, green calls to
// action, a dark shade behind full-screen ads.
using namespace slapduel::Look::HouseAd;

engine::Text& Label(GameObject* parent, const std::string& name, const RectLayout& layout, const std::string& text,
                    float size, Color tint, bool bold = true, engine::TextAlign align = engine::TextAlign::Left) {
    auto& label = ui::AddText(*ui::Element(name, parent, layout), text, size, tint);
    label.Bold = bold;
    label.Align = align;
    return label;
}

// Starts with no picture, just the tint passed as empty. Taps pass through it to whatever button
// lies behind, which the tappable tile and strip depend on.
engine::RawImage& Picture(GameObject* parent, const std::string& name, const RectLayout& layout, Color empty) {
    auto& raw = ui::Element(name, parent, layout)->AddComponent<engine::RawImage>();
    raw.Tint = empty;
    raw.RaycastTarget = false;
    return raw;
}

// The small "AD" tag every house ad carries, at a corner of `parent`.
void AdBadge(GameObject* parent, Vec2 anchor, Vec2 position) {
    // The position is the badge's centre, so small offsets let it hang over the corner: {20, 10}
    // with a size of 46 by 26 puts its top left at -3, -3.
    auto* badge = ui::Element("AdBadge", parent, RectLayout::At(anchor, position, {46.f, 26.f}));
    ui::AddPanel(*badge, Badge, 8.f).RaycastTarget = false;
    Label(badge, "Text", RectLayout::Stretch(2.f), "AD", 18.f, Ink, true, engine::TextAlign::Center);
}

// A green call-to-action pill; `tappable` false makes it only the look of one (its card takes the tap).
engine::Button* ActionPill(GameObject* parent, const std::string& name, const RectLayout& layout, const std::string& text,
                           float size, bool tappable) {
    auto* pill = ui::Element(name, parent, layout);
    // Stays null for a pill that is only a look, so a caller that stores the result must pass
    // tappable as true.
    engine::Button* button = nullptr;
    if (tappable) button = &slapduel::AddGameButton(*pill, "green", ActionSlice);
    else ui::AddImage(*pill, "Art/UI/button_green", ActionSlice).RaycastTarget = false;
    Label(pill, "Text", RectLayout::Stretch(8.f), text, size, Light, true, engine::TextAlign::Center).Outline =
        ActionEdge;
    return button;
}

// The name matches the last part of the template's registered name, as in "IconAd (Portrait)".
GameObject* Root(const std::string& kind, bool portrait, int sortOrder) {
    return ui::CanvasRoot(kind + (portrait ? " (Portrait)" : " (Landscape)"), sortOrder);
}

// ---- Icon: a tappable tile with the game's icon and name --------------------------------
GameObject* BuildIcon(GameObject* parent, bool portrait) {
    GameObject* root = Root("IconAd", portrait, slapduel::DrawLayer::HouseAd);
    if (parent) root->SetParent(parent);
    auto& view = root->AddComponent<TamselAdsIcon>();
    const Vec2 size = portrait ? Vec2{128.f, 156.f} : Vec2{158.f, 188.f};
    // Half the width is added to the margin because the position is a centre: 14 + 64 = 78 from
    // the right edge in portrait, 36 + 79 = 115 from the left in landscape.
    auto* tile = ui::Element("Tile", root, portrait ? RectLayout::At({1.f, 0.5f}, {-14.f - size.X / 2, -30.f}, size)
                                             : RectLayout::At({0.f, 0.5f}, {36.f + size.X / 2, 10.f}, size));
    ui::AddPanel(*tile, Card, 24.f);
    // The whole tile is the button, so the icon over it must not take taps.
    view.Components.DownloadBtn = &tile->AddComponent<engine::Button>();
    // Leaves 10 on each side. In portrait the 108 icon spans 10 to 118 and the name 124 to 152 of
    // the tile's 156.
    const float iconSide = size.X - 20.f;
    view.Components.Icon =
        &Picture(tile, "Icon", RectLayout::At({0.5f, 0.f}, {0.f, 10.f + iconSide / 2}, {iconSide, iconSide}), CardEdge);
    view.Components.Name = &Label(tile, "Name", RectLayout::At({0.5f, 1.f}, {0.f, -18.f}, {size.X - 12.f, 28.f}), "",
                                  portrait ? 17.f : 20.f, Ink, true, engine::TextAlign::Center);
    AdBadge(tile, {0.f, 0.f}, {20.f, 10.f});
    return root;
}

// ---- Banner: a strip along the bottom edge --------------------------------------------
GameObject* BuildBanner(GameObject* parent, bool portrait) {
    GameObject* root = Root("BannerAd", portrait, slapduel::DrawLayer::HouseAd);
    if (parent) root->SetParent(parent);
    auto& view = root->AddComponent<TamselAdsBanner>();
    const Vec2 size = portrait ? Vec2{704.f, 128.f} : Vec2{820.f, 112.f};
    auto* strip = ui::Element("Strip", root, RectLayout::At({0.5f, 1.f}, {0.f, -8.f - size.Y / 2}, size));
    ui::AddPanel(*strip, Card, 18.f);
    // The strip as a whole is the download button; the install pill below is only drawn on it.
    view.Components.DownloadBtn = &strip->AddComponent<engine::Button>();
    const float iconSide = size.Y - 24.f;
    view.Components.Icon = &Picture(strip, "Icon", RectLayout::At({0.f, 0.5f}, {12.f + iconSide / 2, 0.f}, {iconSide, iconSide}), CardEdge);
    const float textX = 12.f + iconSide + 16.f, pillW = portrait ? 150.f : 170.f;
    // The 40 is the pill's margin of 24 plus a gap of 16. In portrait textX is 12 + 104 + 16 = 132
    // and textW is 704 - 132 - 150 - 40 = 382, so the text ends at 514 and the pill starts at 530.
    const float textW = size.X - textX - pillW - 40.f;
    view.Components.Name = &Label(strip, "Name", RectLayout::At({0.f, 0.f}, {textX + textW / 2, 32.f}, {textW, 36.f}), "",
                                  portrait ? 28.f : 30.f, Ink);
    auto& promo = Label(strip, "PromoText", RectLayout::At({0.f, 0.f}, {textX + textW / 2, size.Y / 2 + 20.f}, {textW, size.Y - 64.f}),
                        "", 20.f, SoftInk, false);
    promo.Wrap = true;
    view.Components.PromoText = &promo;
    ActionPill(strip, "Install", RectLayout::At({1.f, 0.5f}, {-24.f - pillW / 2, 0.f}, {pillW, 64.f}), "INSTALL", 26.f, false);
    AdBadge(strip, {0.f, 0.f}, {30.f, 0.f});
    // A child with a button of its own, so a tap here goes to closing and not to the strip's
    // download button.
    auto* close = ui::Element("CloseBtn", strip, RectLayout::At({1.f, 0.f}, {-20.f, 18.f}, {32.f, 32.f}));
    ui::AddPanel(*close, CloseBack, 16.f);
    Label(close, "X", RectLayout::Stretch(), "x", 20.f, Light, true, engine::TextAlign::Center);
    view.Components.CloseBtn = &close->AddComponent<engine::Button>();
    return root;
}

// ---- Interstitial: the whole screen, with a locked close button -------------------------
GameObject* BuildInterstitial(GameObject* parent, bool portrait) {
    GameObject* root = Root("InterstitialAd", portrait, slapduel::DrawLayer::HouseInterstitial);
    if (parent) root->SetParent(parent);
    auto& view = root->AddComponent<TamselAdsInterstitial>();
    // Later children are drawn over earlier ones, so the backdrop is made first, then the shade,
    // then the frame, the info card and the close control.
    auto& bg = Picture(root, "AdBG", RectLayout::Stretch(), Screen);
    bg.Cover = true;
    view.Components.AdBG = &bg;
    // Blurred-looking backdrop: the same picture under a dark shade, which also takes every tap
    // meant for the game behind.
    ui::AddPanel(*ui::Element("Shade", root, RectLayout::Stretch()), Shade, 0.f);

    const Vec2 imageSize = portrait ? Vec2{672.f, 378.f} : Vec2{768.f, 432.f};
    // The frame is 12 larger than the picture, which is stretched with an inset of 6 on each side,
    // so the picture comes out at exactly imageSize, a 16:9 box inside a border.
    auto* frame = ui::Element("Frame", root, portrait ? RectLayout::At({0.5f, 0.5f}, {0.f, -250.f}, imageSize + Vec2{12.f, 12.f})
                                               : RectLayout::At({0.5f, 0.5f}, {-200.f, -10.f}, imageSize + Vec2{12.f, 12.f}));
    ui::AddPanel(*frame, Light, 14.f).RaycastTarget = false;
    view.Components.AdImage = &Picture(frame, "AdImage", RectLayout::Stretch(6.f), Screen);

    auto* info = ui::Element("Info", root, portrait ? RectLayout::At({0.5f, 0.5f}, {0.f, 240.f}, {672.f, 470.f})
                                             : RectLayout::At({0.5f, 0.5f}, {398.f, -10.f}, {380.f, 444.f}));
    ui::AddPanel(*info, Card, 20.f).RaycastTarget = false;
    const float iconSide = portrait ? 132.f : 120.f;
    view.Components.Icon = &Picture(info, "Icon", RectLayout::At({0.5f, 0.f}, {0.f, 22.f + iconSide / 2}, {iconSide, iconSide}), CardEdge);
    // Reads the width back from the card's layout instead of testing the orientation again: 672 -
    // 40 = 632 in portrait, 380 - 40 = 340 in landscape.
    view.Components.Name = &Label(info, "Name", RectLayout::At({0.5f, 0.f}, {0.f, 22.f + iconSide + 36.f}, {info->GetComponent<engine::RectTransform>()->Layout.Size.X - 40.f, 50.f}),
                                  "", portrait ? 42.f : 36.f, Ink, true, engine::TextAlign::Center);
    auto& promo = Label(info, "PromoText",
                        RectLayout::At({0.5f, 0.f}, {0.f, 22.f + iconSide + 110.f}, {info->GetComponent<engine::RectTransform>()->Layout.Size.X - 48.f, portrait ? 100.f : 110.f}),
                        "", portrait ? 28.f : 24.f, SoftInk, false, engine::TextAlign::Center);
    promo.Wrap = true;
    view.Components.PromoText = &promo;
    view.Components.DownloadBtn =
        ActionPill(info, "DownloadBtn", RectLayout::At({0.5f, 1.f}, {0.f, portrait ? -62.f : -56.f}, {portrait ? 420.f : 300.f, portrait ? 96.f : 84.f}),
                   "PLAY NOW", portrait ? 40.f : 34.f, true);

    AdBadge(root, {0.f, 0.f}, {52.f, 36.f});
    // The close control at the top-right: a ring fills over the countdown, then the button unlocks.
    auto* closeSpot = ui::Element("Close", root, RectLayout::At({1.f, 0.f}, {-60.f, 60.f}, {92.f, 92.f}));
    // The button on top is inset by 8, so a ring 8 wide stays visible between this 92 wide image
    // and the 76 wide button. The fill starts at 0, so no ring shows at first.
    auto& fill = ui::AddImage(*closeSpot, "Art/UI/button_round");
    fill.Tint = CountdownRing;
    fill.Fill = engine::FillMethod::Radial360;
    fill.FillAmount = 0.f;
    fill.RaycastTarget = false;
    view.Components.CloseFill = &fill;
    auto* close = ui::Element("CloseBtn", closeSpot, RectLayout::Stretch(8.f));
    auto& closeButton = slapduel::AddGameButton(*close, "round");
    // Locked from the start; the view gets the pointer below and has to set this before the button
    // can close the ad.
    closeButton.Interactable = false;
    auto& x = ui::AddImage(*ui::Element("Icon", close, RectLayout::Stretch(18.f)), "Art/UI/icon_close");
    x.RaycastTarget = false;
    x.PreserveAspect = true;
    view.Components.CloseBtn = &closeButton;
    return root;
}

// ---- Native: a card with picture, icon, name, sentence and install button -------------
GameObject* BuildNative(GameObject* parent, bool portrait) {
    GameObject* root = Root("NativeAd", portrait, slapduel::DrawLayer::HouseAd);
    if (parent) root->SetParent(parent);
    auto& view = root->AddComponent<TamselAdsNative>();
    const float width = portrait ? 640.f : 540.f, iconSide = portrait ? 104.f : 88.f;
    // Adds up the card from top to bottom: margin, 16:9 picture, gap, icon row, margin. In
    // portrait 12 + 346.5 + 14 + 104 + 16 = 492.5, in landscape 420.25. imageSize and rowY below
    // repeat the same numbers, so change them together.
    const Vec2 size{width, 12.f + (width - 24.f) * 9.f / 16.f + 14.f + iconSide + 16.f};
    auto* card = ui::Element("Card", root, RectLayout::At({0.5f, 0.5f}, {0.f, portrait ? 60.f : 20.f}, size));
    ui::AddPanel(*card, Card, 22.f);
    view.NativeObject = card->GetComponent<engine::RectTransform>();
    const Vec2 imageSize{size.X - 24.f, (size.X - 24.f) * 9.f / 16.f};
    view.Components.AdImage = &Picture(card, "AdImage", RectLayout::At({0.5f, 0.f}, {0.f, 12.f + imageSize.Y / 2}, imageSize), Screen);
    const float rowY = 12.f + imageSize.Y + 14.f;
    view.Components.Icon = &Picture(card, "Icon", RectLayout::At({0.f, 0.f}, {14.f + iconSide / 2, rowY + iconSide / 2}, {iconSide, iconSide}), CardEdge);
    const float textX = 14.f + iconSide + 14.f, pillW = portrait ? 170.f : 150.f;
    // The 30 is the pill's margin of 14 plus a gap of 16: in portrait 640 - 132 - 170 - 30 = 308,
    // so the text ends at 440 and the pill starts at 456.
    const float textW = size.X - textX - pillW - 30.f;
    view.Components.Name = &Label(card, "Name", RectLayout::At({0.f, 0.f}, {textX + textW / 2, rowY + 18.f}, {textW, 36.f}), "",
                                  portrait ? 30.f : 26.f, Ink);
    // Starts where the name's box ends, at rowY + 36, and reaches 6 below the icon in both
    // layouts.
    auto& promo = Label(card, "PromoText", RectLayout::At({0.f, 0.f}, {textX + textW / 2, rowY + 36.f + (iconSide - 30.f) / 2}, {textW, iconSide - 30.f}),
                        "", portrait ? 21.f : 18.f, SoftInk, false);
    promo.Wrap = true;
    view.Components.PromoText = &promo;
    view.Components.DownloadBtn =
        ActionPill(card, "DownloadBtn", RectLayout::At({1.f, 0.f}, {-14.f - pillW / 2, rowY + iconSide / 2}, {pillW, 64.f}), "INSTALL", 24.f, true);
    auto& sponsored = Label(card, "Sponsored", RectLayout::At({1.f, 0.f}, {-60.f, 26.f}, {100.f, 26.f}), "Sponsored", 16.f, Light, true,
                            engine::TextAlign::Center);
    ui::AddPanel(*sponsored.gameObject(), TagBack, 10.f).RaycastTarget = false;
    AdBadge(card, {0.f, 0.f}, {40.f, 26.f});
    return root;
}

// ---- Video: a small player with the game's name and install button ---------------------
GameObject* BuildVideo(GameObject* parent, bool portrait) {
    GameObject* root = Root("VideoAd", portrait, slapduel::DrawLayer::HouseAd);
    if (parent) root->SetParent(parent);
    // Portrait: in the gap between the logo and the play button; landscape: beside the buttons.
    const Vec2 size = portrait ? Vec2{280.f, 205.f} : Vec2{330.f, 252.f};
    // In portrait the left edge is 14 and the top 406 from the corner, which puts the centre at
    // 154, 508.5; in landscape the right edge keeps 24 from the canvas edge.
    auto* panel = ui::Element("Panel", root, portrait ? RectLayout::At({0.f, 0.f}, {14.f + size.X / 2, 406.f + size.Y / 2}, size)
                                               : RectLayout::At({1.f, 0.5f}, {-24.f - size.X / 2, -20.f}, size));
    ui::AddPanel(*panel, Screen, 18.f);
    const Vec2 screenSize{size.X - 16.f, (size.X - 16.f) * 9.f / 16.f};
    auto& screen = Picture(panel, "Screen", RectLayout::At({0.5f, 0.f}, {0.f, 8.f + screenSize.Y / 2}, screenSize), Black);
    // House-ad videos play muted, as video ads in a menu do: the game's music goes on.
    auto& player = root->AddComponent<engine::VideoPlayer>();
    // The player sits on the root and draws into the panel's Screen picture, the same one the view
    // is given.
    player.TargetImage = &screen;
    player.PlayAudio = false;
    auto& view = root->AddComponent<TamselAdsVideo>();
    view.VideoObject = panel->GetComponent<engine::RectTransform>();
    view.Screen = &screen;
    // The middle of what is left under the screen: in portrait the screen ends at 156.5 of 205, so
    // the row sits at 180.75.
    const float rowY = 8.f + screenSize.Y + (size.Y - 8.f - screenSize.Y) / 2;
    const float pillW = portrait ? 100.f : 122.f;
    // The 34 is 12 on the left, 14 between and 8 on the right: in portrait the name gets 280 - 100
    // - 34 = 146.
    view.AppName = &Label(panel, "AppName", RectLayout::At({0.f, 0.f}, {12.f + (size.X - pillW - 34.f) / 2, rowY}, {size.X - pillW - 34.f, 32.f}),
                          "", portrait ? 19.f : 21.f, Light);
    ActionPill(panel, "InstallBtn", RectLayout::At({1.f, 0.f}, {-8.f - pillW / 2, rowY}, {pillW, portrait ? 40.f : 48.f}), "INSTALL",
               portrait ? 17.f : 20.f, true);
    AdBadge(panel, {0.f, 0.f}, {36.f, 22.f});
    return root;
}

} // namespace

void RegisterTamselAdsTemplates() {
    struct Kind {
        const char* Name;
        GameObject* (*Build)(GameObject*, bool);
    };
    const Kind kinds[] = {{"IconAd", BuildIcon},
                          {"BannerAd", BuildBanner},
                          {"InterstitialAd", BuildInterstitial},
                          {"NativeAd", BuildNative},
                          {"VideoAd", BuildVideo}};
    // Two entries for each of the five kinds, such as PrefabFolder + "BannerAd (Portrait)". The
    // function pointer and the orientation are captured by value, because kinds is gone when a
    // template is built later.
    for (const auto& k : kinds)
        for (bool portrait : {false, true})
            engine::Resources::RegisterTemplate(std::string(TamselAds::PrefabFolder) + k.Name +
                                                    (portrait ? " (Portrait)" : " (Landscape)"),
                                                [build = k.Build, portrait](GameObject* parent) { return build(parent, portrait); });
}

} // namespace Halcyra::TamselAds::Content

// Every screen of the game laid out at each aspect from 9:21 to 21:9 (and a small 320x240
// window), headless: each label's text, measured with the game's font at the size it is
// drawn, stays inside its box, inside the image it sits on (button, ribbon, panel) and on
// the screen; pill buttons stay inside their panel and on the screen, and no two buttons of
// a screen overlap; the duel's HUD parts (bars with their captions and hearts, the level
// progress with its numbers, the pause button, the slap control) stay apart. The menus and
// the screens reached from them also keep every control and word clear of the ad network's
// real smart banner, whose height follows the screen's.
#include "support/GameTestRun.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UILayout.h"
#include "game/ads/FH_PrivacyConsent.h"
#include "game/characters/LMC_PlayerSelection.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/content/MainMenuPanel.h"
#include "game/content/StoreContent.h"
#include "game/core/GameManager.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/DesktopAdNetwork.h"
#include "platform/native/RecordingNativeServices.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using engine::GameObject;
using engine::Rect;

struct Size {
    int Width, Height;
    const char* Name;
    float BannerPoints; // the smart banner's height there: 32 lying down, 50 upright, 90 upright past 2:1
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.Name << " " << size.Width << "x" << size.Height; }

std::string PathOf(const GameObject* o) {
    std::string path = o->Name;
    for (const GameObject* p = o->Parent(); p; p = p->Parent()) path = p->Name + "/" + path;
    return path;
}

bool Inside(const Rect& inner, const Rect& outer, float slack = 1.f) {
    return inner.X >= outer.X - slack && inner.Y >= outer.Y - slack && inner.X + inner.W <= outer.X + outer.W + slack &&
           inner.Y + inner.H <= outer.Y + outer.H + slack;
}
bool Overlap(const Rect& a, const Rect& b) {
    const float shared = 1.f; // touching edges are not an overlap
    return a.X + shared < b.X + b.W && b.X + shared < a.X + a.W && a.Y + shared < b.Y + b.H && b.Y + shared < a.Y + a.H;
}
std::string Show(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.X << "," << r.Y << " " << r.W << "x" << r.H << ")";
    return s.str();
}
bool IsRoundButton(const GameObject& o) {
    auto* image = o.GetComponent<engine::Image>();
    return image && image->Sprite.find("button_round") != std::string::npos;
}

class ScreenLayout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        const auto size = GetParam();
        Run = std::make_unique<testsupport::GameTestRun>(SLAPDUEL_SOURCE_DIR "/resources", size.Width, size.Height);
        Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
        slapduel::BuildStore();
        ASSERT_TRUE(Run->Engine->Services.Scenes.LoadSceneNow("GamePlay"));
        Run->Engine->Frame();
    }

    GameObject* Find(const std::string& path) {
        auto* o = GameObject::FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    void Show(const std::string& path, bool shown) {
        if (auto* o = Find(path)) o->SetActive(shown);
    }
    void Step(int frames = 2) {
        for (int i = 0; i < frames; ++i) Run->Engine->Frame();
    }

    // The laid-out elements under `root` as the renderer draws them this frame.
    std::vector<engine::UIElement> Elements(const GameObject* root) {
        std::vector<engine::UIElement> all, under;
        engine::UILayout::CollectAll(all);
        for (const auto& e : all)
            for (const GameObject* o = e.Object; o; o = o->Parent())
                if (o == root) {
                    under.push_back(e);
                    break;
                }
        return under;
    }

    // Where a label's letters land, measured with the font at the size it is drawn.
    static Rect Drawn(const engine::UIElement& e, const engine::Text& text) {
        const auto fitted = engine::TextMetrics::Fit(text, e.ScreenRect, e.Scale);
        return engine::TextMetrics::Placed(text, fitted.Size, e.ScreenRect);
    }
    static const engine::Text* ShownText(const engine::UIElement& e) {
        auto* text = e.Object->GetComponent<engine::Text>();
        if (!text || !text->Enabled() || text->Content.empty() || text->Tint.A == 0 || e.Alpha <= 0.f) return nullptr;
        return text;
    }

    // Checks one screen: `what` names it in failures.
    void CheckScreen(const std::string& what, const GameObject* root) {
        ASSERT_NE(root, nullptr) << what;
        const auto elements = Elements(root);
        ASSERT_FALSE(elements.empty()) << what << ": nothing shown";
        const Rect screen{0.f, 0.f, float(GetParam().Width), float(GetParam().Height)};
        std::map<const GameObject*, const engine::UIElement*> byObject;
        for (const auto& e : elements) byObject[e.Object] = &e;
        auto boxOf = [&](const GameObject* o) -> const engine::UIElement* {
            for (const GameObject* p = o->Parent(); p; p = p->Parent())
                if (auto it = byObject.find(p); it != byObject.end())
                    if (auto* image = p->GetComponent<engine::Image>(); image && image->Enabled() && image->Tint.A > 0)
                        return it->second;
            return nullptr;
        };

        std::vector<const engine::UIElement*> buttons;
        for (const auto& e : elements) {
            const std::string path = PathOf(e.Object);
            if (const auto* text = ShownText(e)) {
                const Rect drawn = Drawn(e, *text);
                EXPECT_TRUE(Inside(drawn, e.ScreenRect))
                    << what << ": \"" << text->Content << "\" drawn " << ::Show(drawn) << " passes its box "
                    << ::Show(e.ScreenRect) << " (" << path << ")";
                // A label placed on an image (a button, a ribbon, a panel) keeps its letters on it;
                // one placed beside it (a bar's caption) has only its own box.
                if (const auto* box = boxOf(e.Object); box && box->ScreenRect.Contains(e.ScreenRect.Center())) {
                    EXPECT_TRUE(Inside(drawn, box->ScreenRect))
                        << what << ": \"" << text->Content << "\" drawn " << ::Show(drawn) << " passes "
                        << PathOf(box->Object) << " " << ::Show(box->ScreenRect);
                }
                EXPECT_TRUE(Inside(drawn, screen)) << what << ": \"" << text->Content << "\" is off the screen";
            }
            if (auto* button = e.Object->GetComponent<engine::Button>(); button && button->Enabled()) {
                buttons.push_back(&e);
                EXPECT_TRUE(Inside(e.ScreenRect, screen))
                    << what << ": " << path << " " << ::Show(e.ScreenRect) << " is off the screen";
                // Round buttons may sit on a panel's corner; pill buttons stay on their panel.
                if (const auto* box = boxOf(e.Object); box && !IsRoundButton(*e.Object)) {
                    EXPECT_TRUE(Inside(e.ScreenRect, box->ScreenRect))
                        << what << ": " << path << " " << ::Show(e.ScreenRect) << " passes "
                        << PathOf(box->Object) << " " << ::Show(box->ScreenRect);
                }
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(buttons[i]->ScreenRect, buttons[j]->ScreenRect))
                    << what << ": " << PathOf(buttons[i]->Object) << " " << ::Show(buttons[i]->ScreenRect)
                    << " overlaps " << PathOf(buttons[j]->Object) << " " << ::Show(buttons[j]->ScreenRect);
    }

    // The banner the menu asks for: the ad network's smart banner, docked along the bottom
    // over every screen. Answers the top of the strip it draws, in frame pixels.
    float ShowBanner() {
        auto network = std::make_unique<platform::DesktopAdNetwork>(platform::AdFill::Fill);
        platform::DesktopAdNetwork& sdk = *network;
        Run->Engine->AddSystem<platform::AdMediationFrame>(std::move(network));
        EXPECT_TRUE(sdk.Init("layout-test-key"));
        sdk.LoadBanner(platform::AdBannerSize::SMART, platform::AdBannerPosition::Bottom);
        Step();
        EXPECT_TRUE(sdk.IsBannerShown());
        auto* banner = Find("AdOverlay/Banner");
        if (!banner) return 0.f;
        const Rect strip = banner->GetComponent<engine::RectTransform>()->ScreenRect();
        const auto* canvas = Find("MainMenu")->GetComponent<engine::Canvas>();
        EXPECT_NEAR(strip.H, GetParam().BannerPoints * 2.f * canvas->ScaleFactor(), 1.f)
            << "banner " << ::Show(strip) << " on a canvas of " << canvas->CanvasSize().X << "x" << canvas->CanvasSize().Y;
        EXPECT_NEAR(strip.W, float(GetParam().Width), 1.f) << "banner " << ::Show(strip);
        EXPECT_NEAR(strip.Y + strip.H, float(GetParam().Height), 1.f) << "banner " << ::Show(strip);
        return strip.Y;
    }

    // The menu's banner stays up along the bottom on the screens reached from it: their
    // controls and the words on them stand clear of the full-width strip the ad network draws.
    void CheckClearOfBanner(const std::string& what, const GameObject* root, float bannerTop) {
        for (const auto& e : Elements(root)) {
            if (e.Alpha <= 0.f) continue;
            auto* button = e.Object->GetComponent<engine::Button>();
            if (button && button->Enabled()) {
                EXPECT_LE(e.ScreenRect.Y + e.ScreenRect.H, bannerTop + 1.f)
                    << what << ": " << PathOf(e.Object) << " " << ::Show(e.ScreenRect) << " is under the banner from y "
                    << bannerTop;
            }
            if (const auto* text = ShownText(e)) {
                const Rect drawn = Drawn(e, *text);
                EXPECT_LE(drawn.Y + drawn.H, bannerTop + 1.f)
                    << what << ": \"" << text->Content << "\" drawn " << ::Show(drawn) << " is under the banner from y "
                    << bannerTop << " (" << PathOf(e.Object) << ")";
            }
        }
    }

    // What a part draws: the rectangles of its images and the extents of its letters.
    std::vector<Rect> Drawing(const GameObject* part) {
        std::vector<Rect> all;
        for (const auto& e : Elements(part)) {
            auto* image = e.Object->GetComponent<engine::Image>();
            if (image && image->Enabled() && image->Tint.A > 0) all.push_back(e.ScreenRect);
            if (const auto* text = ShownText(e)) all.push_back(Drawn(e, *text));
        }
        return all;
    }
    void CheckApart(const std::string& what, const std::vector<std::string>& paths) {
        std::vector<std::pair<std::string, std::vector<Rect>>> parts;
        for (const auto& path : paths)
            if (auto* o = Find(path); o && o->ActiveInHierarchy()) parts.emplace_back(path, Drawing(o));
        const Rect screen{0.f, 0.f, float(GetParam().Width), float(GetParam().Height)};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            for (const Rect& r : parts[i].second)
                EXPECT_TRUE(Inside(r, screen)) << what << ": " << parts[i].first << " draws " << ::Show(r)
                                               << " off the screen";
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                for (const Rect& a : parts[i].second)
                    for (const Rect& b : parts[j].second)
                        EXPECT_FALSE(Overlap(a, b)) << what << ": " << parts[i].first << " " << ::Show(a)
                                                    << " overlaps " << parts[j].first << " " << ::Show(b);
        }
    }

    std::unique_ptr<testsupport::GameTestRun> Run;
    platform::ScopedRecordingNativeServices Native;
};

TEST_P(ScreenLayout, MenusFitTheScreen) {
    const float bannerTop = ShowBanner();
    CheckScreen("main menu", Find("MainMenu"));
    CheckClearOfBanner("main menu", Find("MainMenu"), bannerTop);
    for (const char* dialog : {"MainMenu/SettingsScreen", "MainMenu/ExitScreen"}) {
        Show(dialog, true);
        Step();
        CheckScreen(dialog, Find(dialog));
        CheckClearOfBanner(dialog, Find(dialog), bannerTop);
        Show(dialog, false);
    }

    auto* store = Halcyra::Loomcraft::LMC_StoreManager::Instance();
    ASSERT_NE(store, nullptr);
    store->OpenStore(false);
    Step();
    CheckScreen("coin store", Find("CoinStore/StorePanel"));
    CheckClearOfBanner("coin store", Find("CoinStore/StorePanel"), bannerTop);
    store->CloseStore();

    // The privacy dialog, as the menu's privacy button reopens it.
    const auto consentTemplate = engine::IsPortraitScreen() ? Halcyra::Fairhaul::FH_PrivacyConsent::PortraitTemplate
                                                            : Halcyra::Fairhaul::FH_PrivacyConsent::LandscapeTemplate;
    GameObject* consent = engine::Resources::Instantiate(consentTemplate);
    ASSERT_NE(consent, nullptr) << consentTemplate;
    consent->SetActive(true);
    Step();
    CheckScreen("privacy dialog", consent);
    CheckClearOfBanner("privacy dialog", consent, bannerTop);
    GameObject::Destroy(consent);

    Show("MainMenu", false);
    Show("PlayerSelection", true);
    Step();
    auto* selection = engine::World::Current().FindObjectOfType<Halcyra::Loomcraft::LMC_PlayerSelection>();
    ASSERT_NE(selection, nullptr);
    for (std::size_t i = 0; i < selection->Players.size(); ++i) {
        CheckScreen("fighter " + selection->Players[i].PlayerName, Find("PlayerSelection"));
        CheckClearOfBanner("fighter " + selection->Players[i].PlayerName, Find("PlayerSelection"), bannerTop);
        selection->SelectNext();
        Step();
    }
}

TEST_P(ScreenLayout, DuelScreensFitTheScreen) {
    slapduel::StartLevelPanelNow();
    Step(30);
    const std::string canvas = "LevelPanel/LevelCanvas";
    Show(canvas + "/SlapControls", true);
    Show(canvas + "/HUD/ScorePanel", true);
    Step();
    const std::string hud = canvas + "/HUD";
    CheckApart("HUD", {hud + "/PlayerHealth", hud + "/OpponentHealth", hud + "/SubLevelPanel", hud + "/ScorePanel",
                       hud + "/PauseButton", canvas + "/SlapControls"});
    CheckScreen("HUD", Find(hud));

    struct Dialog {
        std::string Path;
        std::vector<std::string> Shown; // parts the game switches on for it
    };
    const Dialog dialogs[] = {
        {canvas + "/GameWinDialogue", {"Window/Header/SubLevelWinTitle"}},
        {canvas + "/GameWinDialogue", {"Window/Header/LevelCompleteTitle"}},
        {canvas + "/GameLooseDialogue", {}},
        {canvas + "/UpgradeShop", {"Window/NotEnoughCoins"}},
        {canvas + "/PauseDialogue", {}},
        {canvas + "/ExitDialogue", {}},
    };
    for (const auto& d : dialogs) {
        auto* dialog = Find(d.Path);
        ASSERT_NE(dialog, nullptr);
        std::vector<GameObject*> switched;
        for (const char* title : {"Window/Header/SubLevelWinTitle", "Window/Header/LevelCompleteTitle"})
            if (auto* t = dialog->FindChild(title)) t->SetActive(false);
        for (const auto& part : d.Shown)
            if (auto* p = dialog->FindChild(part)) p->SetActive(true);
        dialog->SetActive(true);
        Step(1);
        CheckScreen(d.Path + (d.Shown.empty() ? "" : " with " + d.Shown.front()), dialog);
        dialog->SetActive(false);
    }
}

// Phones from 16:9 to 21:9 and 4:3 tablets, both ways up. The canvas keeps a 720-unit short
// side from 16:9 on (a 360-point phone), so the banner's height changes only upright past 2:1.
INSTANTIATE_TEST_SUITE_P(EveryAspect, ScreenLayout,
                         ::testing::Values(Size{320, 240, "Small4x3", 50}, Size{1024, 768, "Landscape4x3", 50},
                                           Size{768, 1024, "Portrait3x4", 50}, Size{1280, 720, "Landscape16x9", 32},
                                           Size{720, 1280, "Portrait9x16", 50}, Size{1440, 720, "Landscape18x9", 32},
                                           Size{720, 1440, "Portrait9x18", 50}, Size{1080, 2220, "Portrait9x18_5", 90},
                                           Size{2340, 1080, "Landscape19_5x9", 32}, Size{1080, 2340, "Portrait9x19_5", 90},
                                           Size{2400, 1080, "Landscape20x9", 32}, Size{1080, 2400, "Portrait9x20", 90},
                                           Size{2520, 1080, "Landscape21x9", 32}, Size{1080, 2520, "Portrait9x21", 90},
                                           Size{1680, 720, "Landscape21x9Small", 32}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

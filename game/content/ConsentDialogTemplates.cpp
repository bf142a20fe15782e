/*
 * Builds the privacy dialog's object tree in code and registers it as two templates, one per
 * screen orientation. BuildDialog creates the window and its controls, hands their pointers to a
 * ConsentDialogue component on the root, and binds the buttons and the privacy check box to that
 * component's methods. What happens on a choice is decided there; here are the layout, the wiring
 * and the starting state, with both boxes unticked and ACCEPT disabled. The finished tree is left
 * inactive and has to be activated before it shows.
 */
#include "game/content/ConsentDialogTemplates.h"

#include "engine/object/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/FH_PrivacyConsent.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"

#include <optional>
#include <string>

namespace Halcyra::Fairhaul::Content {
namespace {
using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
using namespace slapduel::widgets;
namespace Look = slapduel::Look;
namespace ui = engine::ui;


// Inside the window, measured from its top-left corner.
RectLayout TopLeft(Vec2 position, Vec2 size) { return RectLayout::At({0.f, 0.f}, position, size, {0.f, 0.f}); }
// Anchor and pivot are both at the bottom centre and y grows downwards, so a Y of -30 leaves 30
// units between the element and the window's lower edge.
RectLayout BottomCentre(Vec2 position, Vec2 size) { return RectLayout::At({0.5f, 1.f}, position, size, {0.5f, 1.f}); }

// Every element has its landscape and its portrait place, so the dialog stays whole if the
// screen turns while it is open.
struct Places {
    // A size without a position, as TitledPanel places the window itself.
    Vec2 Window;
    RectLayout Intro, PrivacyToggle, PrivacyText, PrivacyButton, ConsentToggle, ConsentText, Accept, Close;
};

// Landscape leaves the bottom 100 canvas units free, where the menu's network banner docks
// when the dialog is reopened from the menu.
constexpr float LandscapeLift = 40.f;

// The buttons reach from -320 to -20 and from 20 to 320 around the centre, 40 units apart. Their
// top edge is at 560 - 30 - 100 = 430, just below the consent text, which ends at 312 + 110 = 422;
// longer text needs a taller window.
const Places Landscape{
    .Window = {960.f, 560.f},
    .Intro = TopLeft({60.f, 92.f}, {840.f, 96.f}),
    .PrivacyToggle = TopLeft({60.f, 214.f}, {64.f, 64.f}),
    .PrivacyText = TopLeft({150.f, 206.f}, {520.f, 80.f}),
    .PrivacyButton = TopLeft({680.f, 210.f}, {230.f, 72.f}),
    .ConsentToggle = TopLeft({60.f, 330.f}, {64.f, 64.f}),
    .ConsentText = TopLeft({150.f, 312.f}, {750.f, 110.f}),
    .Accept = BottomCentre({-170.f, -30.f}, {300.f, 100.f}),
    .Close = BottomCentre({170.f, -30.f}, {300.f, 100.f}),
};

// The narrow window stacks the buttons. Close covers 50 to 150 units above the lower edge and
// Accept 170 to 270, so Accept begins at 730, below the consent text's end at 700.
const Places Portrait{
    .Window = {660.f, 1000.f},
    .Intro = TopLeft({50.f, 100.f}, {560.f, 150.f}),
    .PrivacyToggle = TopLeft({50.f, 300.f}, {64.f, 64.f}),
    .PrivacyText = TopLeft({136.f, 282.f}, {474.f, 100.f}),
    .PrivacyButton = TopLeft({136.f, 392.f}, {240.f, 72.f}),
    .ConsentToggle = TopLeft({50.f, 530.f}, {64.f, 64.f}),
    .ConsentText = TopLeft({136.f, 500.f}, {474.f, 200.f}),
    .Accept = BottomCentre({0.f, -170.f}, {420.f, 100.f}),
    .Close = BottomCentre({0.f, -50.f}, {420.f, 100.f}),
};

// Nests a frame, a face inset by 5 units and a tick. The toggle sits on the outer box and is given
// the tick's parent object as its mark before its state is set.
engine::Toggle& CheckBox(GameObject* window, const std::string& name, const RectLayout& land,
                         const RectLayout& port) {
    GameObject* box = ui::Element(name, window, land, port);
    ui::AddPanel(*box, Look::BoxFrame, 14.f);
    GameObject* face = ui::Element("Face", box, RectLayout::Stretch(5.f));
    // The face covers most of the box, so it must not catch the clicks meant for the toggle on its
    // parent.
    ui::AddPanel(*face, Look::BoxFace, 10.f).RaycastTarget = false;
    GameObject* mark = ui::Element("Checkmark", box, RectLayout::Stretch(0.f));
    auto& tick = Label(mark, "Tick", RectLayout::At({0.5f, 0.5f}, {2.f, -2.f}, {60.f, 60.f}), "\xE2\x9C\x93", 52.f, Look::Green, false);
    tick.Wrap = false;
    auto& toggle = box->AddComponent<engine::Toggle>();
    toggle.Checkmark = mark;
    toggle.SetIsOnWithoutNotify(false); // never ticked before the player ticks it
    return toggle;
}

// Turns a Label into left-aligned running text in regular weight, with no words yet. Intro gets
// its words in BuildDialog; the two texts beside the check boxes are handed to ConsentDialogue
// empty.
engine::Text& BodyText(GameObject* window, const std::string& name, const RectLayout& land, const RectLayout& port,
                       float size) {
    auto& text = Label(window, name, land, "", size, Look::Ink, false, port);
    text.Align = engine::TextAlign::Left;
    text.Bold = false;
    return text;
}

// The portrait flag changes nothing but the root's name: both trees carry both sets of places, so
// either can follow a turn of the screen.
GameObject* BuildDialog(GameObject* parent, bool portrait) {
    auto* root = ui::Element(portrait ? "Consent-Dialogue (Portrait)" : "Consent-Dialogue (Landscape)", parent, RectLayout::Stretch());
    root->AddComponent<engine::Canvas>().SortOrder = slapduel::DrawLayer::ConsentDialog;
    Dimmer(root, "Dimmer", 190);
    const Places& l = Landscape;
    const Places& p = Portrait;
    GameObject* window = TitledPanel(root, "Window", "PRIVACY", l.Window, p.Window);
    // Changes Layout after the panel is built, moving the window up by 40 units.
    if (auto* rect = window->GetComponent<engine::RectTransform>()) rect->Layout.Position.Y -= LandscapeLift;

    auto& intro = BodyText(window, "Intro", l.Intro, p.Intro, 28.f);
    intro.SetText("We care about your privacy. Please accept our Privacy Policy and tell us whether we may use "
                  "your data to show you ads that suit you. You can change your choice later in the menu.");

    // The component stores plain pointers to controls below the same root, so those must not be
    // destroyed or replaced while the dialog lives.
    auto& dialogue = root->AddComponent<ConsentDialogue>();
    dialogue.PrivacyToggle = &CheckBox(window, "PrivacyToggle", l.PrivacyToggle, p.PrivacyToggle);
    auto& privacyText = BodyText(window, "PrivacyText", l.PrivacyText, p.PrivacyText, 30.f);
    privacyText.Bold = true;
    privacyText.RichText = true;
    dialogue.PrivacyText = &privacyText;
    auto& read = PillButton(window, "PrivacyButton", l.PrivacyButton, "blue", "Read policy", {}, p.PrivacyButton, 26.f);
    dialogue.PrivacyButton = &read;
    dialogue.ConsentToggle = &CheckBox(window, "ConsentToggle", l.ConsentToggle, p.ConsentToggle);
    dialogue.ConsentText = &BodyText(window, "ConsentText", l.ConsentText, p.ConsentText, 28.f);
    auto& accept = PillButton(window, "AcceptButton", l.Accept, "green", "ACCEPT", {}, p.Accept, 40.f);
    auto& close = PillButton(window, "CloseButton", l.Close, "red", "CLOSE", {}, p.Close, 40.f);
    dialogue.AcceptButton = &accept;
    dialogue.CloseButton = &close;
    // Until the privacy policy is ticked there is nothing to accept.
    accept.Interactable = false;

    // Captures a handle instead of the pointer, so a change that arrives after the component is
    // gone finds null and does nothing. The consent box has no such subscription, as ACCEPT
    // depends on the privacy box.
    dialogue.PrivacyToggle->OnValueChanged.Subscribe([h = engine::Handle<ConsentDialogue>(&dialogue)](bool) {
        if (auto* d = h.Get()) d->CheckConsentStatus();
    });
    Bind(accept, &dialogue, &ConsentDialogue::AcceptConsentStatus);
    Bind(close, &dialogue, &ConsentDialogue::CloseConsentDialogue);
    Bind(read, &dialogue, &ConsentDialogue::OpenPrivacyURL);
    root->SetActive(false);
    return root;
}

} // namespace

// Must run before either name is requested from Resources. The names come from FH_PrivacyConsent
// so both sides use the same keys, and each call of a template builds a new tree under the given
// parent.
void RegisterConsentDialogTemplates() {
    engine::Resources::RegisterTemplate(std::string(FH_PrivacyConsent::LandscapeTemplate),
                                        [](GameObject* parent) { return BuildDialog(parent, false); });
    engine::Resources::RegisterTemplate(std::string(FH_PrivacyConsent::PortraitTemplate),
                                        [](GameObject* parent) { return BuildDialog(parent, true); });
}

} // namespace Halcyra::Fairhaul::Content

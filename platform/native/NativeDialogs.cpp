/*
 * Builds four kinds of overlay under one root canvas and keeps a handle to each, so one that has
 * gone reads as not showing. Alerts pass through a queue and appear one after another, while
 * share, rating and reminder each replace their own predecessor. The dialog callbacks reset their
 * handle before calling the caller's function, so that function can open the next dialog of the
 * same kind. Update supplies the clock that the reminder's deadline is measured from, and it
 * restarts the alert queue when no callback did.
 */
#include "platform/native/NativeDialogs.h"

#include "engine/app/Application.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace platform {
namespace {
using engine::Color;
using engine::GameObject;
using engine::RectLayout;
namespace ui = engine::ui;

constexpr Color Ink = Color::Hex(0x4a2c17); // text on the cream panels
constexpr int DialogSortOrder = 1000;       // above every scene canvas

engine::Text& Label(GameObject* parent, const std::string& name, const RectLayout& layout, std::string text,
                    float size, Color tint, bool bold = true) {
    auto& t = ui::AddText(*ui::Element(name, parent, layout), std::move(text), size, tint);
    t.Bold = bold;
    t.Wrap = true;
    return t;
}

// A dimmed full-screen blocker with a cream panel, a ribbon title and pill buttons.
engine::ModalDialogDef Sheet(GameObject& root, std::string name, std::string title, std::vector<std::string> buttons) {
    engine::ModalDialogDef def;
    def.RootName = std::move(name);
    def.Parent = &root;
    def.Title = std::move(title);
    def.Buttons = std::move(buttons);
    def.RibbonSprite = "Art/UI/panel_header";
    def.PanelSlice = 56.f;
    def.TitleColor = Color::Hex(0xffffff);
    def.MessageColor = Ink;
    def.DimColor = Color::Rgba(10, 14, 30, 170);
    return def;
}

// The share panel and the rating dialog are larger than an alert.
void LargeSheet(engine::ModalDialogDef& def) {
    def.PanelSize = {660.f, 440.f};
    def.ButtonRowOffset = -76.f;
}

// Closes a shown dialog without an answer, or takes the reminder down.
void Close(engine::Handle<GameObject>& handle) {
    // The handle yields null once its object is gone, and then only the reset below is left to do.
    // The reminder banner has no ModalDialog component, which is how the two ways of closing are
    // told apart.
    if (GameObject* go = handle.Get()) {
        if (auto* dialog = go->GetComponent<engine::ModalDialog>()) dialog->Dismiss();
        else ui::Retire(*go);
    }
    // Reset at once, so the matching Showing query turns false here, however the object itself is
    // taken down.
    handle.Reset();
}
} // namespace

GameObject& NativeDialogs::Root() {
    // The canvas is made on first use, and made again if the earlier one has been destroyed.
    if (GameObject* root = RootObject.Get()) return *root;
    GameObject* root = ui::CanvasRoot("NativeDialogs", DialogSortOrder);
    GameObject::DontDestroyOnLoad(root);
    RootObject = root;
    return *root;
}

void NativeDialogs::ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                              Pressed onPressed) {
    // An alert without buttons could not be answered and would hold up the queue behind it.
    if (buttons.empty()) buttons.push_back("Ok");
    // Always goes through the queue, so alerts appear in call order. Three calls in a row show the
    // first and leave QueuedAlerts() at 2.
    Queue.push_back({std::move(title), std::move(message), std::move(buttons), std::move(onPressed)});
    if (!AlertShowing()) ShowNextAlert();
}

void NativeDialogs::ShowNextAlert() {
    if (Queue.empty()) return;
    // Moved out before pop_front, which destroys the element.
    AlertRequest request = std::move(Queue.front());
    Queue.pop_front();
    auto def = Sheet(Root(), "Alert", std::move(request.Title), std::move(request.Buttons));
    def.Message = std::move(request.Message);
    AlertObject = engine::ModalDialog::Show(def, [this, handler = std::move(request.OnPressed)](const std::string& caption) {
        // The order matters when the handler opens an alert itself. With B waiting, pressing A
        // resets the handle; if the handler then adds C, ShowAlert finds nothing showing and
        // brings up B, the front of the queue. The check after the handler sees B live and leaves
        // C waiting instead of stacking it on top.
        AlertObject.Reset();
        if (handler) handler(caption);
        if (!AlertShowing()) ShowNextAlert();
    });
}

void NativeDialogs::ShowShare(const std::string& text, const std::string& link, std::function<void()> onCopy,
                              std::function<void()> onClose) {
    Close(ShareObject);
    auto def = Sheet(Root(), "Share", "Share", {"Copy", "Close"});
    LargeSheet(def);
    GameObject* dialog = engine::ModalDialog::Show(def, [this, onCopy, onClose](const std::string& caption) {
        ShareObject.Reset();
        // Every caption other than "Copy" counts as closing; an empty function is skipped.
        const auto& then = caption == "Copy" ? onCopy : onClose;
        if (then) then();
    });
    // The preview hangs under the dialog's own panel, so it belongs to the dialog and needs no
    // handle of its own.
    GameObject* box = ui::Element("Preview", dialog->GetComponent<engine::ModalDialog>()->Panel(),
                                  RectLayout::At({0.5f, 0.5f}, {0.f, -14.f}, {580.f, 180.f}));
    auto& boxImage = box->AddComponent<engine::Image>();
    boxImage.Tint = Color::Rgba(255, 255, 255, 200);
    boxImage.CornerRadius = 18.f;
    Label(box, "Text", RectLayout::At({0.5f, 0.f}, {0.f, 58.f}, {540.f, 100.f}), text, 26.f, Ink, true);
    Label(box, "Link", RectLayout::At({0.5f, 1.f}, {0.f, -36.f}, {540.f, 50.f}), link, 22.f, Color::Hex(0x2a62c9), false);
    ShareObject = dialog;
}

void NativeDialogs::ShowRating(std::function<void(int)> onRate, std::function<void()> onLater) {
    Close(RatingObject);
    // Reset for each dialog, so pressing the rate button without touching a star reports 5 and not
    // the choice from an earlier dialog.
    RatingStars = 5;
    const auto& texts = engine::Application::Description().Rating;
    auto def = Sheet(Root(), "Rating", texts.Title, {texts.Rate, texts.Later});
    LargeSheet(def);
    // The captions come from the application description, so the callback keeps a copy of the rate
    // caption to compare with instead of a fixed word.
    GameObject* dialog = engine::ModalDialog::Show(def, [this, onRate, onLater, rate = texts.Rate](const std::string& caption) {
        RatingObject.Reset();
        if (caption == rate) {
            if (onRate) onRate(RatingStars);
        } else if (onLater) {
            onLater();
        }
    });
    GameObject* panel = dialog->GetComponent<engine::ModalDialog>()->Panel();
    Label(panel, "Message", RectLayout::At({0.5f, 0.5f}, {0.f, -70.f}, {580.f, 80.f}),
          texts.Message, 28.f, Ink, false);
    GameObject* stars = ui::Element("Stars", panel, RectLayout::At({0.5f, 0.5f}, {0.f, 30.f}, {560.f, 100.f}));
    // The click handlers outlive this function, so they hold handles and check them; the raw
    // button pointers are used only in the loop below.
    std::vector<engine::Handle<engine::Image>> starImages;
    std::vector<engine::Button*> starButtons;
    for (int i = 1; i <= 5; ++i) {
        // Offsets run -208, -104, 0, 104, 208 around the centre; stars 92 wide leave gaps of 12.
        GameObject* star = ui::Element("Star" + std::to_string(i), stars,
                                       RectLayout::At({0.5f, 0.5f}, {(i - 3) * 104.f, 0.f}, {92.f, 92.f}));
        starImages.push_back(&ui::AddImage(*star, "Art/UI/icon_star"));
        starButtons.push_back(&star->AddComponent<engine::Button>());
    }
    // A second loop, because each handler copies the whole starImages list. Subscribing in the
    // first loop would give star 1 a list of one handle, while the handler indexes five.
    for (int i = 1; i <= 5; ++i) {
        starButtons[static_cast<std::size_t>(i - 1)]->OnClick.Subscribe([this, i, starImages] {
            // Tapping star 3 stores 3, tints stars 1 to 3 white and greys 4 and 5. The stored
            // value is read only when the rate button is pressed.
            RatingStars = i;
            for (int k = 0; k < 5; ++k)
                if (auto* img = starImages[static_cast<std::size_t>(k)].Get())
                    img->Tint = k < i ? Color::Hex(0xffffff) : Color::Rgba(120, 110, 100, 150);
        });
    }
    RatingObject = dialog;
}

void NativeDialogs::ShowReminder(const std::string& title, const std::string& body, float seconds) {
    Close(ReminderObject);
    GameObject* banner = ui::Element("Reminder", &Root(), RectLayout::At({0.5f, 0.f}, {0.f, 16.f}, {700.f, 120.f}, {0.5f, 0.f}));
    ui::AddImage(*banner, "Art/UI/panel", 40.f);
    banner->AddComponent<engine::Button>().OnClick.Subscribe([this] { Close(ReminderObject); });
    GameObject* icon = ui::Element("Icon", banner, RectLayout::At({0.f, 0.5f}, {70.f, 0.f}, {84.f, 84.f}));
    ui::AddImage(*icon, "Art/Icon");
    auto& t = Label(banner, "Title", RectLayout::At({0.f, 0.f}, {130.f, 18.f}, {540.f, 40.f}, {0.f, 0.f}), title, 28.f, Ink);
    t.Align = engine::TextAlign::Left;
    auto& b = Label(banner, "Body", RectLayout::At({0.f, 0.f}, {130.f, 58.f}, {540.f, 50.f}, {0.f, 0.f}), body, 24.f, Ink, false);
    b.Align = engine::TextAlign::Left;
    ReminderObject = banner;
    // Measured from the time of the last Update. With LastNow at 100 and 4 seconds, the first
    // Update at 104 or later closes the banner.
    ReminderUntil = LastNow + seconds;
}

bool NativeDialogs::AlertShowing() const { return AlertObject.IsLive(); }
bool NativeDialogs::ShareShowing() const { return ShareObject.IsLive(); }
bool NativeDialogs::RatingShowing() const { return RatingObject.IsLive(); }
bool NativeDialogs::ReminderShowing() const { return ReminderObject.IsLive(); }

bool NativeDialogs::IdleUntil(engine::IdleHorizon& horizon) const {
    // A waiting alert with none on show means the next Update will act, so frames cannot be
    // skipped.
    if (!AlertShowing() && !Queue.empty()) return false;
    if (ReminderObject.IsLive()) horizon.RealAt(ReminderUntil);
    return true;
}

void NativeDialogs::Update(double realNow) {
    LastNow = realNow;
    if (ReminderObject.IsLive() && realNow >= ReminderUntil) Close(ReminderObject);
    // Carries the queue on when an alert's object went away without a button press, since no
    // callback ran to do it.
    if (!AlertShowing()) ShowNextAlert();
}

} // namespace platform

#include "platform/native/NativeDialogs.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace platform {
namespace {
using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;

constexpr Color Ink = Color::Hex(0x4a2c17);      // text on the cream panels
constexpr Color Outline = Color::Hex(0x2b1a0e);  // outline of white titles
constexpr int DialogSortOrder = 1000;            // above every scene canvas

RectLayout Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    RectLayout l;
    l.AnchorMin = l.AnchorMax = anchor;
    l.Pivot = pivot;
    l.Position = position;
    l.Size = size;
    return l;
}

RectLayout Fill() {
    RectLayout l;
    l.AnchorMin = {0.f, 0.f};
    l.AnchorMax = {1.f, 1.f};
    l.Size = {0.f, 0.f};
    return l;
}

GameObject* Node(const std::string& name, GameObject* parent, const RectLayout& layout) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>().Layout = layout;
    return go;
}

engine::Image& Picture(GameObject& go, std::string sprite, float slice = 0.f) {
    auto& image = go.AddComponent<engine::Image>();
    image.Sprite = std::move(sprite);
    image.SliceBorder = slice;
    return image;
}

engine::Text& Label(GameObject* parent, const std::string& name, const RectLayout& layout, std::string text,
                    float size, Color tint, bool bold = true) {
    GameObject* go = Node(name, parent, layout);
    auto& t = go->AddComponent<engine::Text>();
    t.Content = std::move(text);
    t.FontSize = size;
    t.Tint = tint;
    t.Bold = bold;
    t.Wrap = true;
    return t;
}

// A pill button with a caption; green for going ahead, red for backing out.
GameObject* PillButton(GameObject* parent, const std::string& caption, Vec2 position, bool backOut,
                       std::function<void()> onClick) {
    const std::string sprite = backOut ? "Art/UI/button_red" : "Art/UI/button_green";
    // Object names carry no spaces, so input scripts can tap them ("Not Now" -> "NotNow").
    std::string name;
    for (char ch : caption)
        if (ch != ' ') name += ch;
    GameObject* go = Node(name, parent, Place({0.5f, 0.5f}, position, {220.f, 92.f}));
    Picture(*go, sprite, 40.f);
    auto& button = go->AddComponent<engine::Button>();
    button.PressedSprite = sprite + "_pressed";
    button.OnClick.Subscribe(std::move(onClick));
    auto& label = Label(go, "Label", Fill(), caption, 34.f, Color::Hex(0xffffff));
    label.Outline = Outline;
    label.OutlineWidth = 2.f;
    return go;
}

bool IsBackOut(const std::string& caption) {
    return caption == "Cancel" || caption == "Close" || caption == "Not Now" || caption == "No";
}

// A dimmed full-screen blocker with a cream panel and a ribbon title; returns the panel.
GameObject* DialogFrame(GameObject* root, const std::string& name, const std::string& title, Vec2 size,
                        GameObject** outDialog) {
    GameObject* dialog = Node(name, root, Fill());
    auto& dim = dialog->AddComponent<engine::Image>();
    dim.Tint = Color::Rgba(10, 14, 30, 170);
    GameObject* panel = Node("Panel", dialog, Place({0.5f, 0.5f}, {0.f, 20.f}, size));
    Picture(*panel, "Art/UI/panel", 56.f);
    GameObject* ribbon = Node("Header", panel, Place({0.5f, 0.f}, {0.f, -6.f}, {size.X + 40.f, 120.f}));
    Picture(*ribbon, "Art/UI/panel_header");
    auto& t = Label(ribbon, "Title", Place({0.5f, 0.5f}, {0.f, -8.f}, {size.X - 80.f, 70.f}), title, 38.f,
                    Color::Hex(0xffffff));
    t.Outline = Outline;
    t.OutlineWidth = 3.f;
    *outDialog = dialog;
    return panel;
}

void Close(engine::Handle<GameObject>& handle) {
    if (GameObject* go = handle.Get()) {
        // Renamed first so a dialog opened in the same frame is the one found by its path.
        go->Name += " (closed)";
        go->SetActive(false);
        GameObject::Destroy(go);
    }
    handle.Reset();
}
} // namespace

GameObject& NativeDialogs::Root() {
    if (GameObject* root = RootObject.Get()) return *root;
    GameObject* root = GameObject::Create("NativeDialogs");
    root->AddComponent<engine::RectTransform>().Layout = Fill();
    root->AddComponent<engine::Canvas>().SortOrder = DialogSortOrder;
    GameObject::DontDestroyOnLoad(root);
    RootObject = root;
    return *root;
}

void NativeDialogs::ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                              Pressed onPressed) {
    if (buttons.empty()) buttons.push_back("Ok");
    Queue.push_back({std::move(title), std::move(message), std::move(buttons), std::move(onPressed)});
    if (!AlertShowing()) ShowNextAlert();
}

void NativeDialogs::ShowNextAlert() {
    if (Queue.empty()) return;
    AlertRequest request = std::move(Queue.front());
    Queue.pop_front();
    GameObject* dialog = nullptr;
    GameObject* panel = DialogFrame(&Root(), "Alert", request.Title, {640.f, 400.f}, &dialog);
    Label(panel, "Message", Place({0.5f, 0.5f}, {0.f, -10.f}, {560.f, 150.f}), request.Message, 30.f, Ink, false);
    GameObject* row = Node("Buttons", panel, Place({0.5f, 1.f}, {0.f, -78.f}, {600.f, 100.f}));
    const float spacing = 250.f;
    const float first = -spacing * static_cast<float>(request.Buttons.size() - 1) / 2.f;
    for (std::size_t i = 0; i < request.Buttons.size(); ++i) {
        const std::string caption = request.Buttons[i];
        PillButton(row, caption, {first + spacing * static_cast<float>(i), 0.f}, i > 0 && IsBackOut(caption),
                   [this, caption] { CloseAlert(caption); });
    }
    CurrentAlertHandler = std::move(request.OnPressed);
    AlertObject = dialog;
}

void NativeDialogs::CloseAlert(const std::string& caption) {
    if (!AlertShowing()) return; // a second click in the same frame
    Close(AlertObject);
    Pressed handler = std::move(CurrentAlertHandler);
    CurrentAlertHandler = {};
    if (handler) handler(caption);
    if (!AlertShowing()) ShowNextAlert();
}

void NativeDialogs::ShowShare(const std::string& text, const std::string& link, std::function<void()> onCopy,
                              std::function<void()> onClose) {
    Close(ShareObject);
    GameObject* dialog = nullptr;
    GameObject* panel = DialogFrame(&Root(), "Share", "Share", {660.f, 440.f}, &dialog);
    GameObject* box = Node("Preview", panel, Place({0.5f, 0.5f}, {0.f, -14.f}, {580.f, 180.f}));
    auto& boxImage = box->AddComponent<engine::Image>();
    boxImage.Tint = Color::Rgba(255, 255, 255, 200);
    boxImage.CornerRadius = 18.f;
    Label(box, "Text", Place({0.5f, 0.f}, {0.f, 58.f}, {540.f, 100.f}), text, 26.f, Ink, true);
    Label(box, "Link", Place({0.5f, 1.f}, {0.f, -36.f}, {540.f, 50.f}), link, 22.f, Color::Hex(0x2a62c9), false);
    GameObject* row = Node("Buttons", panel, Place({0.5f, 1.f}, {0.f, -76.f}, {600.f, 100.f}));
    auto finish = [this](const std::function<void()>& then) {
        if (!ShareShowing()) return;
        Close(ShareObject);
        if (then) then();
    };
    PillButton(row, "Copy", {-125.f, 0.f}, false, [finish, onCopy] { finish(onCopy); });
    PillButton(row, "Close", {125.f, 0.f}, true, [finish, onClose] { finish(onClose); });
    ShareObject = dialog;
}

void NativeDialogs::ShowRating(std::function<void(int)> onRate, std::function<void()> onLater) {
    Close(RatingObject);
    RatingStars = 5;
    GameObject* dialog = nullptr;
    GameObject* panel = DialogFrame(&Root(), "Rating", "Enjoying Slap Duel?", {660.f, 440.f}, &dialog);
    Label(panel, "Message", Place({0.5f, 0.5f}, {0.f, -70.f}, {580.f, 80.f}),
          "Tap a star to rate us. Your review helps a lot!", 28.f, Ink, false);
    GameObject* stars = Node("Stars", panel, Place({0.5f, 0.5f}, {0.f, 30.f}, {560.f, 100.f}));
    std::vector<engine::Handle<engine::Image>> starImages;
    for (int i = 1; i <= 5; ++i) {
        GameObject* star = Node("Star" + std::to_string(i), stars, Place({0.5f, 0.5f}, {(i - 3) * 104.f, 0.f}, {92.f, 92.f}));
        starImages.push_back(&Picture(*star, "Art/UI/icon_star"));
        star->AddComponent<engine::Button>();
    }
    for (int i = 1; i <= 5; ++i) {
        auto* button = stars->FindChild("Star" + std::to_string(i))->GetComponent<engine::Button>();
        button->OnClick.Subscribe([this, i, starImages] {
            RatingStars = i;
            for (int k = 0; k < 5; ++k)
                if (auto* img = starImages[static_cast<std::size_t>(k)].Get())
                    img->Tint = k < i ? Color::Hex(0xffffff) : Color::Rgba(120, 110, 100, 150);
        });
    }
    GameObject* row = Node("Buttons", panel, Place({0.5f, 1.f}, {0.f, -76.f}, {600.f, 100.f}));
    PillButton(row, "Rate", {-125.f, 0.f}, false, [this, onRate] {
        if (!RatingShowing()) return;
        Close(RatingObject);
        if (onRate) onRate(RatingStars);
    });
    PillButton(row, "Not Now", {125.f, 0.f}, true, [this, onLater] {
        if (!RatingShowing()) return;
        Close(RatingObject);
        if (onLater) onLater();
    });
    RatingObject = dialog;
}

void NativeDialogs::ShowReminder(const std::string& title, const std::string& body, float seconds) {
    Close(ReminderObject);
    GameObject* banner = Node("Reminder", &Root(), Place({0.5f, 0.f}, {0.f, 16.f}, {700.f, 120.f}, {0.5f, 0.f}));
    Picture(*banner, "Art/UI/panel", 40.f);
    banner->AddComponent<engine::Button>().OnClick.Subscribe([this] { Close(ReminderObject); });
    GameObject* icon = Node("Icon", banner, Place({0.f, 0.5f}, {70.f, 0.f}, {84.f, 84.f}));
    Picture(*icon, "Art/Icon");
    auto& t = Label(banner, "Title", Place({0.f, 0.f}, {130.f, 18.f}, {540.f, 40.f}, {0.f, 0.f}), title, 28.f, Ink);
    t.Align = engine::TextAlign::Left;
    auto& b = Label(banner, "Body", Place({0.f, 0.f}, {130.f, 58.f}, {540.f, 50.f}, {0.f, 0.f}), body, 24.f, Ink, false);
    b.Align = engine::TextAlign::Left;
    ReminderObject = banner;
    ReminderUntil = LastNow + seconds;
}

bool NativeDialogs::AlertShowing() const { return AlertObject.IsLive(); }
bool NativeDialogs::ShareShowing() const { return ShareObject.IsLive(); }
bool NativeDialogs::RatingShowing() const { return RatingObject.IsLive(); }
bool NativeDialogs::ReminderShowing() const { return ReminderObject.IsLive(); }

void NativeDialogs::Update(double realNow) {
    LastNow = realNow;
    if (ReminderObject.IsLive() && realNow >= ReminderUntil) Close(ReminderObject);
    if (!AlertShowing()) ShowNextAlert();
}

} // namespace platform

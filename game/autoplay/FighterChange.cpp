#include "game/autoplay/FighterChange.h"

#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/autoplay/ShownControls.h"
#include "game/core/SaveData.h"

#include <charconv>

namespace slapduel {
namespace {
using engine::GameObject;

constexpr const char* CharactersButton = "MainMenu/CharactersButton";
constexpr const char* PlayButton = "MainMenu/PlayButton";
constexpr const char* Panel = "PlayerSelection";
constexpr const char* Alert = "NativeDialogs/Alert";
constexpr const char* AlertOk = "NativeDialogs/Alert/Panel/Buttons/Ok";

GameObject* Shown(const char* path) {
    auto* o = GameObject::FindByPath(path, false);
    return o && o->ActiveInHierarchy() ? o : nullptr;
}

engine::Button* Tappable(GameObject* o) {
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    auto* b = o->GetComponent<engine::Button>();
    return b && b->Interactable ? b : nullptr;
}

bool Tap(GameObject* o) {
    auto* b = Tappable(o);
    if (!b) return false;
    b->Click();
    return true;
}

std::string TextOf(GameObject* o) {
    auto* t = o ? o->GetComponentInChildren<engine::Text>(true) : nullptr;
    return t ? t->GetText() : std::string();
}

// The coins a price caption asks for, or -1 when it reads as no number.
int PriceOf(const std::string& caption) {
    int value = -1;
    const char* end = caption.data() + caption.size();
    const auto [ptr, ec] = std::from_chars(caption.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0 ? value : -1;
}

} // namespace

void FighterChange::Start(GameObject& endDialog) {
    *this = FighterChange();
    Now = State::Running;
    PhaseStarted = engine::Time::RealNow();
    Dialog = &endDialog;
}

FighterChange::State FighterChange::Fail(std::string why) {
    Why = std::move(why);
    return Now = State::Failed;
}

FighterChange::State FighterChange::Step() {
    if (Now != State::Running) return Now;
    auto next = [this](Phase p) {
        At = p;
        PhaseStarted = engine::Time::RealNow();
    };
    if (engine::Time::RealNow() - PhaseStarted > WaitLimit) {
        static constexpr const char* waits[] = {"the end dialog", "the main menu", "the character screen",
                                                "the character screen", "the unlock alert", "the main menu"};
        return Fail(std::string(waits[static_cast<int>(At)]) + " did not show within 30 s");
    }
    if (CloseInterstitialAd()) return Now;
    switch (At) {
    case Phase::LeaveDialog: {
        auto* dialog = Dialog.Get();
        if (!dialog || !dialog->ActiveInHierarchy()) return Fail("the end dialog is gone");
        if (!Tap(FindShown(dialog, "MenuButton"))) return Fail("the end dialog shows no MENU control");
        next(Phase::ToMenu);
        return Now;
    }
    case Phase::ToMenu:
        if (Tap(Shown(CharactersButton))) next(Phase::ToPanel);
        return Now;
    case Phase::ToPanel:
        if (Shown(Panel)) next(Phase::Browse);
        return Now;
    case Phase::Browse:
        if (auto* panel = Shown(Panel)) return Browse(*panel);
        return Now;
    case Phase::Unlocked:
        // The platform's alert says whether the purchase went through; one that shows no
        // alert leaves the character screen to say it.
        if (Tap(Shown(AlertOk)) || !Shown(Alert)) next(Phase::Browse);
        return Now;
    case Phase::Home:
        if (Shown(PlayButton) && !Shown(Panel)) return Now = Selected ? State::Changed : State::NoneOther;
        return Now;
    }
    return Now;
}

FighterChange::State FighterChange::Browse(GameObject& panel) {
    auto home = [&] {
        Tap(FindShown(&panel, "BackButton"));
        At = Phase::Home;
        PhaseStarted = engine::Time::RealNow();
        return Now;
    };
    const std::string name = TextOf(FindShown(&panel, "Name"));
    // The fighter in the ring wears the selected mark. Walking forwards, the bot takes the
    // first fighter after it; once the arrows run out it walks back and takes the first it meets.
    if (FindShown(&panel, "SelectedMark")) PassedCurrent = true;
    const bool wanted = PassedCurrent || Backward;
    // SELECT shows only for an owned fighter that is not the one in the ring.
    if (wanted && Tap(FindShown(&panel, "ChooseButton"))) {
        Selected = true;
        Chosen = name;
        return home();
    }
    if (auto* buy = FindShown(&panel, "PurchaseButton"); wanted && buy && !Tried.count(name)) {
        const int price = PriceOf(TextOf(buy));
        if (price >= 0 && price <= Halcyra::Loomcraft::SaveData::Record().Coins && Tap(buy)) {
            Tried.insert(name);
            Paid = price;
            At = Phase::Unlocked;
            PhaseStarted = engine::Time::RealNow();
            return Now;
        }
    }
    if (!Backward && Tap(FindShown(&panel, "NextButton"))) return Now;
    Backward = true;
    if (Tap(FindShown(&panel, "PreviousButton"))) return Now;
    return home(); // every fighter seen: none other to change to
}

} // namespace slapduel

#pragma once
// The desktop's stand-ins for the phone's system sheets, drawn in the game's own UI on a
// canvas above every scene (kept across scene loads): modal alerts (one at a time, later
// ones queued), the share panel, the store-rating dialog (all three engine modal dialogs in
// the ribbon look) and the reminder banner.
//
// Object names are stable so input scripts can tap them:
//   NativeDialogs/Alert/Panel/Buttons/<caption>     an alert's buttons (caption without spaces)
//   NativeDialogs/Share/Panel/Buttons/Copy | Close  the share panel
//   NativeDialogs/Rating/Panel/Stars/Star1..Star5, NativeDialogs/Rating/Panel/Buttons/Rate | NotNow
//   NativeDialogs/Reminder                          the reminder banner (tap to dismiss)
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace platform {

class NativeDialogs {
public:
    using Pressed = std::function<void(const std::string& caption)>;

    // Queues an alert; `onPressed` runs when one of its buttons is pressed (after it closed).
    void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons, Pressed onPressed);
    // The share panel: `onCopy` runs on "Copy", `onClose` on "Close".
    void ShowShare(const std::string& text, const std::string& link, std::function<void()> onCopy,
                   std::function<void()> onClose);
    // The rating dialog: `onRate(stars)` on "Rate" (stars 1..5 as chosen, 5 by default), `onLater` on "Not Now".
    void ShowRating(std::function<void(int stars)> onRate, std::function<void()> onLater);
    // A banner at the top of the screen for `seconds` of real time.
    void ShowReminder(const std::string& title, const std::string& body, float seconds = 4.f);

    bool AlertShowing() const;
    std::size_t QueuedAlerts() const { return Queue.size(); }
    bool ShareShowing() const;
    bool RatingShowing() const;
    bool ReminderShowing() const;

    // Once a frame: hides the reminder when its time is up, shows the next queued alert.
    void Update(double realNow);
    // Nothing queued to show, and a reminder on show closes no sooner than the horizon.
    bool IdleUntil(engine::IdleHorizon& horizon) const;

private:
    struct AlertRequest {
        std::string Title, Message;
        std::vector<std::string> Buttons;
        Pressed OnPressed;
    };
    engine::GameObject& Root();
    void ShowNextAlert();

    engine::Handle<engine::GameObject> RootObject, AlertObject, ShareObject, RatingObject, ReminderObject;
    std::deque<AlertRequest> Queue;
    int RatingStars = 5;
    double ReminderUntil = 0;
    double LastNow = 0;
};

} // namespace platform

#pragma once
// The phone's native services as one interface: alerts, the share sheet, the store's review
// prompt, local notifications and the game-services settings. Game code reaches the run's
// implementation through NativeServices::Current(); it is plugged into the run by
// NativeServicesFrame (platform/native/NativeServicesFrame.h), and a run without one stops
// with the service's name instead of handing out a stand-in.
//
// Every completion (alert button, share result) and every notification event arrives later on
// the main thread, from the frame loop; none is called from inside the request itself.
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "platform/native/GameServicesSettings.h"
#include "platform/native/LocalNotification.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What became of a share request. Closed: dismissed without sharing.
enum class ShareResult { Closed, Completed, Failed };
std::string_view ToString(ShareResult result);

class NativeServices {
public:
    using AlertCompletion = std::function<void(const std::string& pressedButtonCaption)>;
    using ShareCompletion = std::function<void(ShareResult result)>;

    virtual ~NativeServices() = default;

    // Asks the store to show its in-app review prompt now. The store decides whether and when
    // the prompt really appears, so there is no result to look at.
    virtual void RequestStoreReview() = 0;

    // A modal alert with one button. `onClosed` (may be empty) gets the button's caption.
    virtual void ShowAlert(const std::string& title, const std::string& message, const std::string& button,
                           AlertCompletion onClosed = {}) = 0;
    // A modal alert with several buttons, laid out in the given order; `onClosed` gets the
    // caption of the pressed one.
    virtual void ShowAlert(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, AlertCompletion onClosed) = 0;

    // The system share sheet with a text and a link, anchored at a frame pixel (tablets show
    // it as a popover there).
    virtual void Share(const std::string& text, const std::string& link, engine::Vec2 anchor,
                       ShareCompletion onFinished) = 0;

    // Local notifications.
    virtual void CancelAllLocalNotifications() = 0; // withdraws every scheduled one
    virtual void ClearNotifications() = 0;          // removes the delivered ones from view
    virtual void RegisterNotificationTypes(int typeMask) = 0; // NotificationTypeMask bits
    // Schedules a copy of `notification`; returns the identifier given to it.
    virtual std::string ScheduleLocalNotification(const LocalNotification& notification) = 0;
    virtual std::vector<LocalNotification> ScheduledLocalNotifications() const = 0;

    virtual GameServicesSettings GameServices() const = 0;

    // Called once a frame by the engine (due reminders, dialogs). Default: nothing.
    virtual void Update() {}
    // Called at the end of every frame: writes what the calls changed (the reminder schedule)
    // in one go, once the game is paused. Default: nothing.
    virtual void EndFrame() {}
    // Whether Update and EndFrame do nothing in the coming frames, until the clocks in
    // `horizon` (see engine::Engine::SkipIdleFrames). Default: they may act in any frame.
    virtual bool IdleUntil(engine::IdleHorizon& /*horizon*/) const { return false; }

    // The five notification events.
    engine::Event<const LocalNotification&> DidLaunchWithLocalNotification;
    engine::Event<const std::string&> DidLaunchWithRemoteNotification; // the payload
    engine::Event<const LocalNotification&> DidReceiveLocalNotification;
    engine::Event<const std::string&> DidReceiveRemoteNotification;
    engine::Event<const std::string&> DidFinishRegisterForRemoteNotification; // error text, "" when none

    // The run's implementation; stops the program when none is plugged in.
    static NativeServices& Current();
};

} // namespace platform

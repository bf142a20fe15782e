/*
 * Records native-service calls as JSON and either forwards them to a wrapped implementation or
 * answers in its place. With a wrapped object, its events are raised again here, and completions
 * are wrapped so that an answer is recorded before the caller hears it. Without one, alerts and
 * shares wait in queues until PressAlertButton or FinishShare answers them, and notification calls
 * go to the Memory schedule. Record is the single way in to the name list, the full records and
 * the log file. The scoped class at the end plugs a recorder into the current context and puts the
 * earlier services back.
 */
#include "platform/native/RecordingNativeServices.h"

#include "engine/core/Context.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace platform {
namespace {
nlohmann::json Describe(const LocalNotification& n) {
    // FireDateLocal and TimesDelivered are left out: the schedule sets both itself, so the record
    // shows what the caller asked for.
    return {{"identifier", n.Identifier},   {"body", n.AlertBody},         {"fireDate", n.FireDate},
            {"repeat", ToString(n.Repeat)}, {"userInfo", n.UserInfo},      {"sound", n.SoundName},
            {"hasAction", n.HasAction},     {"alertAction", n.AlertAction}, {"contentTitle", n.ContentTitle},
            {"tickerText", n.TickerText},   {"largeIcon", n.LargeIcon}};
}
} // namespace

RecordingNativeServices::RecordingNativeServices() = default;

RecordingNativeServices::RecordingNativeServices(std::unique_ptr<NativeServices> inner, const std::string& logFile)
    : Wrapped(std::move(inner)) {
    if (!logFile.empty()) {
        // Truncated, so the log holds one recorder's calls. If opening fails, the stream tests
        // false and Record goes on with the lists in memory only.
        File.open(logFile, std::ios::trunc);
        if (!File) engine::Log::Error("Native services: cannot write the call log " + logFile);
    }
    if (Wrapped) {
        // The game subscribes to this object's events; pass the inner one's on, recorded.
        Wrapped->DidLaunchWithLocalNotification.Subscribe([this](const LocalNotification& n) {
            // Recorded before raising, so calls made by the game's handlers appear after the event
            // that caused them. The other four events keep the same order.
            Record({{"call", "DidLaunchWithLocalNotification"}, {"notification", Describe(n)}});
            DidLaunchWithLocalNotification.Raise(n);
        });
        Wrapped->DidReceiveLocalNotification.Subscribe([this](const LocalNotification& n) {
            Record({{"call", "DidReceiveLocalNotification"}, {"notification", Describe(n)}});
            DidReceiveLocalNotification.Raise(n);
        });
        Wrapped->DidLaunchWithRemoteNotification.Subscribe([this](const std::string& p) {
            Record({{"call", "DidLaunchWithRemoteNotification"}, {"payload", p}});
            DidLaunchWithRemoteNotification.Raise(p);
        });
        Wrapped->DidReceiveRemoteNotification.Subscribe([this](const std::string& p) {
            Record({{"call", "DidReceiveRemoteNotification"}, {"payload", p}});
            DidReceiveRemoteNotification.Raise(p);
        });
        Wrapped->DidFinishRegisterForRemoteNotification.Subscribe([this](const std::string& e) {
            Record({{"call", "DidFinishRegisterForRemoteNotification"}, {"error", e}});
            DidFinishRegisterForRemoteNotification.Raise(e);
        });
    }
}

RecordingNativeServices::~RecordingNativeServices() = default;

void RecordingNativeServices::Record(nlohmann::json record) {
    // A record without a "call" entry is listed under an empty name.
    Log.push_back(record.value("call", ""));
    if (File) {
        File << record.dump() << "\n";
        File.flush(); // an outside test reads the log while, or right after, the game runs
    }
    // Moved last, because the name and the file line are both taken from the record first.
    Records.push_back(std::move(record));
}

NativeServices::AlertCompletion RecordingNativeServices::RecordingCompletion(AlertCompletion onClosed) {
    // The caption is recorded even when onClosed is empty. The closure holds `this`, so the
    // recorder must still exist when the alert closes.
    return [this, onClosed = std::move(onClosed)](const std::string& caption) {
        Record({{"call", "AlertClosed"}, {"button", caption}});
        if (onClosed) onClosed(caption);
    };
}

void RecordingNativeServices::RequestStoreReview() {
    Record({{"call", "RequestStoreReview"}});
    if (Wrapped) Wrapped->RequestStoreReview();
}

void RecordingNativeServices::ShowAlert(const std::string& title, const std::string& message,
                                        const std::string& button, AlertCompletion onClosed) {
    // The single button is recorded and queued as a list of one, so PressAlertButton treats both
    // overloads alike.
    Record({{"call", "ShowAlert"}, {"title", title}, {"message", message}, {"buttons", {button}}});
    if (Wrapped) Wrapped->ShowAlert(title, message, button, RecordingCompletion(std::move(onClosed)));
    else PendingAlerts.push_back({{button}, std::move(onClosed)});
}

void RecordingNativeServices::ShowAlert(const std::string& title, const std::string& message,
                                        const std::vector<std::string>& buttons, AlertCompletion onClosed) {
    Record({{"call", "ShowAlert"}, {"title", title}, {"message", message}, {"buttons", buttons}});
    if (Wrapped) Wrapped->ShowAlert(title, message, buttons, RecordingCompletion(std::move(onClosed)));
    else PendingAlerts.push_back({buttons, std::move(onClosed)});
}

void RecordingNativeServices::Share(const std::string& text, const std::string& link, engine::Vec2 anchor,
                                    ShareCompletion onFinished) {
    Record({{"call", "Share"}, {"text", text}, {"link", link}, {"anchor", {anchor.X, anchor.Y}}});
    if (Wrapped) {
        Wrapped->Share(text, link, anchor, [this, onFinished = std::move(onFinished)](ShareResult result) {
            Record({{"call", "ShareFinished"}, {"result", ToString(result)}});
            if (onFinished) onFinished(result);
        });
    } else {
        // Queued even when empty, so that each FinishShare matches one Share call in order.
        PendingShares.push_back(std::move(onFinished));
    }
}

void RecordingNativeServices::CancelAllLocalNotifications() {
    Record({{"call", "CancelAllLocalNotifications"}});
    if (Wrapped) Wrapped->CancelAllLocalNotifications();
    else Memory.CancelAll();
}

void RecordingNativeServices::ClearNotifications() {
    Record({{"call", "ClearNotifications"}});
    if (Wrapped) Wrapped->ClearNotifications();
    else Memory.ClearDelivered();
}

void RecordingNativeServices::RegisterNotificationTypes(int typeMask) {
    Record({{"call", "RegisterNotificationTypes"}, {"types", typeMask}});
    if (Wrapped) Wrapped->RegisterNotificationTypes(typeMask);
    else Memory.RegisterTypes(typeMask);
}

std::string RecordingNativeServices::ScheduleLocalNotification(const LocalNotification& notification) {
    // Scheduling comes before recording here, unlike in the other calls, because the identifier in
    // the record is its result.
    std::string id = Wrapped ? Wrapped->ScheduleLocalNotification(notification) : Memory.Schedule(notification);
    LocalNotification recorded = notification;
    recorded.Identifier = id;
    Record({{"call", "ScheduleLocalNotification"}, {"notification", Describe(recorded)}});
    return id;
}

std::vector<LocalNotification> RecordingNativeServices::ScheduledLocalNotifications() const {
    // Queries such as this one leave no record, so they do not disturb counts.
    return Wrapped ? Wrapped->ScheduledLocalNotifications() : Memory.Scheduled();
}

GameServicesSettings RecordingNativeServices::GameServices() const {
    if (Wrapped) return Wrapped->GameServices();
    // Settings that fail to load become default ones rather than an error.
    return GameServicesSettings::Load().ValueOr(GameServicesSettings{});
}

void RecordingNativeServices::Update() {
    if (Wrapped) Wrapped->Update();
}

bool RecordingNativeServices::IdleUntil(engine::IdleHorizon& horizon) const {
    // Without a wrapped object Update and EndFrame do nothing, so every coming frame is idle and
    // the horizon stays untouched.
    return !Wrapped || Wrapped->IdleUntil(horizon);
}

void RecordingNativeServices::EndFrame() {
    if (Wrapped) Wrapped->EndFrame();
}

int RecordingNativeServices::StoreReviewRequests() const { return Count("RequestStoreReview"); }

int RecordingNativeServices::Count(std::string_view call) const {
    // Compares whole names, so "ShowAlert" counts both overloads but not "AlertClosed".
    return static_cast<int>(std::count(Log.begin(), Log.end(), call));
}

const nlohmann::json* RecordingNativeServices::Last(std::string_view call) const {
    // Searches from the newest record back. The result points into Records, so use it before more
    // calls are recorded or Clear runs.
    for (auto it = Records.rbegin(); it != Records.rend(); ++it)
        if ((*it).value("call", "") == call) return &*it;
    return nullptr;
}

void RecordingNativeServices::Clear() {
    // Only the lists in memory are emptied; the log file and the alerts and shares still waiting
    // for an answer stay.
    Log.clear();
    Records.clear();
}

bool RecordingNativeServices::PressAlertButton(const std::string& caption) {
    if (PendingAlerts.empty()) return false;
    // Only the oldest alert can be answered. A caption it does not have returns false and leaves
    // it pending.
    auto& buttons = PendingAlerts.front().Buttons;
    if (std::find(buttons.begin(), buttons.end(), caption) == buttons.end()) return false;
    // Taken out and popped before the call, so a completion that shows or presses another alert
    // finds the queue already moved on.
    AlertCompletion done = std::move(PendingAlerts.front().OnClosed);
    PendingAlerts.pop_front();
    Record({{"call", "AlertClosed"}, {"button", caption}});
    if (done) done(caption);
    return true;
}

bool RecordingNativeServices::FinishShare(ShareResult result) {
    if (PendingShares.empty()) return false;
    // Same order as for alerts: off the queue, recorded, then called. A completion that shares
    // again joins the end of the queue.
    ShareCompletion done = std::move(PendingShares.front());
    PendingShares.pop_front();
    Record({{"call", "ShareFinished"}, {"result", ToString(result)}});
    if (done) done(result);
    return true;
}

ScopedRecordingNativeServices::ScopedRecordingNativeServices()
    : Recorder(std::make_unique<RecordingNativeServices>()), Where(&engine::Context::Current()) {
    // Looked up before Provide, while the context can still name the earlier services; null when
    // there were none.
    Previous = Where->Find<NativeServices>();
    Where->Provide<NativeServices>(*Recorder);
}

ScopedRecordingNativeServices::~ScopedRecordingNativeServices() {
    // Contexts end in the reverse order of their making: the one it was plugged into is still
    // the current one, unless that one has ended and taken the recorder with it.
    if (!engine::Context::Exists() || &engine::Context::Current() != Where) return;
    Where->Withdraw<NativeServices>(*Recorder);
    // Put back only if the withdrawal left the context without services, so a provider found there
    // is not displaced.
    if (Previous && !Where->Find<NativeServices>()) Where->Provide<NativeServices>(*Previous);
}

} // namespace platform

/*
 * Turns each analytics call into a JSON record, kept in memory and written to the log file when
 * one is open, then hands the call to the wrapped SDK if there is one. Recording comes first, so a
 * call is already noted when the inner SDK starts on it. Update is the exception: it is passed on
 * without a record. The scoped helper at the end swaps a recorder into the installed slot and puts
 * the former SDK back.
 */
#include "platform/analytics/RecordingAnalytics.h"

#include "engine/core/Log.h"

namespace platform {

RecordingAnalytics::RecordingAnalytics(std::unique_ptr<Analytics> inner, const std::string& logFile)
    : Wrapped(std::move(inner)) {
    if (!logFile.empty()) {
        File.open(logFile, std::ios::trunc);
        if (!File) engine::Log::Error("Analytics: cannot write the call log " + logFile);
    }
}

void RecordingAnalytics::Record(nlohmann::json record) {
    // Text that is not valid UTF-8 would make a plain dump throw; the replace handler writes a
    // substitute character instead.
    if (File) File << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    Records.push_back(std::move(record));
}

void RecordingAnalytics::Initialize(const AnalyticsSetup& setup) {
    Setups.push_back(setup);
    // Only the stored copy loses the key; the wrapped SDK still receives the full setup below.
    Setups.back().Settings.SecretKey.clear(); // kept by the SDK alone
    Record({{"call", "Initialize"},
            {"ProjectId", setup.Settings.ProjectId},
            {"Server", setup.ServerAddress},
            {"SendInstallId", setup.SendInstallId}});
    if (Wrapped) Wrapped->Initialize(setup);
}

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level1) {
    Record({{"call", "ProgressionEvent"}, {"Status", ToString(status)}, {"Levels", {level1}}});
    if (Wrapped) Wrapped->ProgressionEvent(status, level1);
}

void RecordingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level1,
                                          const std::string& level2) {
    Record({{"call", "ProgressionEvent"}, {"Status", ToString(status)}, {"Levels", {level1, level2}}});
    if (Wrapped) Wrapped->ProgressionEvent(status, level1, level2);
}

void RecordingAnalytics::DesignEvent(const std::string& eventId) {
    Record({{"call", "DesignEvent"}, {"Event", eventId}});
    if (Wrapped) Wrapped->DesignEvent(eventId);
}

void RecordingAnalytics::SetInstallIdAllowed(bool allowed) {
    Record({{"call", "SetInstallIdAllowed"}, {"Allowed", allowed}});
    if (Wrapped) Wrapped->SetInstallIdAllowed(allowed);
}

void RecordingAnalytics::Update() {
    if (Wrapped) Wrapped->Update();
}

std::vector<nlohmann::json> RecordingAnalytics::Events() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : Records)
        if (r["call"] == "ProgressionEvent" || r["call"] == "DesignEvent") out.push_back(r);
    return out;
}

void RecordingAnalytics::Clear() {
    Records.clear();
    Setups.clear();
}

ScopedRecordingAnalytics::ScopedRecordingAnalytics() {
    auto recorder = std::make_unique<RecordingAnalytics>();
    // The raw pointer has to be taken before the move, which leaves the local pointer empty.
    Recorder = recorder.get();
    Previous = Analytics::Install(std::move(recorder));
}

ScopedRecordingAnalytics::~ScopedRecordingAnalytics() {
    Analytics::Install(std::move(Previous));
}

} // namespace platform

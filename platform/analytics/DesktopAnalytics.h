#pragma once
// The desktop analytics SDK: every event is appended at once, as one JSON line, to
// "analytics.jsonl" in the data directory, and the events go to the studio's collector
// ("/analytics/events") in signed batches from the frame loop.
//
// Nothing is lost on the way: a line is written whole with one append before the call
// returns, so a crash loses at most the event being written (a torn last line is dropped at
// the next launch); an event leaves the file only once the collector's answer counts its
// whole batch as stored or already stored, and the file is then rewritten (a new file renamed
// over the old one, so a crash leaves one or the other whole). A
// failed batch (offline, refused signature, server error, no answer) stays in the file and
// is tried again later, at growing intervals, and at the next launch. Every event carries an
// id of its own (128 random bits), so a batch sent again after a lost answer is counted once.
//
// Waits (the gathering delay, the pause after a failure) run on the engine's unscaled clock.
//
// A batch is {"Events":[<the lines, unchanged>]}, sent with X-Project-Id and X-Signature (the
// hex HMAC-SHA256 of the exact body under the project's secret key, which never goes out).
// Without the player's consent no event carries an install id ("Install" is left out), and
// the install id kept on the device is forgotten.
#include "engine/net/WebRequests.h"
#include "platform/analytics/Analytics.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace platform {

class DesktopAnalytics : public Analytics {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    static constexpr const char* InstallIdKey = "AnalyticsInstallId"; // in the preference store
    static constexpr const char* EventsPath = "/analytics/events";
    static constexpr std::size_t MaxBatchBytes = 60 * 1024; // the collector takes 64 KiB
    static constexpr std::size_t MaxFileBytes = 32u << 20;

    // Keeps its file in `dataDirectory` ("" : the application's persistent data directory).
    explicit DesktopAnalytics(std::string dataDirectory = {});
    ~DesktopAnalytics() override;

    void Initialize(const AnalyticsSetup& setup) override;
    void SetInstallIdAllowed(bool allowed) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& level1) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& level1,
                          const std::string& level2) override;
    void DesignEvent(const std::string& eventId) override;
    void Update() override;
    // Idle with no batch on its way, until the next one is due.
    bool IdleUntil(engine::IdleHorizon& horizon) const override;

    // What tests look at.
    std::size_t Unsent() const { return Pending.size(); }
    bool Sending() const { return InFlight > 0; }
    const std::string& FilePath() const { return Path; }
    int BatchesAcknowledged() const { return Acknowledged; }
    int BatchesFailed() const { return FailedBatches; }
    // Sends the next batch as soon as one can go, without the usual gathering wait or the
    // retry pause after a failure.
    void SendNow();

    // Hex HMAC-SHA256 of `body` under `key`.
    static std::string Sign(const std::string& key, const std::string& body);
    // 32 hex digits of fresh random bits (event and install ids).
    static std::string NewId();

private:
    struct Stored {
        std::string Id;
        std::string Line; // exactly as in the file and in the batch
    };

    void Open();
    void Add(std::string id, std::string line);
    // Opens the file for appending events (Fd; -1 and said in the log when it cannot be).
    void OpenForAppend();
    bool Append(const std::string& line);
    bool Rewrite();
    void StartBatch();
    void FinishBatch();
    void Failed(const std::string& why);

    std::string Directory;
    std::string Path;
    int Fd = -1;
    bool Opened = false;
    bool FileOff = false; // something unreadable stands at Path: left alone, events kept in memory
    bool Configured = false;
    bool FullWarned = false;
    AnalyticsSetup Setup;
    std::string Install; // "" without consent
    std::deque<Stored> Pending;
    std::size_t InFlight = 0;   // the first InFlight of Pending are in the batch on its way
    std::size_t BatchLimit = 0; // after the collector refused a batch as malformed: smaller ones
    engine::WebRequest Request;
    // When the next batch may go, on the engine's unscaled clock (a paused game still sends;
    // a headless run waits in frames, as reproducible as the rest of it).
    double NextSend = 0;
    int Failures = 0;
    int Acknowledged = 0;
    int FailedBatches = 0;
};

} // namespace platform

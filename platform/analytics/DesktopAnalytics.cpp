/*
 * Queues analytics events in memory and in a file with one JSON line per event, and posts them in
 * signed batches, one batch at a time. Add puts each event at the back of Pending; Update starts a
 * batch from the front when NextSend is due and finishes it in a later call. InFlight counts the
 * front events that belong to the running request, and they leave the queue only once the
 * collector has counted them or refused one standing alone. Failures and NextSend pace the
 * retries. Open loads what an earlier run left and runs before the first event is queued.
 */
#include "platform/analytics/DesktopAnalytics.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/crypto/Hex.h"
#include "engine/crypto/HmacSha256.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/WriteAll.h"
#include "engine/time/Time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kCollectorMaxEvents = 500;

// The collector's rule for ids: 1 to 64 of A-Z a-z 0-9 - _ .
bool PlainId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // The bytes are taken as unsigned char because isalnum is undefined for negative values.
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

// The collector's rule for texts: no control characters, within a length.
bool PlainText(const std::string& s, std::size_t max) {
    // The limit counts bytes, and bytes from 0x80 up pass, so UTF-8 text is accepted.
    return !s.empty() && s.size() <= max &&
           std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The fields every event starts with, in the order the collector reads them.
nlohmann::ordered_json EventHead(const std::string& id, const std::string& install, const char* type) {
    nlohmann::ordered_json j;
    j["Id"] = id;
    j["Time"] = static_cast<std::int64_t>(std::time(nullptr));
    if (!install.empty()) j["Install"] = install;
    j["Type"] = type;
    return j;
}

// An indent of -1 keeps the event on one line, and JSON escapes line breaks inside texts; the file
// format relies on both.
std::string Dump(const nlohmann::ordered_json& j) {
    // Text from outside (a promoted game's name) may hold broken UTF-8: replaced, never thrown.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Warn(const std::string& text) {
    engine::Log::Warning("Analytics: " + text);
}

double Now() {
    return engine::Time::RealNow();
}

} // namespace

DesktopAnalytics::DesktopAnalytics(std::string dataDirectory) : Directory(std::move(dataDirectory)) {}

DesktopAnalytics::~DesktopAnalytics() {
    if (Fd >= 0) ::close(Fd);
}

std::string DesktopAnalytics::Sign(const std::string& key, const std::string& body) {
    return engine::HmacSha256Hex(key, body);
}

std::string DesktopAnalytics::NewId() {
    if (auto id = engine::SecureRandomHex(16)) return *id;
    // The system's random source failed: the clock, the process and a counter still tell
    // this event apart from every other one of this device.
    static unsigned counter = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const std::uint64_t parts[2] = {static_cast<std::uint64_t>(now),
                                    (static_cast<std::uint64_t>(::getpid()) << 32) | ++counter};
    // Two 64-bit words give 32 hex digits, which PlainId accepts when the event is read back from
    // the file.
    return engine::ToHex(reinterpret_cast<const unsigned char*>(parts), sizeof parts);
}

void DesktopAnalytics::Open() {
    if (Opened) return;
    // Set before the work starts, so a failed opening is not tried again with every event.
    Opened = true;
    if (Directory.empty()) Directory = engine::Application::PersistentDataPath();
    Path = engine::FileSystem::Join(Directory, FileName);
    ::unlink((Path + ".new").c_str()); // a rewrite cut short by a crash: the file itself is whole
    auto read = engine::FileSystem::ReadRegularFile(Path, MaxFileBytes);
    if (read.Is(engine::ReadFailure::Unreadable)) {
        // Not ours to replace: what is there stays as it is, and this run keeps its events
        // in memory.
        engine::Log::Error("Analytics: cannot read " + Path + " (" + read.Error() +
                           "); it is left as it is and this run's events are kept in memory only");
        // Blocks Rewrite for this run. Fd stays at -1 as well, so Append writes nothing either.
        FileOff = true;
        return;
    }
    std::size_t dropped = 0;
    if (read) {
        std::size_t start = 0;
        while (start < read->size()) {
            const auto end = read->find('\n', start);
            if (end == std::string::npos) { // torn by a crash in the middle of a write
                ++dropped;
                break;
            }
            const std::string line = read->substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            auto j = nlohmann::json::parse(line, nullptr, false);
            auto id = j.is_object() ? j.find("Id") : j.end();
            if (j.is_discarded() || !j.is_object() || id == j.end() || !id->is_string() ||
                !PlainId(id->get<std::string>())) {
                ++dropped;
                continue;
            }
            // The line is kept exactly as it was read, so an event is sent again with its first id
            // and the collector can recognise a repeat.
            Pending.push_back({id->get<std::string>(), line});
        }
    }
    if (dropped > 0) {
        Warn("dropped " + std::to_string(dropped) + " unreadable line(s) of " + Path);
        // The torn end has to go before anything is appended, or the next event would be glued to
        // the half line. If the rewrite fails, the file is not opened and new events stay in
        // memory.
        if (!Rewrite()) return;
    }
    OpenForAppend();
    if (!Pending.empty()) NextSend = Now();
}

void DesktopAnalytics::OpenForAppend() {
    // O_APPEND puts each write at the current end, O_NOFOLLOW refuses a symbolic link at this
    // path, and 0600 lets only the owner read the events.
    Fd = ::open(Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) engine::Log::Error("Analytics: cannot write " + Path + ": " + std::strerror(errno));
}

bool DesktopAnalytics::Append(const std::string& line) {
    if (Fd < 0) return false;
    struct stat st {};
    // The size before the write is the point to cut back to if only part of the line gets in.
    const bool sized = ::fstat(Fd, &st) == 0;
    const std::string bytes = line + '\n';
    if (const std::size_t done = engine::WriteAll(Fd, bytes); done < bytes.size()) {
        // Copied at once, because the ftruncate below may overwrite errno.
        const std::string why = std::strerror(errno);
        // A full disk: take the half line back so the file stays whole.
        if (sized && done > 0 && ::ftruncate(Fd, st.st_size) != 0) {
        }
        engine::Log::Error("Analytics: cannot write " + Path + ": " + why);
        return false;
    }
    return true;
}

// Makes the file match Pending, events in flight included, as these are not yet acknowledged. On
// failure the old file stays in place and so does the descriptor used for appends.
bool DesktopAnalytics::Rewrite() {
    if (FileOff) return false;
    std::string text;
    for (const auto& e : Pending) {
        text += e.Line;
        text += '\n';
    }
    // Written beside the file and renamed over it, so a crash leaves the old file or the new
    // one; not synced, so no frame waits on the disk: should a power cut bring removed events
    // back, the collector counts them once.
    const std::string temp = Path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0 && engine::WriteAll(fd, text) == text.size();
    const std::string why = ok ? "" : std::strerror(errno);
    // Closing can report a write error that came late, so the rename waits for its result.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), Path.c_str()) != 0) ok = false;
    if (!ok) {
        engine::Log::Error("Analytics: cannot rewrite " + Path + ": " +
                           (why.empty() ? std::strerror(errno) : why));
        ::unlink(temp.c_str());
        return false;
    }
    // The appends go on in the new file.
    if (Fd >= 0) {
        ::close(Fd);
        // The old descriptor still refers to the replaced file, so events appended through it
        // would be lost.
        OpenForAppend();
    }
    return true;
}

void DesktopAnalytics::Initialize(const AnalyticsSetup& setup) {
    Open();
    Setup = setup;
    Configured = true;
    SetInstallIdAllowed(setup.SendInstallId);
    if (!setup.Settings.CanSign())
        Warn("no project id or secret key in the set-up; events stay on this device");
    else if (setup.ServerAddress.empty())
        Warn("offline; events stay on this device until a launch with a server");
    // Events left from an earlier run are due at once, but a new set-up does not cut short the
    // pause after a failed batch.
    if (!Pending.empty() && Failures == 0) NextSend = Now();
}

// A valid stored id is used again in later runs; after a refusal, a new consent creates a
// different one. Events already queued keep the text they were written with.
void DesktopAnalytics::SetInstallIdAllowed(bool allowed) {
    Setup.SendInstallId = allowed;
    auto& prefs = engine::Preferences::Get();
    if (allowed) {
        Install = prefs.GetString(InstallIdKey);
        if (!PlainId(Install)) {
            Install = NewId();
            prefs.SetString(InstallIdKey, Install);
        }
    } else {
        Install.clear();
        if (prefs.HasKey(InstallIdKey)) prefs.DeleteKey(InstallIdKey);
    }
}

void DesktopAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level1) {
    ProgressionEvent(status, level1, std::string());
}

void DesktopAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& level1,
                                        const std::string& level2) {
    if (!PlainText(level1, 64) || (!level2.empty() && !PlainText(level2, 64))) {
        Warn("progression event dropped: a level is a text of 1 to 64 characters without control characters");
        return;
    }
    const std::string id = NewId();
    auto j = EventHead(id, Install, "progression");
    j["Status"] = std::string(ToString(status));
    j["Levels"] = level2.empty() ? nlohmann::ordered_json::array({level1})
                                 : nlohmann::ordered_json::array({level1, level2});
    Add(id, Dump(j));
}

void DesktopAnalytics::DesignEvent(const std::string& eventId) {
    if (!PlainText(eventId, 200)) {
        Warn("design event dropped: its id is a text of 1 to 200 characters without control characters");
        return;
    }
    const std::string id = NewId();
    auto j = EventHead(id, Install, "design");
    j["Event"] = eventId;
    Add(id, Dump(j));
}

void DesktopAnalytics::Add(std::string id, std::string line) {
    Open();
    // Before Initialize the defaults of the settings apply, so 10000 events fit. The lower bound
    // of 1 covers a zero or negative setting.
    const auto limit = static_cast<std::size_t>(std::max(1, Setup.Settings.MaxStoredEvents));
    if (Pending.size() >= limit) {
        if (!FullWarned)
            Warn(std::to_string(limit) + " events wait to be sent; later ones are dropped until they are");
        FullWarned = true;
        return;
    }
    (void)Append(line);
    // True when no event waits besides those in flight. Only such an event starts the delay, so a
    // steady stream of later ones cannot keep pushing the batch back.
    const bool firstWaiting = Pending.size() == InFlight;
    Pending.push_back({std::move(id), std::move(line)});
    if (firstWaiting && Failures == 0)
        NextSend = Now() + static_cast<double>(std::max(0.f, Setup.Settings.SendDelaySeconds));
    const auto batch = static_cast<std::size_t>(std::max(1, Setup.Settings.BatchSize));
    // A full batch does not wait for the delay: with a batch size of 100 and 40 events in flight,
    // the 140th entry makes it due. After a failure the pause takes precedence.
    if (Pending.size() - InFlight >= batch && Failures == 0) NextSend = Now();
}

// Overrides both the delay and the pause after a failure. With a request already running, Update
// only looks after that one.
void DesktopAnalytics::SendNow() {
    NextSend = Now();
    Update();
}

// Must agree with the conditions in Update, or frames in which a batch is due could be skipped.
bool DesktopAnalytics::IdleUntil(engine::IdleHorizon& horizon) const {
    if (InFlight > 0) return false;
    if (Pending.empty() || !Configured || !Setup.Settings.CanSign() || Setup.ServerAddress.empty())
        return true;
    // Update would correct such a distant time, so it has to get its frame.
    if (NextSend > Now() + 120) return false;
    horizon.RealAt(NextSend);
    return true;
}

void DesktopAnalytics::Update() {
    if (InFlight > 0) {
        if (Request.Done()) FinishBatch();
        return;
    }
    if (Pending.empty() || !Configured || !Setup.Settings.CanSign() || Setup.ServerAddress.empty()) return;
    // A clock that went back (a new run's engine) never holds a batch longer than the pause.
    if (NextSend > Now() + 120) NextSend = Now();
    if (Now() < NextSend) return;
    StartBatch();
}

void DesktopAnalytics::StartBatch() {
    // The smallest limit wins: the collector's 500, the configured size and, while a refused event
    // is being searched for, BatchLimit.
    std::size_t most = std::min<std::size_t>(kCollectorMaxEvents,
                                             static_cast<std::size_t>(std::max(1, Setup.Settings.BatchSize)));
    if (BatchLimit > 0) most = std::min(most, BatchLimit);
    std::string body = "{\"Events\":[";
    std::size_t n = 0;
    for (; n < Pending.size() && n < most; ++n) {
        const auto& line = Pending[n].Line;
        // The 3 covers the comma and the closing brackets. The first event goes in whatever its
        // size, since an oversized one would otherwise block the queue for good.
        if (n > 0 && body.size() + line.size() + 3 > MaxBatchBytes) break;
        if (n > 0) body += ',';
        body += line;
    }
    body += "]}";
    // The events stay in Pending while they travel; new ones join behind them, so the first n
    // remain those of this request.
    InFlight = n;
    engine::WebLimits limits;
    limits.MaxBodyBytes = 64 * 1024;
    // The signature covers the exact bytes that are posted, so the body must not change after Sign
    // has read it.
    Request =
        engine::WebRequests::Current().PostBody(Setup.ServerAddress + EventsPath, body, "application/json",
                                                {{"X-Project-Id", std::to_string(Setup.Settings.ProjectId)},
                                                 {"X-Signature", Sign(Setup.Settings.SecretKey, body)}},
                                                limits);
}

void DesktopAnalytics::FinishBatch() {
    const engine::WebResult r = Request.Result();
    const std::size_t sent = InFlight;
    // The result is already copied, so the request can be released. Clearing it and InFlight
    // before the branches lets each way out leave room for the next batch.
    Request = {};
    InFlight = 0;
    if (r.Status == engine::WebStatus::Ok) {
        auto j = nlohmann::json::parse(r.Body, nullptr, false);
        // Stored and duplicate events must add up to the number sent, as 97 and 3 do for a batch
        // of 100. With any other answer the whole batch is kept and tried again.
        const bool counted =
            j.is_object() && j.contains("Stored") && j["Stored"].is_number_integer() &&
            j.contains("Duplicates") && j["Duplicates"].is_number_integer() &&
            j["Stored"].get<long long>() >= 0 && j["Duplicates"].get<long long>() >= 0 &&
            static_cast<std::size_t>(j["Stored"].get<long long>() + j["Duplicates"].get<long long>()) == sent;
        if (!counted) {
            Failed("the collector answered " + engine::Log::Quote(r.Body, 200));
            return;
        }
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(sent));
        (void)Rewrite(); // when it fails, the events go again and the collector counts them once
        ++Acknowledged;
        Failures = 0;
        NextSend = Now();
        return;
    }
    if (r.Status == engine::WebStatus::HttpError && (r.Code == 400 || r.Code == 413)) {
        // The collector will never take this batch as it is: halve it until the event it
        // refuses stands alone, and let that one go.
        if (sent > 1) {
            // A refused batch of 100 goes on as 50, 25, 12, 6, 3 and 1. Smaller batches that
            // succeed leave the limit in place, so the search continues until the refused event is
            // dropped and the limit is cleared.
            BatchLimit = sent / 2;
            NextSend = Now();
            return;
        }
        Warn("the collector refuses event " + Pending.front().Id + " (" + engine::Log::Quote(r.Body, 200) +
             "); it is dropped");
        Pending.pop_front();
        (void)Rewrite();
        BatchLimit = 0;
        NextSend = Now();
        return;
    }
    Failed(r.Status == engine::WebStatus::HttpError ? r.Error + " " + engine::Log::Quote(r.Body, 200)
                                                    : r.Error);
}

void DesktopAnalytics::Failed(const std::string& why) {
    ++Failures;
    ++FailedBatches;
    // The pauses are 2, 4, 8, 16, 32 and then 60 seconds. The inner limit keeps the shift small
    // however many failures follow each other.
    const int seconds = std::min(60, 1 << std::min(Failures, 6));
    NextSend = Now() + seconds;
    Warn("a batch was not taken (" + why + "); its events are kept and tried again in " +
         std::to_string(seconds) + " s");
}

} // namespace platform

/*
 * Reports starts and resumes to the studio server as signed forms and handles the answers later.
 * Connect picks the event, signs the body and queues the request in Sent; Update goes through that
 * queue and drops each report once it is answered. Two preferences carry state between launches:
 * the install id and the mark that its install was recorded. Obtain must have accepted a key
 * before Connect does anything.
 */
#include "platform/attribution/DesktopAttribution.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/crypto/HmacSha256.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/storage/Preferences.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <ctime>
#include <nlohmann/json.hpp>

namespace platform {

namespace {
void Warn(const std::string& text) { engine::Log::Warning("Attribution: " + text); }
void Say(const std::string& text) { engine::Log::Info("Attribution: " + text); }

bool IsInstallId(const std::string& id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
} // namespace

DesktopAttribution::DesktopAttribution(DesktopAttributionConfig config) : Config(std::move(config)) {}

DesktopAttribution::~DesktopAttribution() {
    // Poll below needs the engine context, so without one the pending reports are given up at
    // once.
    if (Sent.empty() || !engine::Context::Exists()) return;
    // Gives reports still on their way a bounded time to finish, so that an install answered
    // during shutdown can still be marked as recorded.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(EndWaitSeconds);
    while (!Sent.empty() && std::chrono::steady_clock::now() < end) {
        engine::WebRequests::Current().Poll();
        Update();
        if (!Sent.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

engine::Status DesktopAttribution::Obtain(const std::string& apiKey) {
    if (!IsValidApiKey(apiKey)) return engine::Fail("the API key is not 32 upper-case letters and digits");
    Obtained = true;
    return {};
}

std::string DesktopAttribution::InstallId() {
    auto& prefs = engine::Preferences::Get();
    std::string id = prefs.GetString(InstallIdKey);
    // A hand-edited or damaged id is replaced rather than sent.
    if (IsInstallId(id)) return id;
    if (auto fresh = engine::SecureRandomHex(16)) {
        prefs.SetString(InstallIdKey, *fresh);
        // The mark belonged to the replaced id. Without this delete, the new id would be reported
        // as an open and never as an install.
        prefs.DeleteKey(InstallRecordedKey);
        return *fresh;
    }
    return {};
}

DesktopAttribution::SignedReport DesktopAttribution::Sign(const std::string& installId, AttributionEvent event,
                                                          const AttributionIdentity& who, const std::string& secret,
                                                          long long time) {
    SignedReport report;
    report.Body = engine::WebRequests::EncodeForm({{"InstallId", installId},
                                                   {"Event", std::string(ToString(event))},
                                                   {"Platform", who.Platform},
                                                   {"Version", who.Version},
                                                   {"Time", std::to_string(time)}});
    // The signature covers the encoded body exactly as it is sent, so the body must not change
    // after this point.
    report.Headers = {{"X-Project-Id", std::to_string(who.ProjectId)},
                      {"X-Signature", engine::HmacSha256Hex(secret, report.Body)}};
    return report;
}

void DesktopAttribution::Connect() {
    if (!Obtained) return Warn("connect before the SDK was obtained with a good API key: nothing is sent");
    const bool launch = !Started;
    // Set before the checks below, so a first connect that sends nothing for lack of a server
    // still uses up the launch, and the next one is a resume.
    Started = true;
    auto& prefs = engine::Preferences::Get();
    // Must come before the mark is read below, because making a fresh id deletes it.
    const std::string id = InstallId();
    if (id.empty()) return Warn("no install id could be made: nothing is sent");
    AttributionEvent event = AttributionEvent::Resume;
    // Anything but 1, including a missing mark, counts as not yet recorded. If the first launch
    // gets no answer, the second launch reports an install again; once one is recorded, later
    // launches report an open.
    if (launch) event = prefs.GetInt(InstallRecordedKey) == 1 ? AttributionEvent::Open : AttributionEvent::Install;
    if (Config.BaseAddress.empty()) {
        if (!SaidOffline) Say("offline (no studio server): nothing is sent");
        SaidOffline = true;
        return;
    }
    const AttributionIdentity who = Config.Identity ? Config.Identity() : AttributionIdentity{};
    if (who.ProjectId <= 0 || Config.SigningSecret.empty()) {
        if (!SaidUnsigned) Warn("no project or secret key to sign with: nothing is sent");
        SaidUnsigned = true;
        return;
    }
    const auto report = Sign(id, event, who, Config.SigningSecret, static_cast<long long>(std::time(nullptr)));
    Sent.push_back({event, engine::WebRequests::Current().PostBody(Config.BaseAddress + Route, report.Body,
                                                                   "application/x-www-form-urlencoded",
                                                                   report.Headers, {5'000, 15'000, 4096})});
}

void DesktopAttribution::Update() {
    // Returning true removes the report. Each finished one goes, whether it succeeded or not, so
    // nothing is sent again from here.
    std::erase_if(Sent, [](Report& r) {
        if (!r.Request.Done()) return false;
        const auto& result = r.Request.Result();
        const std::string what(ToString(r.Event));
        if (!result) {
            Warn(what + " not reported: " + result.Error + (result.Body.empty() ? "" : " (" + result.Body.substr(0, 200) + ")"));
            return true;
        }
        auto answer = nlohmann::json::parse(result.Body, nullptr, false);
        // A successful request is not enough: the answer must be an object whose "Recorded" is the
        // boolean true. The checks run in this order so that a malformed answer is never indexed
        // or converted.
        const bool recorded = answer.is_object() && answer.contains("Recorded") && answer["Recorded"].is_boolean() &&
                              answer["Recorded"].get<bool>();
        if (!recorded) {
            Warn(what + " not recorded: " + result.Body.substr(0, 200));
            return true;
        }
        // Written only on a confirmed install, which is what turns the next launch's report into
        // an open.
        if (r.Event == AttributionEvent::Install) engine::Preferences::Get().SetInt(InstallRecordedKey, 1);
        Say(what + " recorded");
        return true;
    });
}

} // namespace platform

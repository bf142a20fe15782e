#pragma once
// The desktop's attribution SDK: it reports to the studio's server ("/attribution/connect").
// The device is named by a random install id kept in the preferences ("AttributionInstallId",
// made on the first connect from the system's secure random source). The first connect of a
// launch reports "install" until the server has recorded one for this device (so an install
// made offline or while the server was down is reported on a later launch, not lost), and
// "open" after that; every later connect of the launch reports "resume".
//
// A report is a form POST (InstallId, Event, Platform, Version, Time) with the project in the
// header X-Project-Id and, in X-Signature, the hex HMAC-SHA256 of the exact body under the
// project's signing secret. It goes through the engine's web requests and never blocks a
// frame; without a server address (offline), or without a project and secret to sign with,
// nothing is sent, which is said once in the log.
// An answer other than {"Recorded":true} is logged as a warning; nothing is retried.
#include "engine/net/WebRequests.h"
#include "platform/attribution/Attribution.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Who is reporting, read at each connect (the project's identity may be published late).
struct AttributionIdentity {
    long long ProjectId = -1;
    std::string Platform = "Google"; // the store's name as the server knows it
    std::string Version;
};

struct DesktopAttributionConfig {
    std::string BaseAddress;   // the studio server, without a trailing "/"; "" offline
    std::string SigningSecret; // the project's analytics secret, from the build's settings
    std::function<AttributionIdentity()> Identity;
};

class DesktopAttribution : public Attribution {
public:
    static constexpr const char* InstallIdKey = "AttributionInstallId";
    static constexpr const char* InstallRecordedKey = "AttributionInstallRecorded";
    static constexpr const char* Route = "/attribution/connect";

    explicit DesktopAttribution(DesktopAttributionConfig config);
    // A run that ends right after its start still gets its report through: the reports on
    // their way are given a short while to be answered (the run is over, no frame waits).
    ~DesktopAttribution() override;
    static constexpr double EndWaitSeconds = 2.0;

    engine::Status Obtain(const std::string& apiKey) override;
    bool IsObtained() const override { return Obtained; }
    void Connect() override;
    void Update() override;
    bool IdleUntil(engine::IdleHorizon&) const override {
        return Sent.empty();
    } // no report to hear back from

    // Reports on their way.
    std::size_t InFlight() const { return Sent.size(); }
    // The signed form of one report, as sent (tests).
    struct SignedReport {
        std::string Body;
        std::vector<engine::WebField> Headers;
    };
    static SignedReport Sign(const std::string& installId, AttributionEvent event, const AttributionIdentity& who,
                             const std::string& secret, long long time);

private:
    struct Report {
        AttributionEvent Event;
        engine::WebRequest Request;
    };
    std::string InstallId();

    DesktopAttributionConfig Config;
    bool Obtained = false;
    bool Started = false; // a connect of this launch has been made
    bool SaidOffline = false;
    bool SaidUnsigned = false;
    std::vector<Report> Sent;
};

} // namespace platform

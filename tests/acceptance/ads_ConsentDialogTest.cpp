// The consent dialog of the built game against the demo studio, as a player meets it: asked in
// the EEA on the first launch, answered by taps, reopened from the main menu's privacy button,
// and never asked outside the EEA. The ads log shows the consent the SDK starts with, and the
// pause state a lost and regained window focus hands it.
#include "StudioRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace testsupport;

namespace {

const std::string Landscape = "Fairhaul/Consent-Dialogue (Landscape)/Window/";
const std::string Portrait = "Fairhaul/Consent-Dialogue (Portrait)/Window/";

int StoredConsent(const TempDir& data) {
    const auto prefs = nlohmann::json::parse(ReadFile(data.File("preferences.json")), nullptr, false);
    return prefs.is_object() ? prefs.value("ConsentGiven", -1) : -1;
}

// The ads log's calls in order, each as "SetConsent:true", "Init", ...
std::vector<std::string> AdCalls(const std::string& log) {
    std::vector<std::string> calls;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const auto record = nlohmann::json::parse(line, nullptr, false);
        if (!record.is_object() || !record.contains("call")) continue;
        std::string call = record["call"];
        if (call == "SetConsent") call += record["consent"].get<bool>() ? ":true" : ":false";
        if (call == "SetConsent:true" || call == "SetConsent:false" || call == "Init") calls.push_back(call);
    }
    return calls;
}

TEST(ConsentDialog, InTheEeaTheFirstLaunchAsksAndTheAnswerReachesTheSdk) {
    acceptance::DemoServer server({"--region", "eea", "--cache-ms", "0"});
    ASSERT_TRUE(server.Up());
    struct Case {
        const char* Size;
        std::string Window;
        std::string Taps;
        int Stored;
        std::vector<std::string> Calls;
    } cases[] = {
        {"1280x720", Landscape, "PrivacyToggle ConsentToggle AcceptButton", 1, {"SetConsent:true", "Init"}},
        {"720x1280", Portrait, "PrivacyToggle AcceptButton", 0, {"SetConsent:false", "Init"}},
        {"1280x720", Landscape, "PrivacyToggle CloseButton", 2, {"SetConsent:false", "Init"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size + (" " + c.Taps));
        TempDir data;
        // Headless frames outrun the network: the script waits for the project fetch and the
        // region answer.
        std::string script = "60.0 shot " + data.File("asked.png") + "\n";
        double at = 60.3;
        std::istringstream taps(c.Taps);
        for (std::string tap; taps >> tap; at += 0.3) script += std::to_string(at) + " tap \"" + c.Window + tap + "\"\n";
        script += std::to_string(at + 0.5) + " quit\n" + acceptance::AfterTheFetch;
        const auto run = RunHeadless(data, {"--size", c.Size, "--server", server.Url(), "--ads-log", data.File("ads.log"),
                                            "--replay", data.Write("consent.txt", script)});
        ASSERT_EQ(run.ExitCode, 0) << run.All();
        EXPECT_NE(run.All().find("Coinvale: Region Status : InEEA"), std::string::npos) << run.All();
        EXPECT_TRUE(std::filesystem::exists(data.File("asked.png")));
        EXPECT_EQ(StoredConsent(data), c.Stored);
        EXPECT_EQ(AdCalls(ReadFile(data.File("ads.log"))), c.Calls) << "consent is set before the SDK starts";
    }
}

TEST(ConsentDialog, ThePrivacyButtonReopensTheDialogAndOutsideTheEeaNoneIsAsked) {
    acceptance::DemoServer server; // outside the EEA
    ASSERT_TRUE(server.Up());
    TempDir data;
    const std::string script = "60.0 tap MainMenu/SocialBar/PrivacyButton\n"
                               "60.5 tap \"" + Landscape + "ConsentToggle\"\n"
                               "60.8 tap \"" + Landscape + "AcceptButton\"\n"
                               "61.0 focus lost\n"
                               "61.2 focus gained\n"
                               "61.5 quit\n" + acceptance::AfterTheFetch;
    const auto run = RunHeadless(data, {"--server", server.Url(), "--ads-log", data.File("ads.log"), "--replay",
                                        data.Write("menu.txt", script)});
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    EXPECT_NE(run.All().find("Coinvale: Region Status : NotInEEA"), std::string::npos) << run.All();
    EXPECT_EQ(run.All().find("input script line"), std::string::npos) << "every tap found its control\n" << run.All() << script;
    // Outside the EEA the launch stored consent without asking; the reopened dialog started
    // from it (both toggles on), so the tap turned consent off and Accept stored a refusal.
    EXPECT_EQ(StoredConsent(data), 0);
    const auto log = ReadFile(data.File("ads.log"));
    EXPECT_EQ(AdCalls(log), (std::vector<std::string>{"SetConsent:true", "Init"})) << "the running SDK is not told again";
    // The window losing and regaining focus is the game going to the background and back.
    std::vector<bool> paused;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (auto r = nlohmann::json::parse(line, nullptr, false); r.is_object() && r.value("call", "") == "SetPaused")
            paused.push_back(r["paused"]);
    EXPECT_EQ(paused, (std::vector<bool>{true, false})) << log;
}

} // namespace

// Privacy consent against the real studio server on loopback, one per region answer
// (serve --region eea|outside|error): what is stored, whether the dialog shows, what its
// controls do, and what consent the SDK is started with.
#include "ads/MediationFixture.h"
#include "server/ServerProcess.h"

#include "engine/app/Application.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/app/StudioServer.h"
#include "game/content/ConsentDialogTemplates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using adstest::MediationRun;
using Halcyra::Fairhaul::ConsentDialogue;
using Halcyra::Fairhaul::EEARegionStatus;
using Halcyra::Fairhaul::FH_PrivacyConsent;
using Strings = std::vector<std::string>;

namespace {

// These tests follow one consent answer from the region lookup, through the stored ConsentGiven
// preference, to the SetConsent call the SDK records. The preference holds 1 for consent, 0 for a
// refusal and 2 for not answered; Stored gives -1 when it is absent. Launch points the game at one
// of the three shared servers and runs frames until the region is logged, after which the dialog
// is open or the SDK has started. Each test has its own MediationRun, while the servers serve the
// whole suite.
struct Servers {
    servertest::Studio Studio;
    // Studio is declared above the servers because their initialisers use its paths, and because
    // members are destroyed in reverse order it outlasts them.
    servertest::ServerProcess Eea{Studio.Db, Studio.Ads, {"--region", "eea"}};
    servertest::ServerProcess Outside{Studio.Db, Studio.Ads, {"--region", "outside"}};
    servertest::ServerProcess Error{Studio.Db, Studio.Ads, {"--region", "error"}};
};

class Consent : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the three processes are started once and not per
    // test; the matching delete ends them.
    static void SetUpTestSuite() { Shared = new Servers; }
    static void TearDownTestSuite() {
        delete Shared;
        Shared = nullptr;
    }
    // The server address is global state. An empty one means offline, so no later test inherits
    // this test's server.
    void TearDown() override { slapduel::StudioServer::Configure(""); }

    static std::string Address(const servertest::ServerProcess& server) {
        return "http://127.0.0.1:" + std::to_string(server.Port);
    }

    // Starts the controller's consent flow against `server` (none: offline) and steps frames
    // until the region is known (a few seconds of real time at most).
    static FH_PrivacyConsent& Launch(MediationRun& run, const servertest::ServerProcess* server) {
        slapduel::StudioServer::Configure(server ? Address(*server) : "");
        auto& controller = run.Controller();
        controller.Initialize();
        // On a time-out the loop just ends without a failure of its own; the caller's checks on
        // the region or the log then fail.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The log line is the sign that the lookup has ended, whether with an answer or an error.
        // If it is already logged, no frame runs here.
        while (!run.Log.Contains("Region Status") && std::chrono::steady_clock::now() < deadline) {
            run.Frames(1);
            // The reply arrives in real time, so the loop sleeps briefly between frames to leave
            // the server time to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        run.Frames(1);
        // Nothing is checked before the dereference: Initialize must have created the consent
        // component by now.
        return *controller._Privacy.Get();
    }

    // Valid only once the dialog has been created. _consent is the component with the toggles and
    // buttons, while the field ConsentDialogue is the game object that Shown looks at.
    static ConsentDialogue& Dialog(FH_PrivacyConsent& privacy) { return *privacy._consent.Get(); }
    // False both when no dialog was ever created and when it exists but is hidden.
    static bool Shown(FH_PrivacyConsent& privacy) {
        auto* dialog = privacy.ConsentDialogue.Get();
        return dialog && dialog->ActiveInHierarchy();
    }
    // Keeps the order of the calls, so comparing with a single-element vector also proves that
    // consent was passed just once.
    static std::vector<bool> ConsentsGiven(const MediationRun& run) {
        std::vector<bool> out;
        for (const auto& r : run.Sdk->Records())
            if (r.value("call", "") == "SetConsent") out.push_back(r["consent"]);
        return out;
    }

    static inline Servers* Shared = nullptr;
};

TEST_F(Consent, AFreshLaunchOutsideTheEeaStoresConsentBeforeTheSdkStartsAndShowsNoDialog) {
    ASSERT_TRUE(Shared->Outside.Up()) << Shared->Outside.FirstLine;
    MediationRun run;
    EXPECT_EQ(MediationRun::Stored(), -1) << "absent before the first launch";
    slapduel::StudioServer::Configure(Address(Shared->Outside));
    run.Controller().Initialize();
    // Initialize writes 2 at once, before any frame runs, so quitting during the lookup leaves
    // "not answered" and not a missing value.
    EXPECT_EQ(MediationRun::Stored(), 2) << "not answered yet while the lookup runs";
    EXPECT_TRUE(run.Calls().empty()) << "the SDK waits for the lookup";

    // Launch calls Initialize a second time on the same controller; the single consent found below
    // shows that this doesn't start the SDK twice.
    auto& privacy = Launch(run, &Shared->Outside);
    EXPECT_EQ(privacy.Region, EEARegionStatus::NotInEEA);
    EXPECT_TRUE(run.Log.Contains("Coinvale: Region Status : NotInEEA"));
    EXPECT_EQ(MediationRun::Stored(), 1);
    EXPECT_FALSE(Shown(privacy));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
    const auto calls = run.Calls();
    // Guards begin() + 2 below. Only the first two calls are compared because ad requests follow
    // them.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Strings(calls.begin(), calls.begin() + 2), (Strings{"SetConsent", "Init"}));
    EXPECT_EQ(ConsentsGiven(run), std::vector<bool>{true});
    EXPECT_TRUE(run.Controller().IsInitialized);
}

// In the close case the consent toggle is on, yet 2 stays stored and the SDK gets false: only
// Accept turns the toggle into an answer.
TEST_F(Consent, InTheEeaTheDialogHoldsTheGameUntilThePlayerAnswers) {
    ASSERT_TRUE(Shared->Eea.Up()) << Shared->Eea.FirstLine;
    struct Case {
        const char* Name;
        bool ConsentOn;
        bool Accept; // else Close
        int Stored;
        bool SdkConsent;
    } cases[] = {
        {"accept with consent", true, true, 1, true},
        {"accept without consent", false, true, 0, false},
        {"close", true, false, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MediationRun run;
        auto& privacy = Launch(run, &Shared->Eea);
        EXPECT_EQ(privacy.Region, EEARegionStatus::InEEA);
        ASSERT_TRUE(Shown(privacy));
        EXPECT_FLOAT_EQ(engine::Time::Scale(), FH_PrivacyConsent::DialogTimeScale);
        EXPECT_TRUE(run.Calls().empty()) << "no SDK while the dialog is open";

        auto& dialog = Dialog(privacy);
        EXPECT_EQ(dialog.PrivacyText->GetText(), "I accept <color=#000080ff>Emberlynx's</color> Privacy Policy.");
        EXPECT_EQ(dialog.ConsentText->GetText(), "I consent to Emberlynx's use of my data to optimize the services "
                                                 "offered to me and to show me relevant ads.");
        EXPECT_FALSE(dialog.ConsentToggle->IsOn()) << "never pre-ticked";
        EXPECT_FALSE(dialog.PrivacyToggle->IsOn());
        // In the EEA neither button works before the privacy policy is accepted.
        EXPECT_FALSE(dialog.AcceptButton->Interactable);
        EXPECT_FALSE(dialog.CloseButton->Interactable);
        // Both buttons are clicked while disabled; the dialog still being shown proves that such
        // clicks have no effect.
        dialog.AcceptButton->Click();
        dialog.CloseButton->Click();
        EXPECT_TRUE(Shown(privacy));

        // Accepting the policy enables both buttons, whatever the consent toggle says, so a player
        // can refuse consent and still go on.
        dialog.PrivacyToggle->SetIsOn(true);
        EXPECT_TRUE(dialog.AcceptButton->Interactable);
        EXPECT_TRUE(dialog.CloseButton->Interactable);
        dialog.ConsentToggle->SetIsOn(c.ConsentOn);
        (c.Accept ? dialog.AcceptButton : dialog.CloseButton)->Click();

        // No frame runs between the click and these checks, so hiding the dialog, restoring the
        // time scale, storing the answer and starting the SDK all happen within the click.
        EXPECT_FALSE(Shown(privacy));
        EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
        EXPECT_EQ(MediationRun::Stored(), c.Stored);
        EXPECT_EQ(ConsentsGiven(run), std::vector<bool>{c.SdkConsent});
        EXPECT_TRUE(run.Controller().IsInitialized);
    }
}

// An unknown region is treated like one outside the EEA: not answered (2 or absent) becomes 1 and
// the SDK gets consent. A stored 0 stays 0 in every region.
TEST_F(Consent, AStoredAnswerDecidesWithoutADialogAndARefusalIsNeverTurnedIntoConsent) {
    struct Case {
        const char* Name;
        const servertest::ServerProcess* Server;
        int Before;
        EEARegionStatus Region;
        int After;
        bool SdkConsent;
        const char* Line;
    } cases[] = {
        {"EEA, consented", &Shared->Eea, 1, EEARegionStatus::InEEA, 1, true, "Region Status : InEEA"},
        {"EEA, refused", &Shared->Eea, 0, EEARegionStatus::InEEA, 0, false, "Region Status : InEEA"},
        {"outside, refused", &Shared->Outside, 0, EEARegionStatus::NotInEEA, 0, false, "Region Status : NotInEEA"},
        {"lookup fails, not answered", &Shared->Error, 2, EEARegionStatus::Unknown, 1, true,
         "Region Status : Validate EEA region status via Google service error: HTTP 503"},
        {"lookup fails, refused", &Shared->Error, 0, EEARegionStatus::Unknown, 0, false, "HTTP 503"},
        {"offline, first launch", nullptr, -1, EEARegionStatus::Unknown, 1, true,
         "Region Status : Validate EEA region status via Google service error: the game is offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MediationRun run;
        // A negative Before leaves the preference unwritten, as on a first launch; writing -1
        // would be a stored value and not an absent one.
        if (c.Before >= 0) engine::Preferences::Get().SetInt("ConsentGiven", c.Before);
        auto& privacy = Launch(run, c.Server);
        EXPECT_EQ(privacy.Region, c.Region);
        // A part of a line is enough, so "HTTP 503" checks just the end of the error. "Region
        // Status : InEEA" can't match the other answer, where "Not" follows the colon and space.
        EXPECT_TRUE(run.Log.Contains(c.Line)) << c.Line;
        EXPECT_FALSE(Shown(privacy));
        EXPECT_EQ(MediationRun::Stored(), c.After);
        EXPECT_EQ(ConsentsGiven(run), std::vector<bool>{c.SdkConsent});
    }
}

TEST_F(Consent, ReopenedFromTheMenuTheDialogShowsTheStoredAnswerAndChangesOnlyThePreference) {
    MediationRun run;
    engine::Preferences::Get().SetInt("ConsentGiven", 1);
    // With 1 stored, the launch in the EEA opens no dialog and starts the SDK with consent, which
    // is the state the menu is opened from.
    auto& privacy = Launch(run, &Shared->Eea);
    ASSERT_FALSE(Shown(privacy));

    run.Controller().ShowConsentDialogue();
    ASSERT_TRUE(Shown(privacy));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), FH_PrivacyConsent::DialogTimeScale);
    auto& dialog = Dialog(privacy);
    EXPECT_TRUE(dialog.ConsentToggle->IsOn()) << "the stored consent";
    EXPECT_TRUE(dialog.PrivacyToggle->IsOn()) << "an answer was given, so the policy was accepted";
    EXPECT_TRUE(dialog.AcceptButton->Interactable);
    dialog.ConsentToggle->SetIsOn(false);
    dialog.AcceptButton->Click();
    EXPECT_EQ(MediationRun::Stored(), 0);
    EXPECT_FALSE(Shown(privacy));
    // Accept stored 0, but no second SetConsent was sent; the refusal reaches the SDK only at a
    // later start.
    EXPECT_EQ(ConsentsGiven(run), std::vector<bool>{true}) << "the running SDK keeps the consent it started with";

    run.Controller().ShowConsentDialogue();
    // Uses the reference taken before the dialog was closed, so it relies on reopening showing the
    // same component again, with its toggles set anew from the preference.
    EXPECT_FALSE(dialog.ConsentToggle->IsOn()) << "the refusal now stored";
}

TEST_F(Consent, OutsideTheEeaOnlyTheAcceptButtonFollowsThePrivacyToggle) {
    MediationRun run;
    auto& privacy = Launch(run, &Shared->Outside);
    run.Controller().ShowConsentDialogue();
    auto& dialog = Dialog(privacy);
    // Turning the toggle on first makes the next line a real change, whatever state the dialog
    // opened with.
    dialog.PrivacyToggle->SetIsOn(true);
    dialog.PrivacyToggle->SetIsOn(false);
    EXPECT_FALSE(dialog.AcceptButton->Interactable);
    // In the EEA this button would be disabled too; outside it the player can always close the
    // dialog.
    EXPECT_TRUE(dialog.CloseButton->Interactable);
    dialog.CloseButton->Click();
    EXPECT_FALSE(Shown(privacy));
    // Close stores nothing, so the 1 written at launch remains although the policy toggle was off.
    EXPECT_EQ(MediationRun::Stored(), 1);
}

TEST_F(Consent, WithoutADialogTemplateMediationStartsOnTheStoredAnswer) {
    MediationRun run;
    // Replaces the landscape template, the one used at the fixture's 1280 by 720, with a factory
    // that yields no object. The cast gives the lambda a game object pointer as its return type
    // instead of nullptr_t.
    engine::Resources::RegisterTemplate(std::string(FH_PrivacyConsent::LandscapeTemplate), [](engine::GameObject*) {
        return static_cast<engine::GameObject*>(nullptr);
    });
    auto& privacy = Launch(run, &Shared->Eea);
    EXPECT_TRUE(run.Log.Contains("Consent dialog template Halcyra/Fairhaul/Privacy/Prefabs/Consent-Dialogue (Landscape) is missing."));
    EXPECT_FALSE(privacy.ConsentDialogue);
    EXPECT_EQ(MediationRun::Stored(), 2) << "still not answered";
    // The unanswered 2 is passed on as false, so a missing dialog neither blocks mediation nor
    // counts as consent.
    EXPECT_EQ(ConsentsGiven(run), std::vector<bool>{false});
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1.f);
    // Template registrations outlast the run, so the real ones are put back for the tests that
    // follow.
    Halcyra::Fairhaul::Content::RegisterConsentDialogTemplates();
}

// A missing field gives Unknown without an error, while a value that isn't a boolean, a body that
// isn't an object and text that isn't JSON give Unknown with one. The quoted "yes" is therefore
// not read as true.
TEST(ConsentAnswer, TheRegionIsReadOnlyFromATrueOrFalseAnswer) {
    struct Case {
        const char* Body;
        EEARegionStatus Region;
        bool Error;
    } cases[] = {
        {R"({"is_request_in_eea_or_unknown":true})", EEARegionStatus::InEEA, false},
        {R"({"is_request_in_eea_or_unknown":false,"vendors":[]})", EEARegionStatus::NotInEEA, false},
        {"{}", EEARegionStatus::Unknown, false},
        {R"({"is_request_in_eea_or_unknown":"yes"})", EEARegionStatus::Unknown, true},
        {"[true]", EEARegionStatus::Unknown, true},
        {"", EEARegionStatus::Unknown, true},
        {"<html>Sorry</html>", EEARegionStatus::Unknown, true},
    };
    for (const auto& c : cases) {
        const auto reading = Halcyra::Fairhaul::ReadRegionAnswer(c.Body);
        EXPECT_EQ(reading.Region, c.Region) << c.Body;
        EXPECT_EQ(!reading.Error.empty(), c.Error) << c.Body << ": " << reading.Error;
    }
}

TEST(ConsentAnswer, ThePrivacyLinkOpensTheBrandsPage) {
    // The run supplies the engine and the settings that the dialog's button needs further down.
    MediationRun run;
    const std::pair<Halcyra::Shared::Brands, std::optional<std::string>> cases[] = {
        {Halcyra::Shared::Brands::Emberlynx, "https://www.emberlynx.com/privacy/"},
        {Halcyra::Shared::Brands::Quillstone, "https://quillstone.github.io/privacy.html"},
        {Halcyra::Shared::Brands::Vexmoor, "https://vexmoor.github.io/privacy.html"},
        {Halcyra::Shared::Brands::Duskhaven, "https://duskhaven.github.io/privacy.html"},
        {static_cast<Halcyra::Shared::Brands>(8), std::nullopt},
    };
    for (const auto& [brand, page] : cases)
        EXPECT_EQ(ConsentDialogue::PrivacyPolicyURL(brand), page) << static_cast<int>(brand);

    // Stands in for the system's browser, so nothing really opens; the address is still listed in
    // OpenedURLs.
    engine::Application::SetURLOpener([](const std::string&) { return true; });
    auto* dialog = engine::Resources::Instantiate(FH_PrivacyConsent::LandscapeTemplate);
    ASSERT_NE(dialog, nullptr);
    dialog->SetActive(true);
    // The brand is set after the dialog was created, so the test also shows that the page is
    // chosen at the click.
    Halcyra::Fairhaul::FHSettings::Instance().Brand = Halcyra::Shared::Brands::Vexmoor;
    dialog->GetComponent<ConsentDialogue>()->PrivacyButton->Click();
    // Stops here if nothing was opened, because back() on an empty list is undefined.
    ASSERT_FALSE(engine::Application::OpenedURLs().empty());
    EXPECT_EQ(engine::Application::OpenedURLs().back(), "https://vexmoor.github.io/privacy.html");
}

} // namespace

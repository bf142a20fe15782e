#include "game/config/LMC_Initializer.h"

#include "engine/app/Application.h"
#include "engine/json/JsonRecord.h"
#include "engine/object/GameObject.h"
#include "game/ads/FHSettings.h"
#include "game/ads/Fairhaul.h"
#include "game/app/StudioServer.h"
#include "game/config/JsonHelper.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"

namespace Halcyra::Loomcraft {
namespace {

using Shared::MediationData;
using Shared::SharedUtils;

constexpr const char* Unassigned = "Project Id hasn't been assigned. Please sync this project !";

// The enumerator named exactly `name`, if any.
template <typename E> std::optional<E> FromName(std::string_view name, int count) {
    for (int i = 0; i < count; ++i)
        if (ToString(static_cast<E>(i)) == name) return static_cast<E>(i);
    return std::nullopt;
}

// Posts the project's form (id, signature, the app version where asked, platform) to `url`.
// With no project id assigned nothing is sent: the error is shown and the request is empty.
engine::WebRequest PostProjectForm(const std::string& url, bool withVersion) {
    if (LMCSettings::GetProjectID() == -1) {
        SharedUtils::ShowError_LMC(Unassigned);
        return {};
    }
    std::vector<engine::WebField> form{{"ProjectId", std::to_string(LMCSettings::GetProjectID())},
                                       {"Signature", LMCSettings::GetSignature().value_or("")}};
    if (withVersion) form.push_back({"Version", engine::Application::Version()});
    form.push_back({"Platform", std::string(ToString(LMCSettings::GetPlatform()))});
    return engine::WebRequests::Current().Post(url, form);
}

// True when the request came back with an answer; a transport failure is shown as it is.
bool Answered(const engine::WebRequest& request) {
    if (const auto& result = request.Result(); !result) {
        SharedUtils::ShowError_LMC(result.Error);
        return false;
    }
    return true;
}

} // namespace

void LMC_Initializer::Awake() {
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void LMC_Initializer::Start() {
    if (Instance() != this) return;
    LMCSettings::OverrideSharedData();
    if (!slapduel::StudioServer::Online()) {
        // No server to ask: the authored keys are all there is, and the controller may start
        // with them (the studio server's setting has already said once that the game is offline).
        InitializeMediation();
        return;
    }
    StartCoroutine(FetchProjectData());
}

std::string LMC_Initializer::ProjectTag() {
    return std::to_string(LMCSettings::GetProjectID()) +
           " - Platform: " + std::string(ToString(LMCSettings::GetPlatform()));
}

std::string LMC_Initializer::Url(std::string_view path) {
    return slapduel::StudioServer::BaseAddress() + std::string(path);
}

void LMC_Initializer::InitializeMediation() {
    if (auto* controller = Fairhaul::Fairhaul::Instance()) controller->Initialize();
}

std::string LMC_Initializer::KeyForThisPlatform() {
    // The controller's own choice: Apple builds take the Apple key, every other store the Google one.
    return Fairhaul::FHSettings::GetPlatform() == Platforms::Apple
               ? Fairhaul::FHSettings::GetMediationKey_Apple()
               : Fairhaul::FHSettings::GetMediationKey_Google();
}

std::optional<std::vector<AdPlacements>>
LMC_Initializer::ToPlacements(const std::vector<AdPlacementsServer>& rows) {
    std::vector<AdPlacements> table;
    table.reserve(rows.size());
    for (const auto& row : rows) {
        auto name = FromName<PlacementNames>(row.Placement, 7);
        auto type = FromName<PlacementTypes>(row.PlacementType, 3);
        if (!name || !type) return std::nullopt;
        table.emplace_back(row.Use != 0, *name, *type);
    }
    return table;
}

engine::Coroutine LMC_Initializer::FetchProjectData() {
    engine::WebRequest request = PostProjectForm(Url(ProjectPath), true);
    if (!request.Valid()) co_return;
    co_await engine::WaitForRequest{request};
    if (!Answered(request)) co_return;
    const auto& result = request.Result();
    if (SharedUtils::HasError_LMC(result.Body, false)) {
        SharedUtils::ShowError_LMC("Project record not synced to server for Project ID: " + ProjectTag());
        co_return;
    }
    LMCVariables record;
    if (auto read = engine::json::FromJsonOverwrite(result.Body, record); !read) {
        SharedUtils::ShowError_LMC("Project record from server could not be read for Project ID: " +
                                   ProjectTag() + " (" + read.Error() + ")");
        co_return;
    }
    LMCSettings::OverrideProjectSettings(record.TestAds, record.ShowAds, record.ShowCrossPromo,
                                         record.EnableLog, static_cast<CampaignType>(record.CampaignType),
                                         static_cast<CampaignType>(record.CampaignOverride));
    // Still under the authored log switch: the server's one is published just below.
    SharedUtils::ShowMessage_LMC("Project record fetched from server for Project ID: " + ProjectTag());
    LMCSettings::OverrideSharedData();
    request = {};
    StartCoroutine(FetchProjectPlacements());
    StartCoroutine(FetchMediationIDs());
}

engine::Coroutine LMC_Initializer::FetchProjectPlacements() {
    engine::WebRequest request = PostProjectForm(Url(PlacementsPath), false);
    if (!request.Valid()) co_return;
    co_await engine::WaitForRequest{request};
    if (!Answered(request)) co_return;
    const auto& result = request.Result();
    if (SharedUtils::HasError_LMC(result.Body, true)) {
        SharedUtils::ShowError_LMC("Project ad placements were not synced to server for Project ID: " +
                                   ProjectTag());
        co_return;
    }
    std::string why;
    auto rows = JsonHelper::FromJson<AdPlacementsServer>(result.Body, &why);
    std::optional<std::vector<AdPlacements>> table;
    if (rows)
        table = ToPlacements(*rows);
    else
        why = "(" + why + ")";
    if (!table) {
        if (why.empty()) why = "(a row names no placement or placement type)";
        SharedUtils::ShowError_LMC("Project ad placements from server could not be read for Project ID: " +
                                   ProjectTag() + " " + why);
        co_return;
    }
    LMCSettings::OverridePlacements(std::move(*table));
    SharedUtils::ShowMessage_LMC("Project ad placements fetched from server for Project ID: " + ProjectTag());
}

engine::Coroutine LMC_Initializer::FetchMediationIDs() {
    engine::WebRequest request = PostProjectForm(Url(MediationPath), false);
    if (!request.Valid()) co_return;
    co_await engine::WaitForRequest{request};
    // Without an answer the facade asks the controller to initialise on its next ad request.
    if (!Answered(request)) co_return;
    const auto& result = request.Result();
    if (SharedUtils::HasError_LMC(result.Body, true)) {
        InitializeMediation();
        SharedUtils::ShowError_LMC("Failed to fetch project mediation keys from server for Project ID" +
                                   ProjectTag());
        co_return;
    }
    if (result.Body.empty()) {
        SharedUtils::ShowError_LMC("Project mediation keys are not present on server for Project ID: " +
                                   ProjectTag());
        InitializeMediation();
        co_return;
    }
    std::string why;
    auto keys = JsonHelper::FromJson<MediationData>(result.Body, &why);
    if (!keys) {
        SharedUtils::ShowError_LMC("Project mediation keys from server could not be read for Project ID: " +
                                   ProjectTag() + " (" + why + ")");
        co_return;
    }
    Fairhaul::FHSettings::OverrideMediationKeys(*keys);
    InitializeMediation();
    // Keys came, but none this build's store can start with: saying "fetched" would hide why no
    // network ad will ever show.
    if (KeyForThisPlatform().empty())
        SharedUtils::ShowError_LMC("Project mediation key for this platform is empty for Project ID: " +
                                   ProjectTag());
    else
        SharedUtils::ShowMessage_LMC("Project mediation keys fetched from server for Project ID: " +
                                     ProjectTag());
}

} // namespace Halcyra::Loomcraft

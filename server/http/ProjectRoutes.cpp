// The three requests of the game's start-up project fetch.
#include "server/content/Names.h"
#include "server/http/ProjectCheck.h"
#include "server/http/Routes.h"

#include <nlohmann/json.hpp>

namespace sdserver {

// Version has to be present, but its value is not read. The switches come from the record
// CheckProject already loaded, so there is no second read of the store.
Answer FetchProject(Store& store, const Form& form) {
    auto checked = CheckProject(store, form, {"ProjectId", "Signature", "Version", "Platform"});
    if (auto* a = std::get_if<Answer>(&checked)) return *a;
    const auto& s = std::get<CheckedProject>(checked).Access.Record.Switches;
    // An ordered_json writes its keys in the order they are added; the plain json type would sort
    // them by name.
    nlohmann::ordered_json j;
    j["TestAds"] = s.TestAds;
    j["ShowAds"] = s.ShowAds;
    j["ShowCrossPromo"] = s.ShowCrossPromo;
    j["EnableLog"] = s.EnableLog;
    j["CampaignType"] = s.CampaignType;
    j["CampaignOverride"] = s.CampaignOverride;
    return Ok(j.dump());
}

Answer FetchPlacements(Store& store, const Form& form) {
    auto checked = CheckProject(store, form, {"ProjectId", "Signature", "Platform"});
    if (auto* a = std::get_if<Answer>(&checked)) return *a;
    auto rows = store.Placements(std::get<CheckedProject>(checked).Access.Record.Id);
    // An empty table would switch off every placement of the game; a project whose table was
    // never set keeps the game's own table instead.
    if (rows.empty()) return Sorry("ad placements not synced");
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // Rows keep the order the store returned them in. Placement and type are stored as numbers and
    // sent as enumerator names.
    for (const auto& r : rows) {
        nlohmann::ordered_json row;
        row["Placement"] = NameOf(NameSet::PlacementName, r.Placement);
        row["PlacementType"] = NameOf(NameSet::PlacementType, r.Type);
        row["Use"] = r.Use;
        data.push_back(std::move(row));
    }
    nlohmann::ordered_json j;
    j["Data"] = std::move(data);
    return Ok(j.dump());
}

Answer FetchMediation(Store& store, const Form& form) {
    auto checked = CheckProject(store, form, {"ProjectId", "Signature", "Platform"});
    if (auto* a = std::get_if<Answer>(&checked)) return *a;
    auto keys = store.MediationKeys(std::get<CheckedProject>(checked).Access.Record.Id);
    if (keys.empty()) return Ok(""); // the game reads an empty answer as "no keys"
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    // The request's Platform is checked but does not filter the rows: what the store returns for
    // the project is sent, and each row names its own platform.
    for (const auto& k : keys) {
        nlohmann::ordered_json row;
        row["MediationKey"] = k.Key;
        row["Platform"] = NameOf(NameSet::Platform, k.Platform);
        data.push_back(std::move(row));
    }
    nlohmann::ordered_json j;
    j["Data"] = std::move(data);
    return Ok(j.dump());
}

// The answer depends on the start-up setting alone, not on the request. Error leaves the switch
// and ends in the 503, which lets the game's handling of a failed lookup be tried out.
Answer RegionLookup(RegionMode mode) {
    switch (mode) {
    case RegionMode::Eea: return Ok(R"({"is_request_in_eea_or_unknown":true})");
    case RegionMode::Outside: return Ok(R"({"is_request_in_eea_or_unknown":false})");
    case RegionMode::Error: break;
    }
    return Bad(503, "region lookup unavailable");
}

} // namespace sdserver

/*
 * Fills the store with a demo studio described by two JSON files. SeedDemo adds the developer,
 * then the game's own project with its platform, placements and mediation keys, then the studio's
 * other games with their links, promo sentences and house-ad files. The order matters, because
 * projects carry the developer's id and the later rows carry a project's id. Each step reports a
 * reason as text, empty for success, and the first reason ends the run with the step's name in
 * front. A store that already holds the game's own project is left as it is.
 */
#include "server/demo/Demo.h"

#include "server/admin/Operations.h"
#include "server/content/Names.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sdserver {

namespace {

// Parsing runs with exceptions off, so broken JSON comes back as a discarded value and becomes a
// message naming the file. A valid file whose top level is not an object is refused too, because
// the fields are looked up by key.
std::string ReadJson(const std::filesystem::path& path, nlohmann::json& out) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path.string();
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) return path.string() + " is not a JSON object";
    return "";
}

// Puts the step in front of a reason, as in "game X: reason", and keeps an empty reason empty so
// that success is not mistaken for failure.
std::string Need(const std::string& why, const std::string& step) { return why.empty() ? "" : step + ": " + why; }

} // namespace

std::string SeedDemo(Store& store, const std::string& adsRoot, const std::string& resources, std::ostream& log) {
    const std::filesystem::path res(resources);
    nlohmann::json settings, studio;
    // Both files are read before the store is touched, so an unreadable one changes nothing.
    if (auto why = ReadJson(res / "Halcyra/Loomcraft/LMCSettings.json", settings); !why.empty()) return why;
    if (auto why = ReadJson(res / "demo/studio.json", studio); !why.empty()) return why;
    // Required fields are read with at() and get(), which throw when a key is missing or has the
    // wrong type; the one handler at the end turns that into a reason.
    try {
        const int gameId = settings.at("ProjectID").get<int>();
        // Makes a second run harmless: it logs a line and counts as success.
        if (store.FindProject(gameId)) {
            log << "the demo studio is there already (project " << gameId << ")\n";
            return "";
        }
        std::int64_t developer = 0;
        std::string made;
        if (auto why = AddDeveloperChecked(store, studio.at("Developer").get<std::string>(),
                                           settings.at("UserSignature").get<std::string>(), developer, made);
            !why.empty())
            return "developer: " + why;
        log << "developer " << developer << " " << studio.at("Developer").get<std::string>() << "\n";

        // The game itself, exactly as its settings asset describes it.
        Project game;
        game.Id = gameId;
        game.DeveloperId = developer;
        game.Name = settings.at("ProjectName").get<std::string>();
        game.Brand = settings.at("Brand").get<int>();
        game.Category = settings.at("Category").get<int>();
        // Fields read with value() may be absent and then take the default given: advertisements
        // on, the other switches off and the campaign numbers 0.
        game.Switches.TestAds = settings.value("EnableTestAds", false);
        game.Switches.ShowAds = settings.value("EnableAdvertisements", true);
        game.Switches.ShowCrossPromo = settings.value("EnableCrossPromo", false);
        game.Switches.EnableLog = settings.value("EnableLogs", false);
        game.Switches.CampaignType = settings.value("CampaignType", 0);
        game.Switches.CampaignOverride = settings.value("ReceiveUniversalAds", 0);
        const auto& own = studio.at("Game");
        if (auto why = AddProjectChecked(store, game, own.at("AnalyticsSecret").get<std::string>(), made); !why.empty())
            return "project " + std::to_string(gameId) + ": " + why;
        const int platform = settings.value("Platform", 0);
        // The link's key ends in the platform's name, while the settings store the platform as a
        // number, so the number is turned into its name first. A missing key gives an empty link.
        const std::string link = settings.value("RateUs_" + NameOf(NameSet::Platform, platform), std::string());
        if (auto why = SetPlatformChecked(store, gameId, platform, link); !why.empty()) return "platform: " + why;
        // Each row is name, type and use joined by colons, so a placement in use ends in ":1" and
        // one not in use in ":0".
        std::vector<std::string> rows;
        for (const auto& p : settings.at("AdPlacement"))
            rows.push_back(NameOf(NameSet::PlacementName, p.at("PlacementName").get<int>()) + ":" +
                           NameOf(NameSet::PlacementType, p.at("PlacementType").get<int>()) + ":" +
                           (p.at("Use").get<bool>() ? "1" : "0"));
        if (auto why = SetPlacementsChecked(store, gameId, rows); !why.empty()) return "placements: " + why;
        // The keys are listed by platform name, which must translate to a number; an unknown name
        // stops the run instead of being skipped.
        for (const auto& [name, key] : own.at("MediationKeys").items()) {
            auto v = ValueOf(NameSet::Platform, name);
            if (!v) return "mediation key for unknown platform " + name;
            if (auto why = SetMediationKeyChecked(store, gameId, *v, key.get<std::string>()); !why.empty())
                return "mediation key: " + why;
        }
        log << "project " << gameId << " " << game.Name << ": " << rows.size() << " placements\n";

        // The studio's other games, with their promo sentences and house-ad files.
        for (const auto& g : studio.at("OtherGames")) {
            Project p;
            p.Id = g.at("Id").get<int>();
            p.DeveloperId = developer;
            p.Name = g.at("Name").get<std::string>();
            // Here brand and category are written as names, unlike the numbers in the game's
            // settings, so both need translating before the project can be added.
            auto brand = ValueOf(NameSet::Brand, g.at("Brand").get<std::string>());
            auto category = ValueOf(NameSet::Category, g.at("Category").get<std::string>());
            if (!brand || !category) return "game " + p.Name + ": unknown brand or category";
            p.Brand = *brand;
            p.Category = *category;
            p.Switches.ShowCrossPromo = true;
            p.Switches.CampaignType = 3;
            p.Switches.CampaignOverride = 3;
            // The project goes in before its platforms, sentences and files, which are all added
            // under its id.
            if (auto why = AddProjectChecked(store, p, g.at("AnalyticsSecret").get<std::string>(), made); !why.empty())
                return "project " + std::to_string(p.Id) + ": " + why;
            for (const auto& [name, storeLink] : g.at("Platforms").items()) {
                auto v = ValueOf(NameSet::Platform, name);
                if (!v) return "game " + p.Name + ": unknown platform " + name;
                if (auto why = SetPlatformChecked(store, p.Id, *v, storeLink.get<std::string>()); !why.empty())
                    return Need(why, "game " + p.Name);
            }
            for (const auto& text : g.at("Promo")) {
                std::int64_t id = 0;
                if (auto why = AddPromoTextChecked(store, p.Id, text.get<std::string>(), id); !why.empty())
                    return Need(why, "game " + p.Name);
            }
            int files = 0;
            for (const auto& f : g.at("Files")) {
                auto kind = AdKindOf(f.at("Kind").get<std::string>());
                if (!kind) return "game " + p.Name + ": unknown file kind";
                // File paths are relative to the demo folder, and the ad is named by the last part
                // alone: "ads/icon.png" is read from demo/ads/icon.png and added as "icon.png".
                const std::string local = (res / "demo" / f.at("File").get<std::string>()).string();
                const std::string name = std::filesystem::path(local).filename().string();
                if (auto why = AddAdFileChecked(store, adsRoot, p.Id, *kind, name, local); !why.empty())
                    return Need(why, "game " + p.Name + " file " + name);
                ++files;
            }
            log << "project " << p.Id << " " << p.Name << ": " << files << " house-ad files\n";
        }
    } catch (const nlohmann::json::exception& e) {
        // Only JSON errors end up here, with the library's own text saying what was wrong; other
        // exceptions pass on to the caller.
        return std::string("the demo description is incomplete: ") + e.what();
    }
    return "";
}

} // namespace sdserver

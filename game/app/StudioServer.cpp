/*
 * Settles one base address per launch and hands it to the rest of the game. Configure takes the
 * command line's value or else the shipped setting, and keeps the result in a function-local
 * static that BaseAddress returns by reference. Until Configure has run the address is empty,
 * which reads as offline.
 */
#include "game/app/StudioServer.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequests.h"
#include "engine/scene/Resources.h"

#include <nlohmann/json.hpp>

namespace slapduel {
namespace {

// Built on first use, so it does not depend on the order in which other files' static objects are
// set up.
std::string& Address() {
    static std::string address;
    return address;
}

// The shipped default, "" when the setting is missing, empty or unusable (the last logged).
std::string ShippedAddress() {
    const auto asset = engine::Resources::LoadText(StudioServer::SettingsPath);
    const std::string where = engine::Resources::FullPath(StudioServer::SettingsPath, ".json");
    if (asset.Is(engine::ReadFailure::Missing)) return {};
    if (asset.Is(engine::ReadFailure::Unreadable)) {
        engine::Log::Error(where + ": " + asset.Error());
        return {};
    }
    const auto json = nlohmann::json::parse(*asset, nullptr, false);
    // Text that does not parse gives a discarded value, which is not an object and so ends here
    // too.
    if (!json.is_object() || (json.contains("BaseAddress") && !json["BaseAddress"].is_string())) {
        engine::Log::Error(where + ": not a settings record with a text \"BaseAddress\"");
        return {};
    }
    std::string url = StudioServer::Normalise(json.value("BaseAddress", std::string()));
    if (url.empty()) return {};
    if (auto why = StudioServer::Check(url); !why.empty()) {
        engine::Log::Error(where + ": BaseAddress " + why);
        return {};
    }
    return url;
}

} // namespace

std::string StudioServer::Normalise(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string StudioServer::Check(const std::string& url) { return engine::WebRequests::CheckAddress(url).Error(); }

void StudioServer::Configure(const std::string& fromCommandLine) {
    static bool announced = false;
    const std::string chosen = fromCommandLine.empty() ? ShippedAddress() : Normalise(fromCommandLine);
    const bool changed = chosen != Address();
    Address() = chosen;
    // A repeated call with the same address stays silent; a changed one is logged again.
    if (announced && !changed) return;
    announced = true;
    if (chosen.empty())
        engine::Log::Info("No studio server is set (--server URL or the BaseAddress setting): running offline");
    else
        engine::Log::Info("Studio server: " + chosen);
}

const std::string& StudioServer::BaseAddress() { return Address(); }

} // namespace slapduel

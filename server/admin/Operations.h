#pragma once
// What the admin tool and the demo seeder do to the studio's data, each step checked against
// the content rules before it reaches the store. Each returns "" on success, else the reason.
#include "server/store/Store.h"

#include <string>

namespace sdserver {

// Adds a developer; `signature` empty makes a new one. The signature is returned in `made`
// (to be shown once) and only its digest is stored.
std::string AddDeveloperChecked(Store& store, const std::string& name, const std::string& signature,
                                std::int64_t& id, std::string& made);
// Adds a project; `secret` empty makes a new analytics secret, returned in `made`.
std::string AddProjectChecked(Store& store, const Project& p, const std::string& secret, std::string& made);
std::string UpdateProjectChecked(Store& store, const Project& p);
std::string SetPlatformChecked(Store& store, int project, int platform, const std::string& storeLink);
// Rows written "Placement:PlacementType:Use", e.g. "MainMenu:Network:1".
std::string SetPlacementsChecked(Store& store, int project, const std::vector<std::string>& rows);
std::string SetMediationKeyChecked(Store& store, int project, int platform, const std::string& key);
std::string AddPromoTextChecked(Store& store, int project, const std::string& text, std::int64_t& id);
// Validates a local file and copies it into the ads root as "<project>/<name>".
std::string AddAdFileChecked(Store& store, const std::string& adsRoot, int project, int kind,
                             const std::string& name, const std::string& localPath);
std::string RemoveAdFileChecked(Store& store, const std::string& adsRoot, int project, const std::string& name);

} // namespace sdserver

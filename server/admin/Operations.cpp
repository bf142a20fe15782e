/*
 * Carries out changes to the studio's data, with refusals returned as text and an empty string for
 * success. The functions share a shape: look up the project or check the fields, apply the content
 * rules, and only then call the store, so a refused request has changed nothing there. Adding an
 * ad file also touches the disk: the file is checked, written under a temporary name, renamed into
 * place and recorded last. Removing one works the other way, record first and file second.
 */
#include "server/admin/Operations.h"

#include "server/content/ContentRules.h"
#include "server/content/Names.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sdserver {

namespace {

constexpr std::int64_t kMaxAdFileBytes = 32 * 1024 * 1024;

// Shared by adding and updating, so both keep the same field rules. NameOf answers "" outside a
// set, which makes it the range test here: with four brands, 0 to 3 pass and 4 is refused.
std::string CheckProjectFields(const Project& p) {
    if (p.Id <= 0) return "a project id is a positive number";
    if (auto why = CheckGameName(p.Name); !why.empty()) return why;
    if (NameOf(NameSet::Brand, p.Brand).empty()) return "unknown brand";
    if (NameOf(NameSet::Category, p.Category).empty()) return "unknown category";
    if (p.Switches.CampaignType < 0 || p.Switches.CampaignType > 3 || p.Switches.CampaignOverride < 0 ||
        p.Switches.CampaignOverride > 3)
        return "a campaign type is 0 to 3 (LocalCampaign, BrandCampaign, CategoryCampaign, UniversalCampaign)";
    return "";
}

} // namespace

// `id` and `made` are set only after the store has taken the developer, so a refusal leaves the
// caller's values as they were.
std::string AddDeveloperChecked(Store& store, const std::string& name, const std::string& signature,
                                std::int64_t& id, std::string& made) {
    if (auto why = CheckDeveloperName(name); !why.empty()) return why;
    std::string sig = signature;
    // 20 random bytes become 40 hex characters, which fits the 35 to 55 range checked next.
    // Changing the byte count must keep twice its value inside that range.
    if (sig.empty()) sig = RandomHex(20);
    if (sig.size() < 35 || sig.size() > 55) return "a signature is 35 to 55 characters long";
    for (unsigned char c : sig)
        if (c <= 0x20 || c >= 0x7f) return "a signature holds printable characters without blanks";
    // The store is asked by digest because a digest is all that AddDeveloper hands it; the text
    // itself goes back to the caller alone.
    if (store.KnownSignature(Sha256(sig))) return "that signature belongs to another developer";
    id = store.AddDeveloper(name, Sha256(sig));
    made = sig;
    return "";
}

std::string AddProjectChecked(Store& store, const Project& p, const std::string& secret, std::string& made) {
    if (auto why = CheckProjectFields(p); !why.empty()) return why;
    if (store.FindProject(p.Id)) return "project " + std::to_string(p.Id) + " exists already";
    // Stays false when the list is empty, so a project needs its developer added first.
    bool developer = false;
    for (const auto& d : store.ListDevelopers())
        developer = developer || d.Id == p.DeveloperId;
    if (!developer) return "no developer " + std::to_string(p.DeveloperId);
    // A generated secret has 64 characters. Given or generated, it goes to the store as text,
    // unlike a developer's signature.
    std::string s = secret.empty() ? RandomHex(32) : secret;
    if (s.size() < 16) return "an analytics secret is at least 16 characters";
    store.AddProject(p, s);
    made = s;
    return "";
}

std::string UpdateProjectChecked(Store& store, const Project& p) {
    if (auto why = CheckProjectFields(p); !why.empty()) return why;
    if (!store.UpdateProject(p)) return "no project " + std::to_string(p.Id);
    return "";
}

std::string SetPlatformChecked(Store& store, int project, int platform, const std::string& storeLink) {
    if (!store.FindProject(project)) return "no project " + std::to_string(project);
    if (NameOf(NameSet::Platform, platform).empty()) return "unknown platform";
    // Platform 3 is "UDP" in the names table. It needs its own branch because CheckStoreLink
    // refuses platforms without a store host, which would make an empty link fail too.
    if (platform == 3) {
        if (!storeLink.empty()) return "a UDP build has no store page of its own";
    } else if (auto why = CheckStoreLink(platform, storeLink); !why.empty()) {
        return why;
    }
    store.SetPlatform(project, {platform, storeLink});
    return "";
}

std::string SetPlacementsChecked(Store& store, int project, const std::vector<std::string>& rows) {
    if (!store.FindProject(project)) return "no project " + std::to_string(project);
    // Rows are gathered here first, so one bad row refuses the whole request before the store is
    // called.
    std::vector<PlacementRow> table;
    for (const auto& row : rows) {
        // Splits at the first and last colon. "MainMenu:Network:1" gives a = 8 and b = 16, hence
        // "MainMenu", "Network" and "1". With a single colon a equals b, which is refused; a
        // surplus colon stays in the middle part and fails the type lookup.
        auto a = row.find(':'), b = row.rfind(':');
        if (a == std::string::npos || a == b) return "a placement row is Placement:PlacementType:Use, not " + row;
        auto name = ValueOf(NameSet::PlacementName, row.substr(0, a));
        auto type = ValueOf(NameSet::PlacementType, row.substr(a + 1, b - a - 1));
        const std::string use = row.substr(b + 1);
        if (!name) return "unknown placement in " + row;
        if (!type) return "unknown placement type in " + row + " (Network, CrossPromo or Both)";
        if (use != "0" && use != "1") return "use is 0 or 1 in " + row;
        table.push_back({*name, *type, use == "1" ? 1 : 0});
    }
    if (table.empty()) return "a placement table has at least one row";
    store.SetPlacements(project, table);
    return "";
}

std::string SetMediationKeyChecked(Store& store, int project, int platform, const std::string& key) {
    if (!store.FindProject(project)) return "no project " + std::to_string(project);
    // Any named platform will do here, UDP included, since a key is not tied to a store page.
    if (NameOf(NameSet::Platform, platform).empty()) return "unknown platform";
    if (auto why = CheckMediationKey(key); !why.empty()) return why;
    store.SetMediationKey(project, {platform, key});
    return "";
}

std::string AddPromoTextChecked(Store& store, int project, const std::string& text, std::int64_t& id) {
    if (!store.FindProject(project)) return "no project " + std::to_string(project);
    if (auto why = CheckAnswerText(text, "the promo sentence", 200); !why.empty()) return why;
    id = store.AddPromoText(project, text);
    return "";
}

// The order matters: name and size are checked before the file is read, the bytes before anything
// is written, and the store hears of the file only once it is in place.
std::string AddAdFileChecked(Store& store, const std::string& adsRoot, int project, int kind,
                             const std::string& name, const std::string& localPath) {
    if (!store.FindProject(project)) return "no project " + std::to_string(project);
    if (auto why = CheckAdFileName(name, kind); !why.empty()) return why;
    if (store.NameEverUsed(project, name))
        return "project " + std::to_string(project) + " used the name " + name +
               " before; new content takes a new name (games never fetch a cached file again)";
    // The error_code overloads turn a missing or unreadable path into a returned reason instead of
    // an exception.
    std::error_code ec;
    auto size = std::filesystem::file_size(localPath, ec);
    if (ec || !std::filesystem::is_regular_file(localPath, ec)) return "cannot read " + localPath;
    // Tested before the file is loaded into memory. Exactly 32 MiB still passes.
    if (static_cast<std::int64_t>(size) > kMaxAdFileBytes) return "the file is over 32 MiB";
    std::string bytes;
    {
        std::ifstream in(localPath, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    if (auto why = CheckAdFileBytes(name, kind, bytes); !why.empty()) return why;

    const std::filesystem::path dir = std::filesystem::path(adsRoot) / std::to_string(project);
    // The root has to exist already; otherwise create_directories below would quietly make a
    // mistyped one.
    if (!std::filesystem::is_directory(adsRoot, ec)) return "the ads root " + adsRoot + " is not a directory";
    if (std::filesystem::is_symlink(dir, ec)) return dir.string() + " is a symbolic link; the server will not use it";
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    const auto target = dir / name;
    // The temporary file sits in the target's own directory so that the rename stays on one file
    // system and swaps the name in one step. Its leading dot makes IsAdFileName refuse it.
    const auto temp = dir / ("." + name + ".part");
    // O_TRUNC clears what an interrupted attempt left behind, and O_NOFOLLOW makes the open fail
    // if the temporary name is a symbolic link.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + temp.string();
    // A short write counts as failure. The fsync comes before the rename so that the final name
    // does not appear ahead of its contents.
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when the write failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return "cannot write " + target.string();
    }
    // If the record cannot be made, the file is taken away again and the exception passes on to
    // the caller.
    try {
        store.AddAdFile({0, project, kind, name, static_cast<std::int64_t>(bytes.size()), false});
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    return "";
}

std::string RemoveAdFileChecked(Store& store, const std::string& adsRoot, int project, const std::string& name) {
    if (!store.RemoveAdFile(project, name)) return "project " + std::to_string(project) + " has no file " + name;
    // The name becomes part of a path, so it is checked again before the unlink. The icon kind
    // covers the image extensions and the video kind the other two; a name that passes neither
    // loses its record but touches nothing on disk.
    if (CheckAdFileName(name, AdIcon).empty() || CheckAdFileName(name, AdVideo).empty()) {
        const auto path = std::filesystem::path(adsRoot) / std::to_string(project) / name;
        if (!std::filesystem::is_symlink(path.parent_path())) ::unlink(path.c_str());
    }
    return "";
}

} // namespace sdserver

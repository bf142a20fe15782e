/*
 * Gives the kits their common helpers on top of static state and engine calls. Log calls of both
 * kits meet in one function that tests the switch, and both error tests meet in one word search.
 * Store links depend on the published platform, so before publication they follow the initial
 * value in the header. The ledger path feeds the ledger read, which feeds the sync lookup, so each
 * lookup goes back to the file system.
 */
#include "game/config/SharedUtils.h"

#include "engine/app/Application.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/net/WebRequests.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/Preferences.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Halcyra::Shared {
namespace {

// The switch is tested before the line is put together, so a disabled log builds no string.
void KitLog(std::string_view prefix, std::string_view message) {
    if (!SharedUtils::EnableLogs) return;
    std::string line(prefix);
    line += message;
    engine::Log::Info(line);
}

// Only `text` is lowered, so `word` must be given in lower case; "Failed" as the word would never
// match. The casts matter because std::tolower is undefined for the negative values a plain char
// can hold.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [&](char a, char b) {
               return lower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// The search ignores word boundaries, so "Invalidated" counts as an error through "invalid".
bool HasErrorWord(std::string_view query, bool withFailed) {
    if (query.empty()) return false;
    if (withFailed && ContainsIgnoringCase(query, "failed")) return true;
    for (std::string_view word : {"sorry", "invalid", "mismatch"})
        if (ContainsIgnoringCase(query, word)) return true;
    return false;
}

// Store ids come from the studio's server; everything but letters, digits and "-._~" is
// percent-encoded, so an id can never add parameters or a path to the store link.
std::string EncodeId(std::string_view id) { return engine::WebRequests::PercentEncode(id); }

} // namespace

void SharedUtils::ShowMessage_LMC(std::string_view message) {
    KitLog("Loomcraft: ", message);
}
void SharedUtils::ShowWarning_LMC(std::string_view message) {
    KitLog("Loomcraft: ", message);
}
void SharedUtils::ShowError_LMC(std::string_view message) {
    KitLog("Loomcraft: ", message);
}
void SharedUtils::ShowMessage_FH(std::string_view message) {
    KitLog("Coinvale: ", message);
}
void SharedUtils::ShowWarning_FH(std::string_view message) {
    KitLog("Coinvale: ", message);
}
void SharedUtils::ShowError_FH(std::string_view message) {
    KitLog("Coinvale: ", message);
}

// `ignore` is inverted on the way in: with true, "Upload failed" passes as no error, while "Sorry,
// upload failed" is still caught by "sorry".
bool SharedUtils::HasError_LMC(std::string_view query, bool ignore) {
    return HasErrorWord(query, !ignore);
}
bool SharedUtils::HasError_FH(std::string_view query) {
    return HasErrorWord(query, true);
}

Orientation SharedUtils::GameOrientation() {
    switch (engine::Context::Current().Screen.Orientation()) {
    case engine::ScreenOrientation::Portrait:
    case engine::ScreenOrientation::PortraitUpsideDown:
        return Orientation::Portrait;
    default:
        return Orientation::Landscape;
    }
}

bool SharedUtils::GDPRConsent() {
    return engine::Preferences::Get().GetInt("ConsentGiven", 0) == 1;
}

void SharedUtils::OpenAppURL(std::string_view appID) {
    const std::string id = EncodeId(appID);
    switch (Platform) {
    case Platforms::Google:
        (void)engine::Application::OpenURL("https://play.google.com/store/apps/details?id=" + id);
        break;
    case Platforms::Apple:
        (void)engine::Application::OpenURL("itms-apps://itunes.apple.com/app/id" + id);
        break;
    case Platforms::Amazon:
        (void)engine::Application::OpenURL("https://www.amazon.com/gp/mas/dl/android?p=" + id);
        break;
    default:
        break;
    }
}

std::string SharedUtils::GetSavePath() {
    std::string data = engine::Application::DataPath();
    // Trailing slashes go first so that Parent works on the directory name itself: "/game/Data//"
    // becomes "/game/Data". The size test keeps a lone "/" intact.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    const std::string folder = engine::FileSystem::Parent(data) + "/ProjectSettings";
    return engine::FileSystem::Join(folder, "ProjectMeta.asset");
}

// Callers cannot tell a missing ledger from an unreadable one by the result; only the second logs.
// That warning goes straight to the engine log, so EnableLogs does not silence it. A record half
// filled before a parse failure is dropped here.
std::optional<ProjectMeta> SharedUtils::GetMeta() {
    const std::string path = GetSavePath();
    if (!engine::FileSystem::Exists(path)) return std::nullopt;
    auto text = engine::FileSystem::ReadAll(path);
    std::string error = text.Error();
    ProjectMeta meta;
    if (text) {
        if (auto read = engine::json::FromJsonOverwrite(*text, meta); !read)
            error = path + ": " + read.Error();
        else
            return meta;
    }
    engine::Log::Warning("Sync ledger unreadable, read as absent: " + error);
    return std::nullopt;
}

bool SharedUtils::IsSynced(SyncTypes syncType, std::string_view platform, bool isInterstitial) {
    auto meta = GetMeta();
    if (!meta) return false;
    const std::string_view type = ToString(syncType);
    // Generic because ProjectComplete and AdComplete are unrelated types that share the two
    // compared members.
    auto matches = [&](const auto& entry) { return entry.SyncType == type && entry.Platform == platform; };
    if (isInterstitial) {
        return meta->AdCompleted &&
               std::any_of(meta->AdCompleted->begin(), meta->AdCompleted->end(), matches);
    }
    return meta->CheckList && std::any_of(meta->CheckList->begin(), meta->CheckList->end(), matches);
}

// IsSynced compares these texts with the ledger's entries, so changing one stops existing entries
// of that type from matching. A value outside the enumerators gives an empty text.
std::string_view ToString(SharedUtils::SyncTypes value) {
    using S = SharedUtils::SyncTypes;
    switch (value) {
    case S::Project:
        return "Project";
    case S::Icon:
        return "Icon";
    case S::Interstitial:
        return "Interstitial";
    case S::Placements:
        return "Placements";
    case S::IdFetch:
        return "IdFetch";
    case S::NetworkData:
        return "NetworkData";
    case S::Video:
        return "Video";
    case S::CPId:
        return "CPId";
    }
    return {};
}

} // namespace Halcyra::Shared

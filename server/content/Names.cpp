/*
 * Translates between enumerator names and the numbers stored for them. Names holds one list per
 * set, and ValueOf and NameOf read it in opposite directions, a name's position being its value.
 * Ad kinds are handled apart because their values 1, 2 and 4 are not list positions.
 */
#include "server/content/Names.h"

namespace sdserver {

// The order of each list is data: moving or inserting an entry changes what stored numbers mean,
// so new names go at the end. The lists are static, so the returned reference stays valid.
const std::vector<std::string>& Names(NameSet set) {
    static const std::vector<std::string> platforms{"Google", "Apple", "Amazon", "UDP"};
    static const std::vector<std::string> brands{"Emberlynx", "Quillstone", "Vexmoor", "Duskhaven"};
    static const std::vector<std::string> categories{
        "Action", "Adventure", "Arcade",   "Board",       "Card",       "Casino", "Casual",   "Education", "Music",
        "Puzzle", "Racing",    "RolePlaying", "Simulation", "Sports", "Strategy", "Trivia", "Word"};
    static const std::vector<std::string> placements{"MainMenu",    "LevelSelection", "PlayerSelection", "LoadingScreen",
                                                     "PauseScreen", "LevelComplete",  "LevelFailed"};
    static const std::vector<std::string> placementTypes{"Network", "CrossPromo", "Both"};
    switch (set) {
    case NameSet::Platform: return platforms;
    case NameSet::Brand: return brands;
    case NameSet::Category: return categories;
    case NameSet::PlacementName: return placements;
    case NameSet::PlacementType: return placementTypes;
    }
    return platforms;
}

// "Apple" gives 1 and "apple" gives none. The first entry's value is 0, so callers must test the
// optional and not the number.
std::optional<int> ValueOf(NameSet set, std::string_view name) {
    const auto& names = Names(set);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

// Platform 3 gives "UDP"; 4 and -1 give "", which callers use as their test for an unknown value.
std::string NameOf(NameSet set, int value) {
    const auto& names = Names(set);
    if (value < 0 || static_cast<std::size_t>(value) >= names.size()) return "";
    return names[static_cast<std::size_t>(value)];
}

// Takes all-lower or all-upper spelling; "Icon" gives none. What AdKindName returns for a known
// kind can be read back here.
std::optional<int> AdKindOf(std::string_view name) {
    if (name == "icon" || name == "ICON") return AdIcon;
    if (name == "interstitial" || name == "INTERSTITIAL") return AdInterstitial;
    if (name == "video" || name == "VIDEO") return AdVideo;
    return std::nullopt;
}

std::string AdKindName(int kind) {
    switch (kind) {
    case AdIcon: return "ICON";
    case AdInterstitial: return "INTERSTITIAL";
    case AdVideo: return "VIDEO";
    default: return "";
    }
}

} // namespace sdserver

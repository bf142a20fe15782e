#pragma once
// The game's enumerations as the requests and answers spell them: a form field carries the
// enumerator name, the store keeps the value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdserver {

enum class NameSet { Platform, Brand, Category, PlacementName, PlacementType };

// The enumerator names of a set, indexed by value.
const std::vector<std::string>& Names(NameSet set);
// The value of an enumerator name (exact, case-sensitive), or none.
std::optional<int> ValueOf(NameSet set, std::string_view name);
// The name of a value, or "" when the value is outside the set.
std::string NameOf(NameSet set, int value);

// House-ad file kinds the game selects (values of its ad-type enumeration).
enum AdKind { AdIcon = 1, AdInterstitial = 2, AdVideo = 4 };
std::optional<int> AdKindOf(std::string_view name); // "icon", "interstitial", "video"
std::string AdKindName(int kind);                   // "ICON", "INTERSTITIAL", "VIDEO"

} // namespace sdserver

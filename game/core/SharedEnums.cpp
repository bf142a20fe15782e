/*
 * Turns values of the shared enumerations into their enumerator names. There is one constant table
 * per enumeration, and each ToString overload passes its table to the common search in NameIn. The
 * tables are searched by value rather than indexed, so gaps and numbering that does not start at 0
 * need no special care. Nothing here allocates or changes state, and the returned views point at
 * string literals, so they stay valid for the whole run.
 */
#include "game/core/SharedEnums.h"

#include <cstddef>

namespace Halcyra::Shared {
namespace {

// One table row. The name is written out beside the enumerator, so renaming an enumerator means
// changing the string by hand as well.
template <typename E>
struct Named {
    E Value;
    std::string_view Name;
};

// Both E and N are deduced from the table, so a table of one enumeration cannot be searched with a
// value of another, and adding a row needs no count to be updated.
template <typename E, std::size_t N>
std::string_view NameIn(const Named<E> (&table)[N], E value) {
    // A linear search is enough for tables this short; the longest has 17 rows. The first match
    // wins, so a duplicate row would have no effect.
    for (const auto& entry : table)
        if (entry.Value == value) return entry.Name;
    // Reached for a number cast to the enumeration that has no row. An enumerator added to the
    // header without a row here also ends up as the empty view, with no compile error.
    return {};
}

constexpr Named<Orientation> OrientationNames[] = {
    {Orientation::Landscape, "Landscape"}, {Orientation::Portrait, "Portrait"},
};

constexpr Named<Brands> BrandsNames[] = {
    {Brands::Emberlynx, "Emberlynx"}, {Brands::Quillstone, "Quillstone"}, {Brands::Vexmoor, "Vexmoor"},
    {Brands::Duskhaven, "Duskhaven"},
};

constexpr Named<Platforms> PlatformsNames[] = {
    {Platforms::Google, "Google"}, {Platforms::Apple, "Apple"}, {Platforms::Amazon, "Amazon"},
    {Platforms::UDP, "UDP"},
};

constexpr Named<ProjectCategory> ProjectCategoryNames[] = {
    {ProjectCategory::Action, "Action"}, {ProjectCategory::Adventure, "Adventure"},
    {ProjectCategory::Arcade, "Arcade"}, {ProjectCategory::Board, "Board"}, {ProjectCategory::Card, "Card"},
    {ProjectCategory::Casino, "Casino"}, {ProjectCategory::Casual, "Casual"},
    {ProjectCategory::Education, "Education"}, {ProjectCategory::Music, "Music"},
    {ProjectCategory::Puzzle, "Puzzle"}, {ProjectCategory::Racing, "Racing"},
    {ProjectCategory::RolePlaying, "RolePlaying"}, {ProjectCategory::Simulation, "Simulation"},
    {ProjectCategory::Sports, "Sports"}, {ProjectCategory::Strategy, "Strategy"},
    {ProjectCategory::Trivia, "Trivia"}, {ProjectCategory::Word, "Word"},
};

constexpr Named<PlacementTypes> PlacementTypesNames[] = {
    {PlacementTypes::Network, "Network"}, {PlacementTypes::CrossPromo, "CrossPromo"},
    {PlacementTypes::Both, "Both"},
};

// Several of these names recur in other enumerations under other numbers: LoadingScreen is 3 here
// but 2 in Scenes, and LevelComplete is 5 here but 3 in SoundType.
constexpr Named<PlacementNames> PlacementNamesNames[] = {
    {PlacementNames::MainMenu, "MainMenu"}, {PlacementNames::LevelSelection, "LevelSelection"},
    {PlacementNames::PlayerSelection, "PlayerSelection"}, {PlacementNames::LoadingScreen, "LoadingScreen"},
    {PlacementNames::PauseScreen, "PauseScreen"}, {PlacementNames::LevelComplete, "LevelComplete"},
    {PlacementNames::LevelFailed, "LevelFailed"},
};

// The numbering starts at 1, so a zero-initialised ad type has no row and gives the empty view.
constexpr Named<AdTypes> AdTypesNames[] = {
    {AdTypes::ICON, "ICON"}, {AdTypes::INTERSTITIAL, "INTERSTITIAL"}, {AdTypes::NATIVE, "NATIVE"},
    {AdTypes::VIDEO, "VIDEO"}, {AdTypes::BANNER, "BANNER"}, {AdTypes::REWARDED, "REWARDED"},
};

constexpr Named<Scenes> ScenesNames[] = {
    {Scenes::SplashScreen, "SplashScreen"}, {Scenes::MainMenu, "MainMenu"},
    {Scenes::LoadingScreen, "LoadingScreen"}, {Scenes::PlayerSelection, "PlayerSelection"},
    {Scenes::GamePlay, "GamePlay"},
};

constexpr Named<GameMode> GameModeNames[] = {
    {GameMode::LevelMode, "LevelMode"}, {GameMode::SurvivalMode, "SurvivalMode"},
};

// The numbers jump from 7 to 9. A table indexed by value would be off by one from SlapSound on;
// the search gives "SlapSound" for 9 and the empty view for 8.
constexpr Named<SoundType> SoundTypeNames[] = {
    {SoundType::GameSplash, "GameSplash"}, {SoundType::MenusMusic, "MenusMusic"},
    {SoundType::GamePlayMusic, "GamePlayMusic"}, {SoundType::LevelComplete, "LevelComplete"},
    {SoundType::LevelFailed, "LevelFailed"}, {SoundType::ButtonPressed, "ButtonPressed"},
    {SoundType::CountDown, "CountDown"}, {SoundType::VirtualItemPurchased, "VirtualItemPurchased"},
    {SoundType::SlapSound, "SlapSound"}, {SoundType::ShoutSound, "ShoutSound"},
};

// The authored numbers 3 and 4 have no rows, so they must be mapped to None and VirtualItem before
// they get here; cast directly, they would give the empty view.
constexpr Named<ItemPurchaseTypes> ItemPurchaseTypesNames[] = {
    {ItemPurchaseTypes::None, "None"}, {ItemPurchaseTypes::LevelBased, "LevelBased"},
    {ItemPurchaseTypes::VirtualItem, "VirtualItem"},
};

constexpr Named<CurrencyTypes> CurrencyTypesNames[] = {
    {CurrencyTypes::Coins, "Coins"}, {CurrencyTypes::Other, "Other"},
};

constexpr Named<RewardMultipliers> RewardMultipliersNames[] = {
    {RewardMultipliers::Level, "Level"}, {RewardMultipliers::Score, "Score"},
};

constexpr Named<CampaignType> CampaignTypeNames[] = {
    {CampaignType::LocalCampaign, "LocalCampaign"}, {CampaignType::BrandCampaign, "BrandCampaign"},
    {CampaignType::CategoryCampaign, "CategoryCampaign"},
    {CampaignType::UniversalCampaign, "UniversalCampaign"},
};

// BANNER is 2 here and 5 in AdTypes, so a bare number must be cast to the right enumeration before
// its name is looked up.
constexpr Named<BannerSizes> BannerSizesNames[] = {
    {BannerSizes::LARGE, "LARGE"}, {BannerSizes::RECTANGLE, "RECTANGLE"}, {BannerSizes::BANNER, "BANNER"},
    {BannerSizes::SMART, "SMART"},
};

} // namespace

// The argument's static type picks the overload and with it the table. These are scoped
// enumerations, so a plain int matches none of them and needs an explicit cast first.
std::string_view ToString(Orientation value) { return NameIn(OrientationNames, value); }
std::string_view ToString(Brands value) { return NameIn(BrandsNames, value); }
std::string_view ToString(Platforms value) { return NameIn(PlatformsNames, value); }
std::string_view ToString(ProjectCategory value) { return NameIn(ProjectCategoryNames, value); }
std::string_view ToString(PlacementTypes value) { return NameIn(PlacementTypesNames, value); }
std::string_view ToString(PlacementNames value) { return NameIn(PlacementNamesNames, value); }
std::string_view ToString(AdTypes value) { return NameIn(AdTypesNames, value); }
std::string_view ToString(Scenes value) { return NameIn(ScenesNames, value); }
std::string_view ToString(GameMode value) { return NameIn(GameModeNames, value); }
std::string_view ToString(SoundType value) { return NameIn(SoundTypeNames, value); }
std::string_view ToString(ItemPurchaseTypes value) { return NameIn(ItemPurchaseTypesNames, value); }
std::string_view ToString(CurrencyTypes value) { return NameIn(CurrencyTypesNames, value); }
std::string_view ToString(RewardMultipliers value) { return NameIn(RewardMultipliersNames, value); }
std::string_view ToString(CampaignType value) { return NameIn(CampaignTypeNames, value); }
std::string_view ToString(BannerSizes value) { return NameIn(BannerSizesNames, value); }

} // namespace Halcyra::Shared

#pragma once
// The enumerations every kit shares. Their numbers are stored in settings assets and the
// save file and never change; their enumerator names appear in log lines and server
// forms, so each has a ToString giving exactly that name ("" for a value outside the
// enumeration).
#include <string_view>

namespace Halcyra::Shared {

enum class Orientation { Landscape = 0, Portrait = 1 };

// The studio labels a game is published under.
enum class Brands { Emberlynx = 0, Quillstone = 1, Vexmoor = 2, Duskhaven = 3 };

enum class Platforms { Google = 0, Apple = 1, Amazon = 2, UDP = 3 };

enum class ProjectCategory {
    Action = 0,
    Adventure = 1,
    Arcade = 2,
    Board = 3,
    Card = 4,
    Casino = 5,
    Casual = 6,
    Education = 7,
    Music = 8,
    Puzzle = 9,
    Racing = 10,
    RolePlaying = 11,
    Simulation = 12,
    Sports = 13,
    Strategy = 14,
    Trivia = 15,
    Word = 16
};

enum class PlacementTypes { Network = 0, CrossPromo = 1, Both = 2 };

enum class PlacementNames {
    MainMenu = 0,
    LevelSelection = 1,
    PlayerSelection = 2,
    LoadingScreen = 3,
    PauseScreen = 4,
    LevelComplete = 5,
    LevelFailed = 6
};

// Kind of a house-ad view and file kind of a catalogue entry; there is no 0.
enum class AdTypes { ICON = 1, INTERSTITIAL = 2, NATIVE = 3, VIDEO = 4, BANNER = 5, REWARDED = 6 };

// The identifiers are the scene names.
enum class Scenes { SplashScreen = 0, MainMenu = 1, LoadingScreen = 2, PlayerSelection = 3, GamePlay = 4 };

enum class GameMode { LevelMode = 0, SurvivalMode = 1 };

// 8 is not used by this game.
enum class SoundType {
    GameSplash = 0,
    MenusMusic = 1,
    GamePlayMusic = 2,
    LevelComplete = 3,
    LevelFailed = 4,
    ButtonPressed = 5,
    CountDown = 6,
    VirtualItemPurchased = 7,
    SlapSound = 9,
    ShoutSound = 10
};

// How a character becomes available. Authored data may also hold 3 (read as None) and
// 4 (read as VirtualItem).
enum class ItemPurchaseTypes { None = 0, LevelBased = 1, VirtualItem = 2 };

enum class CurrencyTypes { Coins = 0, Other = 1 };

enum class RewardMultipliers { Level = 0, Score = 1 };

enum class CampaignType { LocalCampaign = 0, BrandCampaign = 1, CategoryCampaign = 2, UniversalCampaign = 3 };

enum class BannerSizes { LARGE = 0, RECTANGLE = 1, BANNER = 2, SMART = 3 };

std::string_view ToString(Orientation value);
std::string_view ToString(Brands value);
std::string_view ToString(Platforms value);
std::string_view ToString(ProjectCategory value);
std::string_view ToString(PlacementTypes value);
std::string_view ToString(PlacementNames value);
std::string_view ToString(AdTypes value);
std::string_view ToString(Scenes value);
std::string_view ToString(GameMode value);
std::string_view ToString(SoundType value);
std::string_view ToString(ItemPurchaseTypes value);
std::string_view ToString(CurrencyTypes value);
std::string_view ToString(RewardMultipliers value);
std::string_view ToString(CampaignType value);
std::string_view ToString(BannerSizes value);

} // namespace Halcyra::Shared

// Every kit names the shared enumerations without qualification (ToString is found by
// argument-dependent lookup).
#define HALCYRA_USE_SHARED_ENUMS                                                                             \
    using Shared::Orientation;                                                                               \
    using Shared::Brands;                                                                                    \
    using Shared::Platforms;                                                                                 \
    using Shared::ProjectCategory;                                                                           \
    using Shared::PlacementTypes;                                                                            \
    using Shared::PlacementNames;                                                                            \
    using Shared::AdTypes;                                                                                   \
    using Shared::Scenes;                                                                                    \
    using Shared::GameMode;                                                                                  \
    using Shared::SoundType;                                                                                 \
    using Shared::ItemPurchaseTypes;                                                                         \
    using Shared::CurrencyTypes;                                                                             \
    using Shared::RewardMultipliers;                                                                         \
    using Shared::CampaignType;                                                                              \
    using Shared::BannerSizes;

namespace Halcyra::Loomcraft {
HALCYRA_USE_SHARED_ENUMS
}
namespace Halcyra::Fairhaul {
HALCYRA_USE_SHARED_ENUMS
}
namespace Halcyra::Coinvale {
HALCYRA_USE_SHARED_ENUMS
}
namespace Halcyra::TamselAds {
HALCYRA_USE_SHARED_ENUMS
}

#undef HALCYRA_USE_SHARED_ENUMS

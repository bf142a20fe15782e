#include "game/core/SharedEnums.h"

namespace Halcyra::Shared {

std::string_view ToString(Orientation value) {
    switch (value) {
    case Orientation::Landscape:
        return "Landscape";
    case Orientation::Portrait:
        return "Portrait";
    }
    return {};
}

std::string_view ToString(Brands value) {
    switch (value) {
    case Brands::Emberlynx:
        return "Emberlynx";
    case Brands::Quillstone:
        return "Quillstone";
    case Brands::Vexmoor:
        return "Vexmoor";
    case Brands::Duskhaven:
        return "Duskhaven";
    }
    return {};
}

std::string_view ToString(Platforms value) {
    switch (value) {
    case Platforms::Google:
        return "Google";
    case Platforms::Apple:
        return "Apple";
    case Platforms::Amazon:
        return "Amazon";
    case Platforms::UDP:
        return "UDP";
    }
    return {};
}

std::string_view ToString(ProjectCategory value) {
    switch (value) {
    case ProjectCategory::Action:
        return "Action";
    case ProjectCategory::Adventure:
        return "Adventure";
    case ProjectCategory::Arcade:
        return "Arcade";
    case ProjectCategory::Board:
        return "Board";
    case ProjectCategory::Card:
        return "Card";
    case ProjectCategory::Casino:
        return "Casino";
    case ProjectCategory::Casual:
        return "Casual";
    case ProjectCategory::Education:
        return "Education";
    case ProjectCategory::Music:
        return "Music";
    case ProjectCategory::Puzzle:
        return "Puzzle";
    case ProjectCategory::Racing:
        return "Racing";
    case ProjectCategory::RolePlaying:
        return "RolePlaying";
    case ProjectCategory::Simulation:
        return "Simulation";
    case ProjectCategory::Sports:
        return "Sports";
    case ProjectCategory::Strategy:
        return "Strategy";
    case ProjectCategory::Trivia:
        return "Trivia";
    case ProjectCategory::Word:
        return "Word";
    }
    return {};
}

std::string_view ToString(PlacementTypes value) {
    switch (value) {
    case PlacementTypes::Network:
        return "Network";
    case PlacementTypes::CrossPromo:
        return "CrossPromo";
    case PlacementTypes::Both:
        return "Both";
    }
    return {};
}

std::string_view ToString(PlacementNames value) {
    switch (value) {
    case PlacementNames::MainMenu:
        return "MainMenu";
    case PlacementNames::LevelSelection:
        return "LevelSelection";
    case PlacementNames::PlayerSelection:
        return "PlayerSelection";
    case PlacementNames::LoadingScreen:
        return "LoadingScreen";
    case PlacementNames::PauseScreen:
        return "PauseScreen";
    case PlacementNames::LevelComplete:
        return "LevelComplete";
    case PlacementNames::LevelFailed:
        return "LevelFailed";
    }
    return {};
}

std::string_view ToString(AdTypes value) {
    switch (value) {
    case AdTypes::ICON:
        return "ICON";
    case AdTypes::INTERSTITIAL:
        return "INTERSTITIAL";
    case AdTypes::NATIVE:
        return "NATIVE";
    case AdTypes::VIDEO:
        return "VIDEO";
    case AdTypes::BANNER:
        return "BANNER";
    case AdTypes::REWARDED:
        return "REWARDED";
    }
    return {};
}

std::string_view ToString(Scenes value) {
    switch (value) {
    case Scenes::SplashScreen:
        return "SplashScreen";
    case Scenes::MainMenu:
        return "MainMenu";
    case Scenes::LoadingScreen:
        return "LoadingScreen";
    case Scenes::PlayerSelection:
        return "PlayerSelection";
    case Scenes::GamePlay:
        return "GamePlay";
    }
    return {};
}

std::string_view ToString(GameMode value) {
    switch (value) {
    case GameMode::LevelMode:
        return "LevelMode";
    case GameMode::SurvivalMode:
        return "SurvivalMode";
    }
    return {};
}

std::string_view ToString(SoundType value) {
    switch (value) {
    case SoundType::GameSplash:
        return "GameSplash";
    case SoundType::MenusMusic:
        return "MenusMusic";
    case SoundType::GamePlayMusic:
        return "GamePlayMusic";
    case SoundType::LevelComplete:
        return "LevelComplete";
    case SoundType::LevelFailed:
        return "LevelFailed";
    case SoundType::ButtonPressed:
        return "ButtonPressed";
    case SoundType::CountDown:
        return "CountDown";
    case SoundType::VirtualItemPurchased:
        return "VirtualItemPurchased";
    case SoundType::SlapSound:
        return "SlapSound";
    case SoundType::ShoutSound:
        return "ShoutSound";
    }
    return {};
}

std::string_view ToString(ItemPurchaseTypes value) {
    switch (value) {
    case ItemPurchaseTypes::None:
        return "None";
    case ItemPurchaseTypes::LevelBased:
        return "LevelBased";
    case ItemPurchaseTypes::VirtualItem:
        return "VirtualItem";
    }
    return {};
}

std::string_view ToString(CurrencyTypes value) {
    switch (value) {
    case CurrencyTypes::Coins:
        return "Coins";
    case CurrencyTypes::Other:
        return "Other";
    }
    return {};
}

std::string_view ToString(RewardMultipliers value) {
    switch (value) {
    case RewardMultipliers::Level:
        return "Level";
    case RewardMultipliers::Score:
        return "Score";
    }
    return {};
}

std::string_view ToString(CampaignType value) {
    switch (value) {
    case CampaignType::LocalCampaign:
        return "LocalCampaign";
    case CampaignType::BrandCampaign:
        return "BrandCampaign";
    case CampaignType::CategoryCampaign:
        return "CategoryCampaign";
    case CampaignType::UniversalCampaign:
        return "UniversalCampaign";
    }
    return {};
}

std::string_view ToString(BannerSizes value) {
    switch (value) {
    case BannerSizes::LARGE:
        return "LARGE";
    case BannerSizes::RECTANGLE:
        return "RECTANGLE";
    case BannerSizes::BANNER:
        return "BANNER";
    case BannerSizes::SMART:
        return "SMART";
    }
    return {};
}

} // namespace Halcyra::Shared

// The character screen shows each fighter whole: legs, both arms (upper arm, forearm, hand),
// torso and head, every part drawn from the fighter's own art at one scale, standing inside
// its box with the feet lowest and the hands hanging below the shoulders.
#include "support/GameTestRun.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/LMC_PlayerSelection.h"
#include "game/content/ArenaCharacter.h"
#include "game/core/GameManager.h"
#include "platform/native/RecordingNativeServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Rect;

// Loads the gameplay scene in a headless run and checks the figures on its selection panel by
// layout alone: canvas rectangles and sprite paths, no pixels. For each player, the art loaded by
// name supplies the unscaled part sizes against which the placed rectangles are measured. The
// inner loop checks parts one by one and gathers extremes; the checks after it compare those
// across the whole figure. Missing objects or art end the test, while wrong measurements are
// reported and the loop goes on.
TEST(FighterPreview, EveryFighterStandsWhole) {
    testsupport::GameTestRun run;
    platform::ScopedRecordingNativeServices native;
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    ASSERT_TRUE(run.Engine->Services.Scenes.LoadSceneNow("GamePlay"));
    auto* panel = engine::GameObject::FindByPath("PlayerSelection");
    ASSERT_NE(panel, nullptr);
    auto* selection = panel->GetComponent<Halcyra::Loomcraft::LMC_PlayerSelection>();
    ASSERT_NE(selection, nullptr);
    // With an empty list the loop below would run zero times and the test would pass unchecked.
    ASSERT_FALSE(selection->Players.empty());

    for (const auto& player : selection->Players) {
        auto* model = player.PlayerObject.Get();
        ASSERT_NE(model, nullptr) << player.PlayerName;
        slapduel::CharacterArt art;
        std::string error;
        ASSERT_TRUE(slapduel::LoadCharacterArt(player.PlayerName, art, error)) << error;
        const Rect box = model->GetComponent<engine::RectTransform>()->CanvasRect();

        struct Part {
            const char* Name;
            const char* Art;
        };
        // Left and right parts are separate objects but share one art entry.
        const Part parts[] = {{"Head", "head"},         {"Torso", "torso"},         {"LegL", "leg"},
                              {"LegR", "leg"},          {"ArmUpperL", "arm_upper"}, {"ArmUpperR", "arm_upper"},
                              {"ArmLowerL", "arm_lower"}, {"ArmLowerR", "arm_lower"}, {"HandL", "hand"},
                              {"HandR", "hand"}};
        // Y grows downwards, so the maxima start far negative and the minimum, shoulders, far
        // positive; scale 0 means not yet measured.
        float scale = 0.f, lowest = -1e9f, feet = -1e9f, shoulders = 1e9f, hands = -1e9f;
        for (const auto& part : parts) {
            auto* object = model->FindChild(std::string("Figure/") + part.Name);
            ASSERT_NE(object, nullptr) << player.PlayerName << " has no " << part.Name;
            auto* image = object->GetComponent<engine::Image>();
            ASSERT_NE(image, nullptr) << player.PlayerName << " " << part.Name;
            // A search from the end limited to position 0 can only match a prefix, so 0 means the
            // path starts with this player's folder.
            EXPECT_EQ(image->Sprite.rfind("Art/Characters/" + player.PlayerName + "/", 0), 0u) << image->Sprite;
            const Rect r = object->GetComponent<engine::RectTransform>()->CanvasRect();
            EXPECT_TRUE(r.X >= box.X - 0.5f && r.Y >= box.Y - 0.5f && r.X + r.W <= box.X + box.W + 0.5f &&
                        r.Y + r.H <= box.Y + box.H + 0.5f)
                << player.PlayerName << " " << part.Name << " leaves its box";
            // One scale for every part: none is squashed or drawn at another size.
            const auto& size = art.Parts.at(part.Art).Size;
            // The head, first in the table, sets the scale. Art of 200 x 100 drawn at 50 x 25
            // gives 0.25 both ways; at 50 x 30 the height gives 0.3 and fails.
            if (scale == 0.f) scale = r.W / size.X;
            EXPECT_NEAR(r.W / size.X, scale, 1e-3f) << player.PlayerName << " " << part.Name;
            EXPECT_NEAR(r.H / size.Y, scale, 1e-3f) << player.PlayerName << " " << part.Name;
            lowest = std::max(lowest, r.Y + r.H);
            // The std::string makes this compare text, not pointer addresses.
            if (part.Art == std::string("leg")) feet = std::max(feet, r.Y + r.H);
            if (part.Art == std::string("arm_upper")) shoulders = std::min(shoulders, r.Y);
            if (part.Art == std::string("hand")) hands = std::max(hands, r.Y + r.H);
        }
        EXPECT_FLOAT_EQ(feet, lowest) << player.PlayerName << ": the feet are not at the bottom";
        // With shoulders at 100 and feet at 300, the lower hand must reach below 180.
        EXPECT_GT(hands, shoulders + 0.4f * (feet - shoulders)) << player.PlayerName << ": the arms do not hang down";
        // For a box 400 high, the scale must exceed 0.4.
        EXPECT_GT(scale * 300.f, 0.3f * box.H) << player.PlayerName << " is drawn tiny";
    }
}

} // namespace

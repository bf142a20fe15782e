// The duel's dressing: the rating word for each zone, the fall framing, and what the player
// sees when a slap lands and when the rival falls, in the real scene.
#include "DuelFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/duel/DuelCamera.h"
#include "game/duel/DuelEffects.h"
#include "game/duel/HealthBarDrain.h"
#include "game/duel/SlapRatingPopup.h"

#include <string>

namespace dueltest {
namespace {

TEST(SlapRatingPopup, ShowsTheWordOfTheZoneTheSlapWasRatedOn) {
    const struct {
        std::string Zone, Art;
    } cases[] = {
        {"Perfect", "Art/Effects/slap_text_perfect"},
        {"Medium", "Art/Effects/slap_text_good"},
        {"Bad", "Art/Effects/slap_text_weak"},
        {"Missed", "Art/Effects/slap_text_graze"}, // the outer ring deals damage: no "MISS"
        {"Bad Chin", "Art/Effects/slap_text_weak"},
        {"MediumPerfect", "Art/Effects/slap_text_perfect"}, // row order
        {"", ""},
        {"Nose", ""},
        {"perfect", ""}, // case-sensitive, as the damage
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlapRatingPopup::ArtFor(c.Zone), c.Art) << "zone \"" << c.Zone << "\"";
}

TEST(DuelCameraFit, GrowsAndPansOnlyAsMuchAsTheBoxNeeds) {
    const DuelCamera::View shot{{0.f, 0.f}, 5.f};
    const float portrait = 0.5f; // half width 2.5
    auto same = DuelCamera::Fit(shot, portrait, {-2.f, -3.f}, {2.f, 3.f});
    EXPECT_FLOAT_EQ(same.HalfHeight, 5.f);
    EXPECT_FLOAT_EQ(same.Center.X, 0.f);
    auto panned = DuelCamera::Fit(shot, portrait, {-1.f, -3.f}, {4.f, 3.f}); // 5 wide: fits, pokes out right
    EXPECT_FLOAT_EQ(panned.HalfHeight, 5.f);
    EXPECT_FLOAT_EQ(panned.Center.X, 1.5f);
    auto grown = DuelCamera::Fit(shot, portrait, {-2.f, -3.f}, {6.f, 3.f}); // 8 wide needs half width 4
    EXPECT_FLOAT_EQ(grown.HalfHeight, 8.f);
    EXPECT_FLOAT_EQ(grown.Center.X, 2.f);
    EXPECT_FLOAT_EQ(grown.Center.Y, 0.f);
}

TEST_F(DuelScene, TheRatingPopsAtContactAndTheHealthBarDrainsVisibly) {
    LoadDuel();
    ASSERT_TRUE(WaitForTurn());
    auto* dressing = World().FindObjectOfType<DuelEffects>();
    auto* popup = World().FindObjectOfType<SlapRatingPopup>();
    ASSERT_TRUE(dressing && popup);
    SlapZone("Medium");
    Eng().Advance(1.0);
    EXPECT_FALSE(popup->IsShowing()) << "nothing before the hand meets the face";
    const int dealt = Player().SlapsDealt();
    ASSERT_TRUE(StepUntil([&] { return Player().SlapsDealt() > dealt; }, 3.0));
    EXPECT_TRUE(popup->IsShowing()) << "the same frame as contact";
    EXPECT_EQ(popup->CurrentArt(), "Art/Effects/slap_text_good");
    EXPECT_EQ(dressing->RatingsShown(), 1);

    // The rival's bar: the lost part stays lit, then drains down to the value.
    auto* bar = Ai().HealtSlider.Get();
    ASSERT_NE(bar, nullptr);
    auto* drain = bar->Owner().GetComponent<HealthBarDrain>();
    ASSERT_NE(drain, nullptr);
    Eng().Frame();
    EXPECT_FLOAT_EQ(drain->Ghost(), 1.f);
    EXPECT_LT(bar->NormalizedValue(), 1.f);
    Eng().Advance(2.0);
    EXPECT_FLOAT_EQ(drain->Ghost(), bar->NormalizedValue());
    EXPECT_FALSE(popup->IsShowing()) << "the word has faded";
}

TEST_F(DuelScene, AWinCheersAtTheFallAndCelebratesOnceTheSlapHasPlayedOut) {
    LoadDuel([](SaveData& s) { s.AiHealth = 36.f; }); // one perfect slap
    ASSERT_TRUE(WaitForTurn());
    auto* dressing = World().FindObjectOfType<DuelEffects>();
    auto* camera = World().FindObjectOfType<DuelCamera>();
    ASSERT_TRUE(dressing && camera);
    SlapZone("Perfect");
    ASSERT_TRUE(StepUntil([&] { return Ai().HasFallen(); }, 5.0));
    EXPECT_TRUE(dressing->Cheered());
    EXPECT_TRUE(camera->KeepFightersInView);
    EXPECT_FALSE(dressing->Celebrating()) << "the slap's follow-through plays first";
    ASSERT_TRUE(StepUntil([&] { return dressing->Celebrating(); }, 2.0));
    const std::string state = Player().Anim()->CurrentStateName();
    EXPECT_EQ(state.rfind("Win", 0), 0u) << state;
}

} // namespace
} // namespace dueltest

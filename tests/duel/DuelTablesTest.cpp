// The zone table of the player's slap and the strength table of the opponent's answer.
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Damage is the expected PunchDamage for a slap power of 60, and Strength the expected PunchPower.
struct ZoneCase {
    std::string Zone;
    float Damage, Strength;
};

// Needs only a bare player object, no scene. punchDamage is the slap power going in and
// PunchDamage the result coming out, scaled by 0.6, 0.4, 0.2 or 0.1.
TEST(ZoneTable, ScalesTheSlapPowerByTheZoneUnderTheMarker) {
    engine::Engine eng;
    auto& player = engine::GameObject::Create("Player")->AddComponent<PlayerControllers>();
    player.punchDamage = 60.f;
    const ZoneCase cases[] = {
        {"Perfect", 36.f, 2.f}, {"Medium", 24.f, 1.f}, {"Bad", 12.f, 0.f}, {"Missed", 6.f, 0.f},
        {"Bad Chin", 12.f, 0.f},                    // contains the word
        {"Perfect Medium", 36.f, 2.f},              // the first row wins
        {"MediumPerfect", 36.f, 2.f},               // rows are tried in order, not positions in the name
    };
    for (const auto& c : cases) {
        // No row gives -1, so a name that matches nothing fails here. Without the reset,
        // "MediumPerfect" could pass on the 36 and 2 left by the case before it.
        player.PunchDamage = player.PunchPower = -1.f;
        player.GetPunchPower(c.Zone);
        EXPECT_FLOAT_EQ(player.PunchDamage, c.Damage) << c.Zone;
        EXPECT_FLOAT_EQ(player.PunchPower, c.Strength) << c.Zone;
    }
}

TEST(ZoneTable, ANameOfNoZoneKeepsThePendingSlap) {
    engine::Engine eng;
    auto& player = engine::GameObject::Create("Player")->AddComponent<PlayerControllers>();
    player.punchDamage = 60.f;
    for (const std::string name : {"", "perfect", "Cheek", "MISSED"}) { // case-sensitive, and no ray yet
        // Set again for each name, so one wrong match cannot affect the next. The values are those
        // of a Medium slap; matching "perfect" would turn them into 36 and 2.
        player.PunchDamage = 24.f;
        player.PunchPower = 1.f;
        player.GetPunchPower(name);
        EXPECT_FLOAT_EQ(player.PunchDamage, 24.f) << '"' << name << '"';
        EXPECT_FLOAT_EQ(player.PunchPower, 1.f) << '"' << name << '"';
    }
}

// The damages are 0.6, 0.4 and 0.2 of the power 40. Strength runs against damage here, unlike the
// player's table, where the hardest slap carries 2.
TEST(StrengthTable, TheStrongestAnswerCarriesHitStrengthZero) {
    engine::Engine eng;
    engine::Log::SetConsole(false);
    auto& ai = engine::GameObject::Create("Opponent")->AddComponent<AiController>();
    ai.PunchPower = 40.f;
    const std::map<float, float> expected{{0.f, 24.f}, {1.f, 16.f}, {2.f, 8.f}}; // strength -> damage
    std::map<float, int> seen;
    engine::Random::Seed(7);
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        ai.SetPunchPower();
        ASSERT_TRUE(ai.IsInvoking("Pucnh"));
        // Guards the at() below, which would throw on an unknown strength. Looking up by float
        // works because the strengths are exact whole numbers.
        ASSERT_TRUE(expected.count(ai.punchEffect)) << ai.punchEffect;
        EXPECT_FLOAT_EQ(ai.PunchDamage, expected.at(ai.punchEffect));
        ++seen[ai.punchEffect];
        // Removes the scheduled answer, so the check in the next round can only be met by a newly
        // scheduled one.
        ai.CancelInvoke("Pucnh");
        ai.ApplyPunchDamage(); // lands (on nobody) so the next answer may be prepared
    }
    // With 3000 draws, each strength seen must come up 1000 times, give or take 150; the fixed
    // seed keeps the counts the same from run to run.
    for (auto [strength, count] : seen) EXPECT_NEAR(count, draws / 3, draws / 20) << "strength " << strength;
    engine::Log::SetConsole(true);
}

} // namespace

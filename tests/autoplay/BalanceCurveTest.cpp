// The curve's numbers from hand-made players: duels needed count every duel of a level up
// to the win that clears it, percentiles are nearest-rank, a level counts as reached by whoever
// played it, and a player's result survives the trip between processes.
#include "game/autoplay/BalanceCurve.h"

#include <gtest/gtest.h>
#include <set>

using namespace slapduel;

namespace {

// A win is 3 slaps to 2 and a loss 2 to 3, so every duel has 5 slaps and the average per duel must
// come out at exactly 5.
CurveDuel Duel(int level, bool won, bool cleared = false, double seconds = 20) {
    return {level, won, cleared, won ? 3 : 2, won ? 2 : 3, seconds};
}

TEST(BalanceCurveNumbers, LevelsCountDuelsUpToTheClearingWin) {
    // Three players over two levels: one clears both, one clears the first slowly, one never
    // clears the first.
    std::vector<CurvePlayer> players(3);
    // Six duels and six wins here, six and three for the next player, two and none for the last:
    // 14 duels and 9 wins in all.
    players[0].Duels = {Duel(1, true), Duel(1, true), Duel(1, true, true), Duel(2, true), Duel(2, true),
                        Duel(2, true, true)};
    players[1].Duels = {Duel(1, true), Duel(1, false), Duel(1, false), Duel(1, true), Duel(1, true, true),
                        Duel(2, false)};
    players[2].Duels = {Duel(1, false), Duel(1, false)};
    players[2].Purchases = 2;
    players[2].CoinsSpent = 500;

    // Summarises two levels, the first of which is level 4 in the game's own numbering.
    const CurveSkill s = Summarise(BotSkill::Human, players, 2, 4);
    EXPECT_EQ(s.Duels, 14);
    EXPECT_EQ(s.Wins, 9);
    EXPECT_EQ(s.Stuck, 2) << "two players did not clear both levels";
    EXPECT_EQ(s.Purchases, 2);
    EXPECT_EQ(s.CoinsSpent, 500);
    ASSERT_EQ(s.Levels.size(), 2u);

    // Duels are 3 + 5 + 2 = 10 with 6 wins, so the player who never cleared counts in the win
    // rate. The percentiles take only the two who cleared: rank 1 of {3, 5} is the median and rank
    // 2 the 90th.
    const CurveLevel& first = s.Levels[0];
    EXPECT_EQ(first.GameLevel, 4);
    EXPECT_EQ(first.Reached, 3);
    EXPECT_EQ(first.Cleared, 2);
    EXPECT_EQ(first.MedianDuels, 3); // of {3, 5}, nearest rank
    EXPECT_EQ(first.P90Duels, 5);
    EXPECT_EQ(first.Duels, 10);
    EXPECT_DOUBLE_EQ(first.WinRate, 0.6);
    EXPECT_DOUBLE_EQ(first.SlapsPerDuel, 5.0);

    // Three wins and one loss make 0.75. The player who lost here reached the level but adds
    // nothing to the median of {3}.
    const CurveLevel& second = s.Levels[1];
    EXPECT_EQ(second.Reached, 2);
    EXPECT_EQ(second.Cleared, 1);
    EXPECT_EQ(second.MedianDuels, 3);
    EXPECT_DOUBLE_EQ(second.WinRate, 0.75);

    const CurveSkill nobody = Summarise(BotSkill::Random, {players[2]}, 2, 1);
    // With no clearing player the median is absent, not zero. A level nobody reached still has its
    // entry, with zero counts.
    EXPECT_FALSE(nobody.Levels[0].MedianDuels.has_value());
    EXPECT_EQ(nobody.Levels[1].Reached, 0);
    EXPECT_EQ(nobody.Levels[1].Duels, 0);
}

// The awkward values are deliberate: seconds that need all their digits to read back exactly, and
// a problem text with spaces and a colon that must return whole.
TEST(BalanceCurveNumbers, APlayerSurvivesTheTripBetweenProcesses) {
    CurvePlayer p;
    p.Duels = {Duel(1, true, false, 21.283333333333335), Duel(1, false, false, 0.1), Duel(2, true, true, 33)};
    p.Purchases = 3;
    p.CoinsSpent = 900;
    p.Stalled = true;
    p.Problem = "no scratch directory: No space left on device";
    const auto back = DecodePlayer(EncodePlayer(p));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Duels.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->Duels[i].Level, p.Duels[i].Level);
        EXPECT_EQ(back->Duels[i].Won, p.Duels[i].Won);
        EXPECT_EQ(back->Duels[i].Cleared, p.Duels[i].Cleared);
        EXPECT_EQ(back->Duels[i].PlayerSlaps, p.Duels[i].PlayerSlaps);
        EXPECT_EQ(back->Duels[i].Seconds, p.Duels[i].Seconds) << "exactly, so any process order adds up the same";
    }
    EXPECT_EQ(back->Purchases, 3);
    EXPECT_EQ(back->CoinsSpent, 900);
    EXPECT_TRUE(back->Stalled);
    EXPECT_EQ(back->Problem, p.Problem);

    // Empty text, text cut short or text with the wrong opening word gives no player at all, not a
    // half-filled one.
    for (const char* bad : {"", "player 1 2", "player 0 0 0 2 1 1 0 3 2 20 problem ", "duel 0 0 0 0 problem "})
        EXPECT_FALSE(DecodePlayer(bad).has_value()) << bad;
}

TEST(BalanceCurveNumbers, EachPlayerHasItsOwnRandomSources) {
    std::set<std::uint64_t> seen;
    // 3 skills x 50 players x 2 streams = 300 seeds. The set drops duplicates, so any collision
    // shows as a smaller count.
    for (auto skill : {BotSkill::Perfect, BotSkill::Human, BotSkill::Random})
        for (int i = 0; i < 50; ++i)
            for (int stream = 0; stream < 2; ++stream) seen.insert(PlayerSeed(9, skill, i, stream));
    EXPECT_EQ(seen.size(), 300u);
    // The same arguments must give the same seed, so a run can be repeated; another base seed must
    // change it.
    EXPECT_EQ(PlayerSeed(9, BotSkill::Human, 7, 0), PlayerSeed(9, BotSkill::Human, 7, 0));
    EXPECT_NE(PlayerSeed(9, BotSkill::Human, 7, 0), PlayerSeed(10, BotSkill::Human, 7, 0));
}

} // namespace

// The designer's difficulty curve, run from outside: the report does not depend on how many
// processes play it, a strong fighter's curve lies under a fresh one's, the best skill never
// needs more duels than the worst, bad values and saves are refused, and the chart script
// draws a picture from the JSON.
#include "support/GameProcess.h"
#include "support/ShotImage.h"

#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace testsupport;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using Json = nlohmann::json;

namespace {

Json Curve(const TempDir& data, std::vector<std::string> flags, GameRun* run = nullptr) {
    const std::string file = data.File("curve.json");
    flags.insert(flags.end(), {"--json", file});
    const auto r = RunHeadless(data, flags, std::chrono::seconds(240));
    if (run) *run = r;
    EXPECT_EQ(r.ExitCode, 0) << r.All();
    EXPECT_NE(r.Out.find("balance curve written to " + file), std::string::npos) << r.Out;
    return Json::parse(ReadFile(file), nullptr, false);
}

// Returns a reference into the curve passed in, so that curve has to outlive the result; the
// callers keep it in a named variable for this reason.
const Json& Skill(const Json& curve, const std::string& name) {
    for (const auto& s : curve["skills"])
        if (s["skill"] == name) return s;
    // Static, because the function returns a reference and a local value would be gone by the time
    // the caller reads it.
    static const Json none;
    ADD_FAILURE() << "no skill " << name;
    return none;
}

// Duels needed at a level, with a level nobody cleared counting as more than any cap.
int Needed(const Json& level, const char* key) { return level[key].is_null() ? 1'000'000 : level[key].get<int>(); }

// Compares the file and the printed text as raw strings, so even the order of keys or the format
// of a number may not vary with the number of jobs.
TEST(BalanceCurve, TheSameSeedGivesTheSameReportForAnyNumberOfProcesses) {
    TempDir data;
    // Coins to spend from the first duel on, so the shop and the store are part of the run.
    SaveData rich;
    rich.Coins = 1500;
    ASSERT_TRUE(LMC_SaveSystem::WriteRecord(rich, data.File("SavedGame.json")));
    const std::string save = ReadFile(data.File("SavedGame.json"));

    const std::vector<std::string> flags{"--balance", "3", "--curve", "2", "--shopping", "all", "--seed", "17"};
    // Each run gets its own copy of the flags and differs in --jobs alone. The file is read into a
    // string before returning, since the next run writes to the same path.
    auto withJobs = [&](const char* jobs) {
        auto args = flags;
        args.insert(args.end(), {"--jobs", jobs});
        GameRun run;
        Curve(data, args, &run);
        return std::make_pair(ReadFile(data.File("curve.json")), run.Out);
    };
    const auto [oneJson, oneText] = withJobs("1");
    const auto [eightJson, eightText] = withJobs("8");
    EXPECT_EQ(oneJson, eightJson);
    EXPECT_EQ(oneText, eightText);
    EXPECT_EQ(ReadFile(data.File("SavedGame.json")), save) << "the curve never writes the save";

    // Either string would do here, as the two have just been compared. The numbers below follow
    // from the flags: 17 is --seed, and two levels per skill come from --curve 2.
    const Json curve = Json::parse(oneJson);
    EXPECT_EQ(curve["seed"], 17);
    EXPECT_EQ(curve["start"]["coins"], 1500);
    ASSERT_EQ(curve["skills"].size(), 3u);
    for (const auto& s : curve["skills"]) {
        // 1500 coins buy upgrades and store items at once.
        EXPECT_GE(s["purchases"].get<int>(), 3) << s["skill"];
        EXPECT_GE(s["coinsSpent"].get<int>(), 1000) << s["skill"];
        ASSERT_EQ(s["levels"].size(), 2u);
        // The 3 is the value given to --balance: all of a skill's climbs count as having reached
        // the first level.
        EXPECT_EQ(s["levels"][0]["reached"], 3) << s["skill"];
    }
}

TEST(BalanceCurve, SkippingWhatOnlyShowsOnScreenChangesNoNumber) {
    // The players leave out physics, late updates and poses in frames nothing measures a place
    // in; played frame by frame in full, every duel must come out the same to the frame: same
    // lengths, slaps, wins and purchases, for each shopping policy over the level-5 wall.
    struct Case {
        const char* Shopping;
        const char* Seed;
        int Coins;
    };
    // The seed differs per case but is the same for both runs within a case, so the runs being
    // compared start alike.
    for (const Case& c : {Case{"none", "1", 0}, Case{"greedy", "2", 0}, Case{"all", "3", 1500}}) {
        TempDir data;
        // With no coins no save is written, and the run starts in an empty folder as a new player
        // would.
        if (c.Coins > 0) {
            SaveData rich;
            rich.Coins = c.Coins;
            ASSERT_TRUE(LMC_SaveSystem::WriteRecord(rich, data.File("SavedGame.json")));
        }
        const std::vector<std::string> flags{"--balance", "2",        "--curve", "5", "--shopping",
                                             c.Shopping,  "--seed",   c.Seed,    "--jobs", "4"};
        // The flag --every-frame is the only difference between the two plays of a case.
        auto play = [&](bool everyFrame) {
            auto args = flags;
            if (everyFrame) args.push_back("--every-frame");
            GameRun run;
            const Json curve = Curve(data, args, &run);
            // Two identical but unreadable files would pass the equality checks below, so each one
            // must also parse.
            EXPECT_FALSE(curve.is_discarded());
            return std::make_pair(ReadFile(data.File("curve.json")), run.Out);
        };
        const auto [fastJson, fastText] = play(false);
        const auto [fullJson, fullText] = play(true);
        EXPECT_EQ(fastJson, fullJson) << c.Shopping;
        EXPECT_EQ(fastText, fullText) << c.Shopping;
    }
}

TEST(BalanceCurve, AStrongFighterClimbsFasterThanAFreshOneAndSkillHelpsEverywhere) {
    // Nothing is written to the fresh folder; the strong one gets a save with raised health and
    // slap power. Flags and seed are shared, which leaves the save as the only difference between
    // the curves.
    TempDir fresh, strong;
    SaveData mighty;
    mighty.PlayerHealth = 400;
    mighty.SlapPower = 200;
    ASSERT_TRUE(LMC_SaveSystem::WriteRecord(mighty, strong.File("SavedGame.json")));
    // Four levels reach the opponent's growth, where a fresh fighter starts to lose.
    const std::vector<std::string> flags{"--balance", "3", "--curve", "4", "--shopping", "none", "--seed", "5"};
    const Json weak = Curve(fresh, flags);
    const Json hard = Curve(strong, flags);
    ASSERT_FALSE(weak.is_discarded());
    ASSERT_FALSE(hard.is_discarded());

    for (const char* skill : {"perfect", "human", "random"}) {
        const auto& w = Skill(weak, skill)["levels"];
        const auto& h = Skill(hard, skill)["levels"];
        int weakTotal = 0, hardTotal = 0;
        // The bound is the --curve value in the flags above; the two have to change together.
        for (std::size_t l = 0; l < 4; ++l) {
            // Ties are allowed level by level. If the fresh fighter never cleared a level, its
            // null counts as 1,000,000 and a strong fighter's 4 passes, as does a second null; a
            // null for the strong fighter against a 4 for the fresh one fails.
            EXPECT_LE(Needed(h[l], "duelsNeededMedian"), Needed(w[l], "duelsNeededMedian")) << skill << " level " << l + 1;
            EXPECT_GE(h[l]["cleared"].get<int>(), w[l]["cleared"].get<int>()) << skill << " level " << l + 1;
            EXPECT_GE(h[l]["winRate"].get<double>(), w[l]["winRate"].get<double>()) << skill << " level " << l + 1;
        }
        weakTotal = Skill(weak, skill)["duels"].get<int>();
        hardTotal = Skill(hard, skill)["duels"].get<int>();
        // Strict, unlike the checks per level: early levels may come out equal, but over the whole
        // climb the extra strength must save at least one duel.
        EXPECT_LT(hardTotal, weakTotal) << skill << ": the strong fighter needs fewer duels for the same levels";
    }
    // Walks over pointers so that the two reports are not copied into the list. The order of
    // skills has to hold for both fighters, at the median and at the 90th percentile.
    for (const Json* curve : {&weak, &hard})
        for (std::size_t l = 0; l < 4; ++l) {
            const auto& perfect = Skill(*curve, "perfect")["levels"][l];
            const auto& random = Skill(*curve, "random")["levels"][l];
            EXPECT_LE(Needed(perfect, "duelsNeededMedian"), Needed(random, "duelsNeededMedian")) << "level " << l + 1;
            EXPECT_LE(Needed(perfect, "duelsNeededP90"), Needed(random, "duelsNeededP90")) << "level " << l + 1;
            EXPECT_GE(perfect["cleared"].get<int>(), random["cleared"].get<int>()) << "level " << l + 1;
        }
}

TEST(BalanceCurve, BadValuesGiveTheUsageAndExitCode2) {
    TempDir data;
    struct Case {
        std::vector<std::string> Flags;
        std::string Says;
    };
    // Says is the flag the error output must name. In the last two cases the flags are valid but
    // incomplete: --curve without --balance, and --jobs without --curve, where the message names
    // the absent --curve.
    const std::vector<Case> cases{
        {{"--balance", "0", "--curve", "2"}, "--balance"},
        {{"--balance", "2", "--curve", "0"}, "--curve"},
        {{"--balance", "2", "--curve", "-3"}, "--curve"},
        {{"--balance", "2", "--curve", "2", "--jobs", "257"}, "--jobs"},
        {{"--balance", "2", "--curve", "2", "--jobs", "0"}, "--jobs"},
        {{"--balance", "2", "--curve", "2", "--shopping", "everything"}, "--shopping"},
        {{"--balance", "2", "--curve", "2", "--json", data.File("no/such/dir/curve.json")}, "--json"},
        {{"--curve", "2"}, "--curve"},
        {{"--balance", "2", "--jobs", "4"}, "--curve"},
    };
    for (const auto& c : cases) {
        const auto run = RunHeadless(data, c.Flags);
        std::string line;
        for (const auto& f : c.Flags) line += f + " ";
        EXPECT_EQ(run.ExitCode, 2) << line << run.All();
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << line << run.Err;
        // Leaves out the first letter so that both "Usage" and "usage" match.
        EXPECT_NE(run.Err.find("sage"), std::string::npos) << line << ": the usage is shown\n" << run.Err;
    }
    // All cases share one folder, so this one check covers them all: no refused run left a save
    // behind.
    EXPECT_FALSE(std::filesystem::exists(data.File("SavedGame.json")));
}

TEST(BalanceCurve, ASaveThatCannotBeUsedIsRefusedAndLeftAsItIs) {
    TempDir data;
    SaveData tampered;
    tampered.Coins = 99999;
    // Written through the save system first, so the record starts out with a digest that fits its
    // 99999 coins.
    ASSERT_TRUE(LMC_SaveSystem::WriteRecord(tampered, data.File("SavedGame.json")));
    std::string text = ReadFile(data.File("SavedGame.json"));
    text.replace(text.find("99999"), 5, "99998"); // the digest no longer matches
    // Two kinds of damage: text that is not JSON, and a record that still parses, since five
    // digits replaced five, and that only the digest can give away.
    for (const std::string& bytes : {std::string("{ not json"), text}) {
        data.Write("SavedGame.json", bytes);
        const auto run = RunHeadless(data, {"--balance", "2", "--curve", "1"});
        EXPECT_EQ(run.ExitCode, 2) << run.All();
        EXPECT_NE(run.Err.find("cannot be used"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFile(data.File("SavedGame.json")), bytes) << "the save is never reset";
        EXPECT_FALSE(std::filesystem::exists(data.File("SavedGame.json.rejected")));
    }
}

// Draws from a stored report, so no duels are played and a failure here points to the script or
// its Python set-up, not to the balance run.
TEST(BalanceCurve, TheChartScriptDrawsTheCurve) {
    TempDir out;
    const std::string png = out.File("curve.png");
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const auto run = RunGame({std::string(SLAPDUEL_SOURCE_DIR) + "/tools/balance/chart.py",
                              std::string(SLAPDUEL_SOURCE_DIR) + "/tests/acceptance/fixtures/balance_curve.json", png},
                             std::chrono::seconds(120), python);
    ASSERT_EQ(run.ExitCode, 0) << run.All();
    ShotImage image(png);
    ASSERT_TRUE(image.Ok()) << "the PNG decodes: " << png;
    EXPECT_GE(image.Width(), 800);
    EXPECT_GE(image.Height(), 600);
    // Not blank: white paper, dark text and axes, and the three skills' colours.
    const int w = image.Width(), h = image.Height();
    // White is measured as a share of the picture, the thin marks as pixel counts. At the smallest
    // accepted size, 800 by 600 or 480,000 pixels, white must fill more than 240,000, while 2,000
    // dark pixels are only about 0.4 percent.
    EXPECT_GT(image.Share(0, 0, w, h, {255, 255, 255}, 8), 0.5);
    EXPECT_GT(image.Count(0, 0, w, h, {0, 0, 0}, 60), 2000);
    // These three colours must match the ones the chart script draws with; a new palette there
    // needs the same change here.
    EXPECT_GT(image.Count(0, 0, w, h, {0x2e, 0x7d, 0x32}, 30), 200) << "perfect";
    EXPECT_GT(image.Count(0, 0, w, h, {0x15, 0x65, 0xc0}, 30), 200) << "human";
    EXPECT_GT(image.Count(0, 0, w, h, {0xc6, 0x28, 0x28}, 30), 200) << "random";

    // The input is valid JSON but an array, so the refusal has to come from a check of its shape
    // and not from the parser.
    const auto bad = RunGame({std::string(SLAPDUEL_SOURCE_DIR) + "/tools/balance/chart.py", out.Write("x.json", "[1, 2]"),
                              out.File("x.png")},
                             std::chrono::seconds(60), python);
    EXPECT_EQ(bad.ExitCode, 2) << bad.All();
    EXPECT_NE(bad.Err.find("not a balance curve"), std::string::npos) << bad.Err;
}

} // namespace

// The save file: its exact form, its digest, and what happens to damaged or edited files.
#include "support/GameTestRun.h"
#include "support/ScopedLimit.h"

#include "engine/core/Log.h"
#include "engine/crypto/Sha256.h"
#include "engine/json/JsonRecord.h"
#include "engine/storage/FileSystem.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>

using namespace Halcyra::Loomcraft;
using testsupport::GameTestRun;
using testsupport::ReadFile;
using testsupport::ScopedLimit;

namespace {
// Binary mode puts the text on disk byte for byte, and trunc drops whatever was there before. The
// stream is a temporary, closed at the end of the statement, so a load right after it sees the
// whole text.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
} // namespace

namespace {

// Matched as a substring of the log, so it has to agree with the game's wording letter for letter,
// the space before the exclamation mark included. Otherwise the checks that expect no reset would
// pass without testing anything.
constexpr const char* kResetWarning = "Save file modification detected, Resetting your progress !";

// Called twice to predict a file: first with an empty digest, which gives the text that is hashed,
// then with the hash of that text. Member order, the four-space indent, 1.0 against 1 and the
// missing newline at the end all count, since callers compare whole files.
std::string InitialText(const std::string& hash) {
    return "{\n"
           "    \"MusicVolume\": 1.0,\n"
           "    \"SFXVolume\": 1.0,\n"
           "    \"Level\": 1,\n"
           "    \"SubLevel\": 0,\n"
           "    \"Coins\": 0,\n"
           "    \"PlayerHealth\": 100,\n"
           "    \"SlapPower\": 60,\n"
           "    \"HealthPrice\": 200,\n"
           "    \"SlapPowerPrice\": 300,\n"
           "    \"AiHealth\": 80.0,\n"
           "    \"AiSlapPower\": 40.0,\n"
           "    \"PlayerHealthPurchaseCounter\": 0,\n"
           "    \"PlayerSlapPowerPurchaseCounter\": 0,\n"
           "    \"AiIncreaseCounter\": 5,\n"
           "    \"AiObjectCounter\": 0,\n"
           "    \"PlayersData\": [],\n"
           "    \"TamselAdsCounter\": 0,\n"
           "    \"TamselAdsConditionalCounter\": 0,\n"
           "    \"hashOfSaveData\": \"" +
           hash + "\"\n}";
}

// A record with progress in every protected value, as a few won duels leave it.
void MakeProgress(SaveData& s) {
    s.Level = 3;
    s.SubLevel = 2;
    s.Coins = 1234;
    s.PlayerHealth = 140;
    s.SlapPower = 75;
    s.HealthPrice = 400;
    s.SlapPowerPrice = 600;
    // Compounds on the values already in the record, so the caller hands in a fresh one. From 80.0
    // and 40.0 the seven raises end near 212.8 and 77.9, floats with long decimal forms that put
    // the number formatting to a real test.
    for (int i = 0; i < 7; ++i) {
        s.AiHealth += s.AiHealth * 0.15f;
        s.AiSlapPower += s.AiSlapPower * 0.10f;
    }
    s.PlayerHealthPurchaseCounter = 2;
    s.PlayerSlapPowerPurchaseCounter = 1;
    s.AiIncreaseCounter = 0;
    s.AiObjectCounter = 6;
    // Eight characters with three unlocked. The second is the first locked one, so it is the entry
    // the "character unlocked" case flips when it replaces the first "false" in the file.
    s.PlayersData = {PlayerData(true),  PlayerData(false), PlayerData(true),  PlayerData(false),
                     PlayerData(false), PlayerData(false), PlayerData(false), PlayerData(true)};
    s.TamselAdsCounter = 4;
    s.TamselAdsConditionalCounter = 3;
    // Both volumes differ from the initial 1.0, so a test can tell whether the text that is hashed
    // carries the record's own volume or a fixed one.
    s.MusicVolume = 0.35f;
    s.SFXVolume = 0.8f;
}

class SaveSystemTest : public ::testing::Test {
protected:
    // A new run on the same data directory: the record is dropped and read again.
    void LoadAgain() {
        // Destroys the old record, so a value seen after the load cannot be a leftover in memory.
        // Any reference taken into the old record dangles from here on; tests copy what they want
        // to compare.
        SaveData::Instance.reset();
        GameManager::Instance().InitializeGame();
    }
    // Declared before Log, so it is built first and destroyed last, and the log capture lives
    // wholly within the run.
    GameTestRun Run;
    engine::LogCapture Log;
};

TEST_F(SaveSystemTest, FirstStartWritesTheInitialRecordInItsExactForm) {
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    GameManager::Instance().InitializeGame();

    // The digest is taken over the record with its own digest member empty, because a text cannot
    // contain its own hash.
    const std::string expectedHash = engine::Sha256Hex(InitialText(""));
    EXPECT_EQ(ReadFile(Run.SavePath()), InitialText(expectedHash));
    // The digest is also put into the record in memory, not just into the file.
    EXPECT_EQ(SaveData::Instance->hashOfSaveData, expectedHash);
    EXPECT_TRUE(Log.Contains("Loomcraft: Game save file successfully created at: " + Run.SavePath()));
    EXPECT_FALSE(Log.Contains(kResetWarning));
}

TEST_F(SaveSystemTest, CharactersAreWrittenAsNestedObjects) {
    // Works on a record in memory alone, with no file and no digest. The expected text pins the
    // nesting: 4 spaces for the member, 8 for each object, 12 for the field inside it.
    SaveData::Instance = std::make_unique<SaveData>();
    SaveData::Instance->PlayersData = {PlayerData(true), PlayerData(false)};
    const std::string text = engine::json::ToJson(*SaveData::Instance, true);
    EXPECT_NE(text.find("    \"PlayersData\": [\n"
                        "        {\n"
                        "            \"isUnlocked\": true\n"
                        "        },\n"
                        "        {\n"
                        "            \"isUnlocked\": false\n"
                        "        }\n"
                        "    ],\n"),
              std::string::npos)
        << text;
}

TEST_F(SaveSystemTest, DigestCoversOnlyTheProtectedValues) {
    SaveData::Instance = std::make_unique<SaveData>();
    MakeProgress(*SaveData::Instance);
    // A leftover digest must not feed into the new one. The hashed text is expected to show this
    // member as empty, whatever the record held.
    SaveData::Instance->hashOfSaveData = "stale";
    const std::string hashed = LMC_SaveSystem::SaveObjectJSON();
    // The record holds 0.35 and a purchase counter of 2, yet the hashed text shows 1.0 and 0.
    // These members are written with fixed values before hashing, so changing them in the file
    // leaves the digest valid, while the coins appear with their real 1234.
    EXPECT_NE(hashed.find("\"MusicVolume\": 1.0,"), std::string::npos);
    EXPECT_NE(hashed.find("\"PlayerHealthPurchaseCounter\": 0,"), std::string::npos);
    EXPECT_NE(hashed.find("\"hashOfSaveData\": \"\""), std::string::npos);
    EXPECT_NE(hashed.find("\"Coins\": 1234,"), std::string::npos);
    // The digest is plain SHA-256 of the text, written as 64 lower-case hex digits for its 32
    // bytes. Changing either would make existing save files fail their check and reset.
    EXPECT_EQ(LMC_SaveSystem::HashGenerator(hashed), engine::Sha256Hex(hashed));
    EXPECT_TRUE(std::regex_match(LMC_SaveSystem::HashGenerator("abc"), std::regex("[0-9a-f]{64}")));
}

TEST_F(SaveSystemTest, SavedProgressReadsBackExactlyWithoutReset) {
    GameManager::Instance().InitializeGame();
    MakeProgress(*SaveData::Instance);
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    // A copy rather than a reference, since LoadAgain destroys the record. It is taken after the
    // save, so it also holds the digest the save left in the record.
    const SaveData saved = *SaveData::Instance;
    const std::string file = ReadFile(Run.SavePath());

    LoadAgain();
    const SaveData& loaded = *SaveData::Instance;
    EXPECT_FALSE(Log.Contains(kResetWarning));
    // Comparing the two serialised texts covers the written members in one go, volumes and digest
    // included. The separate checks below look at the values themselves, which text alone could
    // show as equal after rounding.
    EXPECT_EQ(engine::json::ToJson(loaded, true), engine::json::ToJson(saved, true));
    EXPECT_EQ(loaded.AiHealth, saved.AiHealth); // bit for bit after seven 15 % raises
    EXPECT_EQ(loaded.AiSlapPower, saved.AiSlapPower);
    EXPECT_EQ(loaded.PlayersData, saved.PlayersData);
    EXPECT_EQ(ReadFile(Run.SavePath()), file); // loading rewrites nothing
}

// Edit receives the whole saved file and returns the whole text to put in its place. Resets tells
// whether the next load must discard that text and start over.
struct EditCase {
    const char* Name;
    std::function<std::string(std::string)> Edit;
    bool Resets;
};

// Changes the first match only. If the text is missing it returns a marker instead of the input,
// so a case whose pattern no longer fits the save format fails at the marker check rather than
// loading an unedited file.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos) return "<" + from + " not found>";
    return text.replace(at, from.size(), to);
}

TEST_F(SaveSystemTest, EditedAndDamagedFiles) {
    // Layout changes, reordered members and unknown members load without a reset, because the
    // digest is recomputed from the values that were read and not from the bytes of the file. A
    // changed protected value, an unreadable text or a missing or altered digest resets.
    const std::vector<EditCase> cases = {
        {"coins edited", [](std::string t) { return ReplaceOnce(t, "\"Coins\": 1234", "\"Coins\": 99999"); },
         true},
        {"character unlocked", [](std::string t) { return ReplaceOnce(t, "false", "true"); }, true},
        {"opponent health edited",
         [](std::string t) {
             // MakeProgress raised this value to about 212.8, so writing 80.0 back is a real
             // change even though 80.0 is what a new record starts with.
             return std::regex_replace(t, std::regex("\"AiHealth\": [0-9.]+"), "\"AiHealth\": 80.0");
         },
         true},
        {"purchase counter edited",
         [](std::string t) {
             // This counter enters the hashed text as 0, so going from 2 to 5 keeps the digest
             // valid. Five is also still within range: the test of unreachable values shows that
             // six resets.
             return ReplaceOnce(t, "\"PlayerHealthPurchaseCounter\": 2",
                                "\"PlayerHealthPurchaseCounter\": 5");
         },
         false},
        {"digest removed",
         [](std::string t) {
             // The comma before the member goes with it. The rest stays well-formed JSON, so it is
             // the missing digest that is judged and not a syntax error.
             return std::regex_replace(t, std::regex(",\\s*\"hashOfSaveData\": \"[0-9a-f]+\""), "");
         },
         true},
        {"digest upper-cased",
         [](std::string t) {
             std::smatch m;
             std::regex_search(t, m, std::regex("[0-9a-f]{64}"));
             std::string upper = m.str();
             // The cast to unsigned char is needed because toupper is undefined for negative
             // values. The result names the same number, but the digest is compared as text, so
             // upper case counts as a mismatch.
             for (auto& c : upper)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return ReplaceOnce(t, m.str(), upper);
         },
         true},
        {"digest null",
         [](std::string t) { return std::regex_replace(t, std::regex("\"[0-9a-f]{64}\""), "null"); }, true},
        {"re-indented", [](std::string t) { return std::regex_replace(t, std::regex("\n +"), "\n\t"); },
         false},
        {"compacted", [](std::string t) { return std::regex_replace(t, std::regex("\\s*\n\\s*"), ""); },
         false},
        {"members reordered",
         [](std::string t) {
             // The line is cut with its leading newline and trailing comma, then put right after
             // the first brace, which is the record's own since the characters' objects come
             // later. Both steps leave valid JSON.
             auto line = std::string("\n    \"Coins\": 1234,");
             t = ReplaceOnce(t, line, "");
             return ReplaceOnce(t, "{", "{" + line);
         },
         false},
        {"unknown member added",
         [](std::string t) { return ReplaceOnce(t, "{", "{\n    \"Cheats\": true,"); }, false},
        {"garbage", [](std::string) { return std::string("\x01\x02garbage\xff"); }, true},
        {"truncated", [](std::string t) { return t.substr(0, t.size() / 2); }, true},
        {"empty", [](std::string) { return std::string(); }, true},
        {"not an object", [](std::string) { return std::string("[1, 2, 3]"); }, true},
        {"coins as text",
         [](std::string t) { return ReplaceOnce(t, "\"Coins\": 1234", "\"Coins\": \"1234\""); }, true},
        {"characters not a list",
         [](std::string t) {
             // The pattern runs to the first closing bracket, across line breaks. The characters'
             // objects contain no brackets, so it takes the whole list.
             return std::regex_replace(t, std::regex("\"PlayersData\": \\[[^\\]]*\\]"), "\"PlayersData\": 7");
         },
         true},
        {"level out of range",
         [](std::string t) { return ReplaceOnce(t, "\"Level\": 3", "\"Level\": 99999999999"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new record and a new save, so a reset in one case does not reach
        // the next, and MakeProgress does not compound on values it has already raised.
        SaveData::Instance = std::make_unique<SaveData>();
        MakeProgress(*SaveData::Instance);
        ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
        const std::string edited = c.Edit(ReadFile(Run.SavePath()));
        ASSERT_EQ(edited.find("not found>"), std::string::npos) << edited;
        WriteFile(Run.SavePath(), edited);
        // Restarted after the save and the edit, so the count below covers this case's load alone.
        engine::Log::StartCapture();

        LoadAgain();

        // An exact count: a reset must warn once, not merely at least once.
        EXPECT_EQ(Log.Count(kResetWarning), c.Resets ? 1 : 0);
        if (c.Resets) {
            EXPECT_EQ(SaveData::Instance->Coins, 0);
            EXPECT_EQ(SaveData::Instance->Level, 1);
            // After a reset the file on disk is already the initial record, written during the
            // load without waiting for the next save.
            EXPECT_EQ(ReadFile(Run.SavePath()), InitialText(engine::Sha256Hex(InitialText(""))));
            // Each case compares with its own text, so a later rejected file has to replace the
            // one an earlier case left under the same name.
            EXPECT_EQ(ReadFile(Run.SavePath() + ".rejected"), edited) << "the rejected file is kept beside";
            EXPECT_FALSE(Log.Contains("successfully loaded"));
        } else {
            EXPECT_EQ(SaveData::Instance->Coins, 1234);
            EXPECT_EQ(SaveData::Instance->PlayersData.size(), 8u);
        }
    }
}

TEST_F(SaveSystemTest, EditedVolumeIsUsed) {
    GameManager::Instance().InitializeGame();
    const std::string text = ReadFile(Run.SavePath());
    // The digest is left as it was. It still matches because the volume is hashed as a fixed
    // value, so a player may change the volume by hand.
    WriteFile(Run.SavePath(), ReplaceOnce(text, "\"MusicVolume\": 1.0", "\"MusicVolume\": 0.3"));
    LoadAgain();
    EXPECT_FALSE(Log.Contains(kResetWarning));
    EXPECT_EQ(SaveData::Instance->MusicVolume, 0.3f);
}

TEST_F(SaveSystemTest, FailedWriteKeepsTheOldFileAndTheRunGoesOn) {
    GameManager::Instance().InitializeGame();
    const std::string before = ReadFile(Run.SavePath());

    // Changed in memory only, so the file and the record differ before the failing save.
    SaveData::Instance->Coins = 500;
    {
        // Caps the size of any file written at 100 bytes, far below the several hundred of a save,
        // so the write breaks off. The limit ends with the block, before the checks that follow.
        ScopedLimit full(RLIMIT_FSIZE, 100); // storage full, for root too
        EXPECT_FALSE(LMC_SaveSystem::SaveProgress());
    }

    EXPECT_EQ(ReadFile(Run.SavePath()), before);
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(Log.Lines().empty());
    EXPECT_EQ(Log.Lines().back().Level, engine::LogLevel::Error);
    EXPECT_NE(Log.Lines().back().Text.find("Game save file could not be written"), std::string::npos);
    EXPECT_NE(Log.Lines().back().Text.find("the previous file is kept"), std::string::npos);
    // The save itself is the one entry expected. A temporary left by the failed write would make
    // it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Run.Data.Path), {}), 1) << "no temporary is left";

    EXPECT_TRUE(LMC_SaveSystem::SaveProgress()); // storage back: the next save lands
    LoadAgain();
    EXPECT_EQ(SaveData::Instance->Coins, 500);
}

TEST_F(SaveSystemTest, DeleteProgress) {
    LMC_SaveSystem::DeleteProgress(); // no file: nothing happens
    EXPECT_TRUE(Log.Lines().empty());
    GameManager::Instance().InitializeGame();
    ASSERT_TRUE(engine::FileSystem::Exists(Run.SavePath()));
    LMC_SaveSystem::DeleteProgress();
    EXPECT_FALSE(engine::FileSystem::Exists(Run.SavePath()));
}

TEST_F(SaveSystemTest, ResetOfAllProgress) {
    GameManager::Instance().InitializeGame();
    MakeProgress(*SaveData::Instance);
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());

    // The order matters: the old record and the file go first, then a new record is loaded.
    // LoadProgress finds no file and writes the initial one, and a missing file does not count as
    // a modified one, so no warning appears.
    SaveData::Instance.reset();
    LMC_SaveSystem::DeleteProgress();
    SaveData::Instance = std::make_unique<SaveData>();
    LMC_SaveSystem::LoadProgress();

    EXPECT_EQ(ReadFile(Run.SavePath()), InitialText(engine::Sha256Hex(InitialText(""))));
    EXPECT_FALSE(Log.Contains(kResetWarning));
}

TEST_F(SaveSystemTest, AFirstSaveThatCannotBeWrittenSaysSo) {
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    {
        ScopedLimit full(RLIMIT_FSIZE, 100);
        GameManager::Instance().InitializeGame();
    }
    // The write that broke off at 100 bytes must not leave a partial file under the save's name,
    // which the next start would take for a damaged save.
    EXPECT_FALSE(engine::FileSystem::Exists(Run.SavePath()));
    EXPECT_FALSE(Log.Contains("successfully created")) << "no file was created";
    EXPECT_TRUE(Log.Contains("there is no save file yet"));
    EXPECT_GE(LMC_SaveSystem::FailedSaves(), 1);
}

// Values the game cannot produce, in a file whose digest was recomputed to match them.
TEST_F(SaveSystemTest, ValuesPlayCannotReachResetProgressAndTheFileIsKeptAside) {
    // Unlike EditCase, Edit changes the record before it is saved, so the digest fits the bad
    // value and only the range checks can cause the reset.
    struct Case {
        const char* Name;
        std::function<void(SaveData&)> Edit;
        bool Resets;
    };
    const std::vector<Case> cases = {
        {"level 0", [](SaveData& s) { s.Level = 0; }, true},
        {"negative level", [](SaveData& s) { s.Level = -3; }, true},
        {"level past the last", [](SaveData& s) { s.Level = SaveData::MaxLevel + 1; }, true},
        {"negative sub-level", [](SaveData& s) { s.SubLevel = -1; }, true},
        {"sub-level past the last", [](SaveData& s) { s.SubLevel = SaveData::MaxSubLevel + 1; }, true},
        {"negative coins", [](SaveData& s) { s.Coins = -1; }, true},
        {"coins at the int minimum", [](SaveData& s) { s.Coins = INT_MIN; }, true},
        {"no health", [](SaveData& s) { s.PlayerHealth = 0; }, true},
        {"slap power past a billion", [](SaveData& s) { s.SlapPower = SaveData::MaxFighterStat + 1; }, true},
        {"negative price", [](SaveData& s) { s.HealthPrice = -200; }, true},
        {"opponent with no health", [](SaveData& s) { s.AiHealth = 0.f; }, true},
        {"opponent with negative power", [](SaveData& s) { s.AiSlapPower = -40.f; }, true},
        {"six health upgrades", [](SaveData& s) { s.PlayerHealthPurchaseCounter = 6; }, true},
        {"negative slap upgrades", [](SaveData& s) { s.PlayerSlapPowerPurchaseCounter = -1; }, true},
        {"growth counter above five", [](SaveData& s) { s.AiIncreaseCounter = 6; }, true},
        {"negative growth counter", [](SaveData& s) { s.AiIncreaseCounter = -1; }, true},
        {"an eighth opponent look", [](SaveData& s) { s.AiObjectCounter = 7; }, true},
        {"more characters than a game has",
         [](SaveData& s) { s.PlayersData.assign(SaveData::MaxCharacters + 1, PlayerData(true)); }, true},
        {"negative house-ad counter", [](SaveData& s) { s.TamselAdsConditionalCounter = -1; }, true},
        {"every value at its top", [](SaveData& s) {
             // The limits are inclusive: each top value must load, while one more resets. For the
             // opponent look, the 6 set by MakeProgress is accepted and 7 is refused. Coins have
             // no limit of their own below INT_MAX.
             s.Level = SaveData::MaxLevel;
             s.SubLevel = SaveData::MaxSubLevel;
             s.Coins = INT_MAX;
             s.PlayerHealth = s.SlapPower = s.HealthPrice = s.SlapPowerPrice = SaveData::MaxFighterStat;
             // The largest finite float has to survive the trip through text, neither overflowing
             // to infinity on reading nor being refused as out of range.
             s.AiHealth = s.AiSlapPower = std::numeric_limits<float>::max();
             s.PlayerHealthPurchaseCounter = s.PlayerSlapPowerPurchaseCounter = SaveData::MaxPurchases;
             s.AiIncreaseCounter = SaveData::MaxAiIncreaseCounter;
             s.AiObjectCounter = SaveData::MaxAiObjectCounter;
             s.PlayersData.assign(SaveData::MaxCharacters, PlayerData(true));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SaveData::Instance = std::make_unique<SaveData>();
        MakeProgress(*SaveData::Instance);
        c.Edit(*SaveData::Instance);
        ASSERT_TRUE(LMC_SaveSystem::SaveProgress()); // a digest that matches
        const std::string written = ReadFile(Run.SavePath());
        // Clears what an earlier case left, so a rejected file found after the load belongs to
        // this case. Removing a file that does not exist is no error.
        std::filesystem::remove(Run.SavePath() + ".rejected");
        engine::Log::StartCapture();

        LoadAgain();

        EXPECT_EQ(Log.Count(kResetWarning), c.Resets ? 1 : 0);
        if (c.Resets) {
            EXPECT_EQ(SaveData::Instance->Level, 1);
            EXPECT_EQ(SaveData::Instance->Coins, 0);
            EXPECT_EQ(ReadFile(Run.SavePath() + ".rejected"), written);
            EXPECT_TRUE(Log.Contains("cannot be used"));
        } else {
            EXPECT_EQ(ReadFile(Run.SavePath()), written);
            EXPECT_FALSE(engine::FileSystem::Exists(Run.SavePath() + ".rejected"));
        }
    }
}

// A good save that cannot be opened at the moment (here: too many open files, which holds
// for root too) is not judged: it stays exactly as it is and nothing of the run touches it.
TEST_F(SaveSystemTest, ASaveThatCannotBeOpenedIsLeftAsItIsForTheWholeRun) {
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    GameManager::Instance().InitializeGame();
    MakeProgress(*SaveData::Instance);
    ASSERT_TRUE(LMC_SaveSystem::SaveProgress());
    const std::string good = ReadFile(Run.SavePath());
    // Failures are counted across the run, so the check below compares with this starting value
    // instead of a fixed number.
    const int failedBefore = LMC_SaveSystem::FailedSaves();
    engine::Log::StartCapture();

    // Done by hand instead of through LoadAgain, so that only InitializeGame runs while no file
    // can be opened.
    SaveData::Instance.reset();
    {
        // Only the load itself runs under the limit (a sanitizer's own checks may need a file).
        ScopedLimit noFiles(RLIMIT_NOFILE, ScopedLimit::NoMoreFiles());
        GameManager::Instance().InitializeGame();
    }
    EXPECT_FALSE(Log.Contains(kResetWarning));
    EXPECT_FALSE(Log.Contains("successfully loaded"));
    EXPECT_TRUE(Log.Contains("Game save file cannot be read"));
    EXPECT_TRUE(Log.Contains("Too many open files"));
    EXPECT_EQ(SaveData::Instance->Coins, 0) << "the run goes on from a fresh record";

    // Nothing the run does reaches the file: saves, a reset from the menu.
    SaveData::Instance->Coins = 100;
    // Files can be opened again by now, yet the save is still refused. The failed load bars
    // writing for the rest of the run; otherwise the fresh record with 100 coins would replace the
    // good save.
    EXPECT_FALSE(LMC_SaveSystem::SaveProgress());
    EXPECT_FALSE(LMC_SaveSystem::SaveProgress());
    LMC_SaveSystem::DeleteProgress();
    EXPECT_EQ(ReadFile(Run.SavePath()), good);
    EXPECT_FALSE(engine::FileSystem::Exists(Run.SavePath() + ".rejected"));
    // Both refused saves are counted, although the log mentions them just once.
    EXPECT_EQ(LMC_SaveSystem::FailedSaves(), failedBefore + 2);
    EXPECT_EQ(Log.Count("Game save file not written"), 1) << "said once, not at every save";

    // The next run can open it and plays on from it.
    LoadAgain();
    EXPECT_FALSE(Log.Contains(kResetWarning));
    EXPECT_EQ(SaveData::Instance->Coins, 1234);
    // A load that succeeds lifts the bar, so saving works again.
    EXPECT_TRUE(LMC_SaveSystem::SaveProgress());
}

} // namespace

// The game manager: its persistent helpers, the start-up handshake, run values and the
// forwarding to the level controller.
#include "support/GameTestRun.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/storage/FileSystem.h"
#include "game/ads/Fairhaul.h"
#include "game/core/GameManager.h"
#include "game/core/ILevelController.h"
#include "game/core/SaveData.h"
#include "game/scenes/FadeSystem.h"

#include <gtest/gtest.h>

using namespace Halcyra::Loomcraft;
using testsupport::GameTestRun;

namespace {

// Counts the scene's root objects with this name, leaving out those already marked as destroyed,
// because Destroy may keep an object around until the end of the frame.
int CountRoots(const engine::Scene& scene, const std::string& name) {
    int n = 0;
    for (auto& root : scene.Roots())
        if (root->Name == name && !root->IsDestroyed()) ++n;
    return n;
}

// Records what the manager forwards, so that tests can check the calls without a real level.
class FakeLevelController : public engine::Component, public ILevelController {
    SD_COMPONENT(FakeLevelController)
public:
    // The score is read back from the manager, so the recorded text shows whether it was already
    // raised when this call arrived.
    void UpdateScore() override { ScoreTexts.push_back(std::to_string(GameManager::Instance().Score)); }
    void GameWin() override { ++Wins; }
    void GameLoose() override { ++Losses; }
    void OverrideRewardsValue(int amount) override { Reward = amount; }
    std::vector<std::string> ScoreTexts;
    // Reward starts at -1, so a forwarded amount of zero would still be told apart from no call.
    int Wins = 0, Losses = 0, Reward = -1;
};

// Stands in for the sound controller, found by its registered name.
class FakeSoundController : public engine::Component {
public:
    std::string_view TypeName() const override { return "LMC_SFXController"; }
};

class GameManagerTest : public ::testing::Test {
protected:
    engine::World& World() { return Run.Engine->Services.Objects; }
    GameTestRun Run;
    // Declared after Run, so the capture ends before the run is taken down.
    engine::LogCapture Log;
};

TEST_F(GameManagerTest, CreationMakesThePersistentHelpersOnce) {
    // The first access creates the manager and its helpers; the second must return the same object
    // and add no more helpers.
    GameManager& first = GameManager::Instance();
    GameManager& second = GameManager::Instance();
    EXPECT_EQ(&first, &second);

    auto& kept = World().PersistentScene();
    EXPECT_EQ(CountRoots(kept, "FadeSystem"), 1);
    EXPECT_EQ(CountRoots(kept, "Fairhaul"), 1);
    // These stop the test if a helper is absent, as its owner is read through the pointer below.
    ASSERT_NE(FadeSystem::Instance(), nullptr);
    ASSERT_NE(Halcyra::Fairhaul::Fairhaul::Instance(), nullptr);
    EXPECT_EQ(FadeSystem::Instance()->Owner().Name, "FadeSystem");

    // They outlive a scene load.
    Run.Engine->Services.Scenes.LoadSceneNow("Boot");
    EXPECT_EQ(CountRoots(World().PersistentScene(), "FadeSystem"), 1);
    EXPECT_NE(FadeSystem::Instance(), nullptr);
}

TEST_F(GameManagerTest, AnExistingMediationControllerIsKept) {
    auto* placed = engine::GameObject::Create("Mediation");
    // The controller has to exist before the manager is first used, because creation is when the
    // manager decides whether to make its own.
    auto& controller = placed->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    GameManager::Instance();
    // Both scenes are searched for a controller made by the manager. The placed one sits on an
    // object called "Mediation" and so does not count.
    EXPECT_EQ(CountRoots(World().PersistentScene(), "Fairhaul"), 0);
    EXPECT_EQ(CountRoots(World().ActiveScene(), "Fairhaul"), 0);
    EXPECT_EQ(Halcyra::Fairhaul::Fairhaul::Instance(), &controller);
}

TEST_F(GameManagerTest, ASecondHelperDestroysItself) {
    GameManager::Instance();
    // The first helpers are remembered, so the test can show that the extra ones did not take over
    // as the instance.
    FadeSystem* first = FadeSystem::Instance();
    auto* firstFairhaul = Halcyra::Fairhaul::Fairhaul::Instance();

    // The second fader removes its object at once (DestroyImmediate), the second mediation
    // at the end of the frame: only handles may look at them afterwards.
    engine::Handle<engine::GameObject> fader(engine::GameObject::Create("FaderInScene"));
    fader->AddComponent<FadeSystem>();
    EXPECT_FALSE(fader.IsLive());
    auto* extraMediation = engine::GameObject::Create("MediationInScene");
    engine::Handle<engine::GameObject> mediation(extraMediation);
    extraMediation->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    // The raw pointer may still be used here, since this object is removed only when the frame
    // ends; after Frame() only the handle can be asked.
    EXPECT_TRUE(extraMediation->IsDestroyed());
    EXPECT_EQ(FadeSystem::Instance(), first);
    EXPECT_EQ(Halcyra::Fairhaul::Fairhaul::Instance(), firstFairhaul);

    Run.Engine->Frame();
    EXPECT_FALSE(mediation.IsLive());
    EXPECT_EQ(World().FindObjectsOfType<FadeSystem>().size(), 1u);
}

TEST_F(GameManagerTest, InitializeGameWithoutSubscribersLoadsOnce) {
    auto& manager = GameManager::Instance();
    // Creating the manager loads nothing; the save record appears with InitializeGame(), which
    // also leaves a save file on disk.
    EXPECT_EQ(SaveData::Instance, nullptr);
    manager.InitializeGame();
    ASSERT_NE(SaveData::Instance, nullptr);
    EXPECT_TRUE(engine::FileSystem::Exists(Run.SavePath()));

    SaveData* loaded = SaveData::Instance.get();
    loaded->Coins = 77; // not saved: a second call must not read the file again
    manager.InitializeGame();
    // The same address and the unsaved 77 together show that the record was neither replaced nor
    // refilled from the file.
    EXPECT_EQ(SaveData::Instance.get(), loaded);
    EXPECT_EQ(SaveData::Instance->Coins, 77);
}

TEST_F(GameManagerTest, HandshakeHandlerRunsOnceAfterTheLoad) {
    auto& manager = GameManager::Instance();
    int runs = 0;
    bool recordLoaded = false;
    // The id is declared first and captured by reference, because the handler needs it to
    // unsubscribe while Subscribe() only returns it after the handler has been made.
    engine::SubscriptionId id = 0;
    id = manager.OnGameInitialized.Subscribe([&] {
        manager.OnGameInitialized.Unsubscribe(id);
        recordLoaded = SaveData::Instance != nullptr;
        ++runs;
    });
    manager.InitializeGame();
    // The handler removed itself during the first call, so this one finds no subscriber and the
    // count stays at 1.
    manager.InitializeGame();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(recordLoaded);
}

TEST_F(GameManagerTest, TwoSubscribersBeforeOneCallBothRun) {
    auto& manager = GameManager::Instance();
    std::vector<std::string> order;
    engine::SubscriptionId a = 0, b = 0;
    // Each handler unsubscribes while the event is still being raised. The removal of the first
    // must not make the event skip the second, and the handlers run in the order they subscribed.
    a = manager.OnGameInitialized.Subscribe([&] {
        manager.OnGameInitialized.Unsubscribe(a);
        order.push_back("menu");
    });
    b = manager.OnGameInitialized.Subscribe([&] {
        manager.OnGameInitialized.Unsubscribe(b);
        order.push_back("sound");
    });
    manager.InitializeGame();
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "sound"}));
    EXPECT_FALSE(manager.OnGameInitialized.HasSubscribers());
    manager.InitializeGame();
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(GameManagerTest, RunValuesStartFreshInEveryRun) {
    auto& manager = GameManager::Instance();
    EXPECT_EQ(manager.CurrentPlayer, 0);
    EXPECT_EQ(manager.Score, 0);
    EXPECT_TRUE(manager.FirstLaunch);
    EXPECT_EQ(manager.PlayCount, 0);
    EXPECT_EQ(manager.NextSceneToLoad, Scenes::SplashScreen);
    // Changes a value that belongs to this run alone, so the check at the end can tell a new
    // manager from the old one.
    manager.PlayCount = 4;
    manager.InitializeGame();
    GameManager::DestroyInstance();
    // The record must go along with the manager; InitializeGame() keeps a record that is already
    // loaded, so the new run would otherwise continue with the old one.
    SaveData::Instance.reset();
    GameManager::Instance().InitializeGame();
    EXPECT_EQ(GameManager::Instance().PlayCount, 0);
}

TEST_F(GameManagerTest, ForwardsToTheLevelController) {
    auto& manager = GameManager::Instance();
    auto& level = engine::GameObject::Create("GamePlay")->AddComponent<FakeLevelController>();
    // The lookup has to come after the controller was added, since GC refers to what is found at
    // this moment.
    manager.InitializeGC();
    ASSERT_EQ(manager.GC.Get(), &level);

    manager.UpdateScore(5);
    manager.UpdateScore(5);
    EXPECT_EQ(manager.Score, 10);
    // The manager raises the score before it tells the controller: two steps of 5 arrive as "5"
    // and "10", not "0" and "5".
    EXPECT_EQ(level.ScoreTexts, (std::vector<std::string>{"5", "10"}));
    manager.GameWin();
    manager.GameLoose();
    manager.UpdateRewards(250);
    EXPECT_EQ(level.Wins, 1);
    EXPECT_EQ(level.Losses, 1);
    EXPECT_EQ(level.Reward, 250);
}

TEST_F(GameManagerTest, WithoutALevelControllerForwardingIsLoggedNotCrashed) {
    auto& manager = GameManager::Instance();
    auto* level = engine::GameObject::Create("GamePlay");
    level->AddComponent<FakeLevelController>();
    // The controller must be inactive before InitializeGC() runs its search.
    level->SetActive(false);
    manager.InitializeGC(); // inactive controllers do not count
    EXPECT_FALSE(manager.GC.IsLive());

    // The score still goes up without a controller; only the forwarding is dropped.
    manager.UpdateScore(3);
    manager.GameWin();
    EXPECT_EQ(manager.Score, 3);
    // One line comes from UpdateScore and one from GameWin.
    EXPECT_EQ(Log.Count("called with no level controller"), 2);
}

TEST_F(GameManagerTest, StartCounterEventAndSoundControllerProbe) {
    auto& manager = GameManager::Instance();
    int counted = 0;
    manager.StartCounterComplete(); // no subscriber: nothing
    // Subscribing after the first call shows that the event is not replayed to late subscribers:
    // only the second call counts.
    manager.OnStartCounterCompleted.Subscribe([&] { ++counted; });
    manager.StartCounterComplete();
    EXPECT_EQ(counted, 1);

    EXPECT_FALSE(manager.IsSFXControllerAvailable());
    auto* sound = engine::GameObject::Create("SFXController");
    sound->AddComponent<FakeSoundController>();
    EXPECT_TRUE(manager.IsSFXControllerAvailable());
    // Destroy takes effect for the probe at once, without waiting for a frame to pass.
    engine::GameObject::Destroy(sound);
    EXPECT_FALSE(manager.IsSFXControllerAvailable());
}

} // namespace

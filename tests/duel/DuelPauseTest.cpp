// Pause puts the duel on hold: no slap request of any kind gets through the pause dialog,
// and the camera and the aim marker stand still behind it (the pause time scale is small,
// not zero).
#include "DuelFixture.h"
#include "support/KeyPresses.h"

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/duel/DuelCamera.h"

namespace dueltest {
namespace {

LMC_GamePlay& Level() { return *engine::World::Current().FindObjectOfType<LMC_GamePlay>(); }

TEST_F(DuelScene, WhilePausedNoSlapRequestReachesTheDuel) {
    struct Request {
        const char* Name;
        std::function<void()> Send;
    };
    const Request requests[] = {
        {"the space key", [this] { testsupport::PressKeyNextFrame(Eng(), "space"); }},
        {"the slap control", [this] { Player().SlapBtn->GetComponent<engine::Button>()->OnClick.Raise(); }},
        {"a script's send", [this] { Player().Punch(); }},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.Name);
        LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
        ASSERT_TRUE(WaitForTurn());
        Player().AimIndecator->SetWorldPosition(ZoneCentre("Perfect"));
        const float health = Ai().Health;
        Level().PauseGame();
        request.Send();
        Eng().Frame();
        Eng().Advance(1.0);
        Level().ResumeGame();
        Eng().Advance(4.0);
        EXPECT_FALSE(Player().IsSlapPending());
        EXPECT_EQ(Player().SlapsDealt(), 0);
        EXPECT_FLOAT_EQ(Ai().Health, health);
        EXPECT_TRUE(Player().SlapBtn->ActiveInHierarchy()) << "the turn is still the player's";
    }
}

TEST_F(DuelScene, WhilePausedTheCameraAndTheMarkerHoldStill) {
    LoadDuel([](SaveData& s) { s.AiHealth = 500.f; });
    ASSERT_TRUE(WaitForTurn());
    auto& camera = World().FindObjectOfType<DuelCamera>()->Owner();

    // The marker drifts on the player's turn.
    Level().PauseGame();
    const auto marker = Player().AimIndecator->WorldPosition();
    Eng().Advance(20.0);
    EXPECT_EQ(Player().AimIndecator->WorldPosition(), marker);
    Level().ResumeGame();

    // The camera swings over to watch a slap.
    SlapZone("Bad");
    Eng().Advance(0.3);
    Level().PauseGame();
    Eng().Frame();
    const auto shot = camera.WorldPosition();
    const float size = camera.GetComponent<engine::Camera>()->OrthographicSize;
    Eng().Advance(20.0);
    EXPECT_EQ(camera.WorldPosition(), shot);
    EXPECT_EQ(camera.GetComponent<engine::Camera>()->OrthographicSize, size);

    Level().ResumeGame();
    Eng().Advance(1.0);
    EXPECT_NE(camera.WorldPosition(), shot) << "the shot goes on after the pause";
}

} // namespace
} // namespace dueltest

#pragma once
// The real gameplay scene with the duel arena, built headless on a temporary data directory
// and stepped frame by frame, with helpers to aim the marker at a face zone.
#include "support/GamePlaySceneTest.h"

#include "engine/anim/Animator.h"
#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/content/MainMenuPanel.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/duel/AiController.h"
#include "game/duel/AimMovement.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"
#include "platform/native/RecordingNativeServices.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace dueltest {

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;

class DuelScene : public testsupport::GamePlaySceneTest {
protected:
    DuelScene() { engine::AddSimulationSystems(*Run.Engine); }

    void LoadDuel(const std::function<void(SaveData&)>& prepare = {}) {
        GameManager::Instance().InitializeGame();
        PrepareSave(prepare);
        OpenGamePlay();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(World().FindObjectOfType<PlayerControllers>(), nullptr);
        ASSERT_NE(World().FindObjectOfType<AiController>(), nullptr);
    }
    static engine::World& World() { return engine::World::Current(); }
    PlayerControllers& Player() { return *World().FindObjectOfType<PlayerControllers>(); }
    AiController& Ai() { return *World().FindObjectOfType<AiController>(); }
    AimMovement& Aim() { return *Player().AimIndecator->GetComponent<AimMovement>(); }

    // Runs frames until `done` holds or `seconds` of game time pass; false on time-out.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        const double end = engine::Time::Now() + seconds;
        while (!done()) {
            if (engine::Time::Now() > end) return false;
            Eng().Frame();
        }
        return true;
    }
    // A world point of the opponent's face where the aim ray names `zone` first.
    engine::Vec2 ZoneCentre(const std::string& zone) {
        for (auto* c : Ai().Owner().GetComponentsInChildren<engine::Collider>()) {
            if (c->Owner().Name != zone || c->Owner().Tag != "Power") continue;
            const auto centre = c->Owner().WorldPosition() + c->Def.Offset;
            for (float r = 0.f; r <= 0.5f; r += 0.05f)
                for (int a = 0; a < 16; ++a) {
                    const auto p = centre + engine::Vec2{r, 0.f}.Rotated(a * 22.5f);
                    auto hits = engine::Physics::RaycastAll(p);
                    if (!hits.empty() && hits.front().HitCollider->Owner().Name == zone) return p;
                }
        }
        ADD_FAILURE() << "no point of zone " << zone;
        return {};
    }
    // Puts the marker on a zone (or anywhere) and taps the slap control.
    void SlapAt(engine::Vec2 where) {
        Player().AimIndecator->SetWorldPosition(where);
        Player().Punch();
    }
    void SlapZone(const std::string& zone) { SlapAt(ZoneCentre(zone)); }
    // Waits for the player's turn (slap control shown again).
    bool WaitForTurn() {
        return StepUntil(
            [&] {
                return !Player().IsSlapPending() && Player().SlapBtn->ActiveInHierarchy() &&
                       Player().AimIndecator->ActiveInHierarchy();
            },
            15.0);
    }
};

} // namespace dueltest

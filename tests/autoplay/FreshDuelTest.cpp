// A process that plays many duels builds the gameplay scene again for each one from art,
// clips and controllers it keeps: the scene built after a duel must be the scene a fresh
// start builds, down to every object's place, every component's switch and every animator's
// clock, with nothing of the last duel's state carried over.
#include "support/GamePlaySceneTest.h"

#include "engine/anim/Animator.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Random.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/core/GameManager.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

void Describe(const engine::GameObject& object, const std::string& path, std::ostringstream& out) {
    const auto& t = object.Local;
    out << path << (object.ActiveSelf() ? " on" : " off") << " at " << Num(t.LocalPosition.X) << ','
        << Num(t.LocalPosition.Y) << " turned " << Num(t.LocalRotation) << " scaled " << Num(t.LocalScale.X) << ','
        << Num(t.LocalScale.Y) << '\n';
    for (const auto& c : object.Components()) {
        out << "  " << c->TypeName() << (c->Enabled() ? "" : " (disabled)");
        if (auto* a = dynamic_cast<const engine::Animator*>(c.get())) {
            out << " state '" << a->CurrentStateName() << "' at " << Num(a->NormalizedTime());
            if (a->Controller)
                for (const auto& p : a->Controller->Parameters) {
                    out << ' ' << p.Name << '=';
                    switch (p.Type) {
                    case engine::AnimatorParameterType::Float: out << Num(a->GetFloat(p.Name)); break;
                    case engine::AnimatorParameterType::Int: out << a->GetInteger(p.Name); break;
                    default: out << a->GetBool(p.Name); break;
                    }
                }
        } else if (auto* s = dynamic_cast<const engine::Slider*>(c.get())) {
            out << " value " << Num(s->Value());
        } else if (auto* text = dynamic_cast<const engine::Text*>(c.get())) {
            out << " '" << text->GetText() << "'";
        } else if (auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(c.get())) {
            out << ' ' << sprite->Sprite << (sprite->FlipX ? " flipped" : "") << " size " << Num(sprite->Size.X) << ','
                << Num(sprite->Size.Y) << " pivot " << Num(sprite->Pivot.X) << ',' << Num(sprite->Pivot.Y) << " order "
                << sprite->SortingOrder << (sprite->Enabled() ? "" : " hidden");
        } else if (auto* collider = dynamic_cast<const engine::Collider*>(c.get())) {
            const auto& d = collider->Def;
            out << " size " << Num(d.Size.X) << ',' << Num(d.Size.Y) << " offset " << Num(d.Offset.X) << ','
                << Num(d.Offset.Y) << " depth " << Num(d.Depth);
        }
        out << '\n';
    }
    for (const auto& child : object.Children()) Describe(*child, path + "/" + child->Name, out);
}

// Every object of the active scene, with what a duel changes as it is played.
std::string SceneState() {
    std::ostringstream out;
    for (const auto& root : engine::World::Current().ActiveScene().Roots()) Describe(*root, root->Name, out);
    return out.str();
}

// The lines where two scene states differ (the first few), "" when they are the same.
std::string Differences(const std::string& now, const std::string& before) {
    std::istringstream a(now), b(before);
    std::string la, lb, out;
    int shown = 0, line = 0;
    while (shown < 12) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        ++line;
        if (moreA && moreB && la == lb) continue;
        out += "line " + std::to_string(line) + ": now '" + (moreA ? la : "<end>") + "', before '" + (moreB ? lb : "<end>") + "'\n";
        ++shown;
    }
    return out;
}

// The controllers of the scene's animators, to tell a shared one from a rebuilt one.
std::set<const engine::AnimatorController*> Controllers() {
    std::set<const engine::AnimatorController*> out;
    for (auto* a : engine::World::Current().FindObjectsOfType<engine::Animator>(true)) out.insert(a->Controller.get());
    return out;
}

class FreshDuel : public testsupport::GamePlaySceneTest {
protected:
    FreshDuel() { engine::AddSimulationSystems(*Run.Engine); }
};

TEST_F(FreshDuel, TheSceneBuiltAfterADuelIsTheSceneAFreshStartBuilds) {
    Halcyra::Loomcraft::GameManager::Instance().InitializeGame();
    // The game's draws (the stage, the aim) start from the same seed for both builds.
    engine::Random::Seed(7);
    OpenGamePlay();
    const std::string built = SceneState();
    for (int i = 0; i < 3; ++i) Eng().Frame();
    const std::string started = SceneState();
    const auto controllers = Controllers();
    ASSERT_FALSE(controllers.empty());

    // Half a duel: the bot slaps, the opponent answers, health bars fall, clips play.
    auto* holder = engine::GameObject::Create("Bot");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto& bot = holder->AddComponent<slapduel::AutoplayBot>();
    bot.Skill = slapduel::BotSkill::Perfect;
    int slaps = 0;
    bot.OnSlap = [&](const slapduel::SlapReport&) { ++slaps; };
    bool over = false;
    bot.OnDuelEnd = [&](const slapduel::DuelReport&) { over = true; };
    for (int frame = 0; frame < 60 * 60 && slaps < 2 && !over; ++frame) Eng().Frame();
    ASSERT_GE(slaps, 2) << "the duel got under way";
    ASSERT_FALSE(over);
    ASSERT_NE(Differences(SceneState(), started), "") << "the duel changed the scene";
    holder->SetActive(false);

    engine::Random::Seed(7);
    OpenGamePlay();
    EXPECT_EQ(Differences(SceneState(), built), "") << "the scene as built";
    for (int i = 0; i < 3; ++i) Eng().Frame();
    EXPECT_EQ(Differences(SceneState(), started), "") << "the scene after its first frames";
    EXPECT_EQ(Controllers(), controllers) << "the animators share the controllers built for the first duel";
}

} // namespace

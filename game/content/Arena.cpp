/*
 * Builds the whole duel scene in code under one "Arena" object and returns the parts that others
 * need. The order follows the data: stage sections come first, then the loaded art gives the cheek
 * positions, the fighters built from it give head and face positions, and these place the aim
 * marker, the camera and the effects. References between the controllers are filled in once both
 * fighters exist, and the dressing that watches them comes last. The small helpers at the top each
 * create a child object, or add a component to one, and hand it back for further setup. Positions
 * are local to the parent, so a part's parent decides whether it moves with the stage.
 */
#include "game/content/Arena.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/content/ArenaCharacter.h"
#include "game/content/ArenaClips.h"
#include "game/content/ArenaTuning.h"
#include "game/content/DrawLayers.h"
#include "game/duel/AiController.h"
#include "game/duel/AimMovement.h"
#include "game/duel/DuelCamera.h"
#include "game/duel/DuelEffects.h"
#include "game/duel/HealthBarDrain.h"
#include "game/duel/PlayerControllers.h"
#include "game/duel/SlapRatingPopup.h"
#include "game/duel/StageBackdrop.h"
#include "game/content/GameWidgets.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace slapduel {
namespace T = ArenaTuning;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// Returns the component rather than its object, so a caller can go on setting it up, as the crowd
// does with FlipX. The pivot defaults to the centre of the picture.
engine::SpriteRenderer& Sprite(GameObject& parent, const char* name, const char* sprite, Vec2 position, Vec2 size,
                               int order, Vec2 pivot = {0.5f, 0.5f}) {
    auto* o = GameObject::Create(name, &parent);
    o->Local.LocalPosition = position;
    auto& s = o->AddComponent<engine::SpriteRenderer>();
    s.Sprite = sprite;
    s.Size = size;
    s.Pivot = pivot;
    s.SortingOrder = order;
    return s;
}

engine::ShapeRenderer& Shape(GameObject& parent, const char* name, engine::ShapeKind kind, Vec2 position, Vec2 size,
                             Color fill, int order) {
    auto* o = GameObject::Create(name, &parent);
    o->Local.LocalPosition = position;
    auto& s = o->AddComponent<engine::ShapeRenderer>();
    s.Shape = kind;
    s.Size = size;
    s.Fill = fill;
    s.SortingOrder = order;
    return s;
}

// One stage section: the backdrop, its crowd at the back of the floor and the duel table.
// The backdrop's pictures (the landscape one, and the portrait one when the art has it) go to
// `backdrop` for the camera to keep covering the view with.
GameObject* BuildStageSection(GameObject& stage, const char* name, float x, int look, GameObject*& crowd,
                              StageBackdrop::Backdrop& backdrop) {
    auto* section = GameObject::Create(name, &stage);
    // Only the section is shifted by `x`; everything below is placed relative to it, so both
    // sections use the same layout numbers and line up with the fighters in the same way.
    section->Local.LocalPosition = {x, 0.f};
    const std::string art = "Art/Stages/stage_" + std::to_string(look);
    // The landscape picture is taken as 16:9, so the width follows from the height: a height of 9
    // gives a width of 16.
    const float w = T::BackdropHeight * 16.f / 9.f;
    const float top = T::GroundY + T::BackdropTop;
    // Centred where the landscape picture's centre is: the portrait one shares it.
    auto& picture = Sprite(*section, "Backdrop", (art + "_background").c_str(), {0.f, top - T::BackdropHeight / 2.f},
                           {w, T::BackdropHeight}, DrawLayer::Backdrop);
    // The record keeps a pointer to the renderer together with the picture names and sizes, so
    // that the picture can be exchanged later. Portrait stays unset when no portrait variant is
    // found.
    backdrop.Renderer = &picture;
    backdrop.Landscape = {art + "_background", {w, T::BackdropHeight}};
    if (const std::string portrait = widgets::PortraitVariant(art + "_background"); !portrait.empty())
        backdrop.Portrait = StageBackdrop::Picture{portrait, T::PortraitBackdropSize};
    // The crowd stands at the back, two rows of the strip side by side, small with distance.
    crowd = GameObject::Create(look == 0 ? "Crowd Saloon" : "Crowd Beach", section);
    // The strip's height keeps the 1920 by 420 proportions of its picture: a strip 10 units wide
    // is about 2.19 high. The two strips are centred half a width left and right of the middle, so
    // they meet at x = 0.
    const Vec2 stripSize{w * T::CrowdScale, w * T::CrowdScale * 420.f / 1920.f};
    // The second strip is mirrored, so the people cut at the seam join up with their mirror image.
    for (int i = 0; i < 2; ++i)
        Sprite(*crowd, "People", (art + "_crowd").c_str(),
               {(i == 0 ? -0.5f : 0.5f) * stripSize.X, T::GroundY + T::CrowdBottom}, stripSize, DrawLayer::Crowd, {0.5f, 1.f})
            .FlipX = i == 1;
    Sprite(*section, "Table", (art + "_table").c_str(), {0.f, T::GroundY - 0.12f},
           {T::TableWidth, T::TableWidth * 330.f / 1000.f}, DrawLayer::Table, {0.5f, 1.f});
    // The shadows belong to the section and move with the stage, while the fighters hang under the
    // arena root and stay put. Each section therefore needs its own pair at the fighters' x
    // positions.
    for (float fx : {T::PlayerX, T::OpponentX})
        Shape(*section, "Shadow", engine::ShapeKind::Ellipse, {fx, T::GroundY + 0.02f}, {1.9f, 0.3f},
              Color::Rgba(0, 0, 0, 70), DrawLayer::Shadow);
    return section;
}

engine::ParticleSystem& Effect(GameObject& parent, const char* name, Vec2 position, engine::ParticleDef def) {
    auto* o = GameObject::Create(name, &parent);
    o->Local.LocalPosition = position;
    return o->AddComponent<engine::ParticleSystem>(std::move(def));
}

// The hit effects by hit strength 0, 1, 2: sparks that grow with the slap.
std::vector<engine::Handle<engine::ParticleSystem>> HitEffects(GameObject& parent, Vec2 at, float away) {
    std::vector<engine::Handle<engine::ParticleSystem>> list;
    const Color colours[] = {Color::Hex(0xfff3b0), Color::Hex(0xffb347), Color::Hex(0xff5e3a)};
    const char* names[] = {"HitEffect0", "HitEffect1", "HitEffect2"};
    // The position in the list is the hit strength, so the order must not change. From strength 0
    // to 2 the burst goes 10, 22, 34, the top speed 3.5, 5.5, 7.5 and the start size 0.2, 0.3,
    // 0.4.
    for (int s = 0; s < 3; ++s) {
        engine::ParticleDef def;
        def.Sprite = s == 2 ? "Art/Effects/slap_star" : "Art/Effects/spark";
        def.StartColor = colours[s];
        def.EndColor = colours[s].WithAlpha(0.f);
        def.Duration = 0.2f;
        def.Burst = 10 + s * 12;
        def.LifetimeMin = 0.25f;
        def.LifetimeMax = 0.5f + s * 0.15f;
        def.SpeedMin = 1.5f + s;
        def.SpeedMax = 3.5f + s * 2.f;
        // Only the sign of `away` counts: positive sends the sparks towards 0 degrees, zero or
        // negative towards 180, the opposite side.
        def.Direction = away > 0 ? 0.f : 180.f;
        def.Spread = 140.f;
        def.StartSize = 0.2f + s * 0.1f;
        def.EndSize = 0.02f;
        def.Gravity = 3.f;
        def.SortingOrder = DrawLayer::HitEffect;
        list.emplace_back(&Effect(parent, names[s], at, def));
    }
    return list;
}

// Stars circling over a slapped head.
GameObject* HeadStars(GameObject& parent, Vec2 at) {
    engine::ParticleDef def;
    def.Sprite = "Art/Effects/dizzy_star";
    def.StartColor = Color::Hex(0xffe14d);
    def.EndColor = Color::Hex(0xffffff, 0);
    def.Duration = 0.4f;
    def.Burst = 8;
    def.RatePerSecond = 10.f;
    def.LifetimeMin = 0.4f;
    def.LifetimeMax = 0.7f;
    def.SpeedMin = 0.6f;
    def.SpeedMax = 1.4f;
    def.Direction = 90.f;
    def.Spread = 120.f;
    def.StartSize = 0.3f;
    def.EndSize = 0.12f;
    def.SpinMax = 180.f;
    def.SortingOrder = DrawLayer::HeadStars;
    // Hands back the object and not the particle system, because the controllers' headParticles
    // take the object.
    return Effect(parent, "HeadParticles", at, def).gameObject();
}

// Each call adds a further source, so an owner can carry several, as each fighter does for its
// slap and its shout. Keep the returned reference; a lookup by component type would not say which
// sound it found.
engine::AudioSource& Sound(GameObject& owner, const char* clip) {
    auto& source = owner.AddComponent<engine::AudioSource>();
    source.Clip = clip;
    source.Group = engine::AudioGroup::SFX;
    return source;
}

// Paper confetti in four colours, shot up over a winner and fluttering down.
std::vector<engine::Handle<engine::ParticleSystem>> ConfettiCannon(GameObject& parent, Vec2 at) {
    std::vector<engine::Handle<engine::ParticleSystem>> list;
    for (int i = 0; i < 4; ++i) {
        engine::ParticleDef def;
        def.Sprite = "Art/Effects/confetti_" + std::to_string(i);
        def.StartColor = Color::Hex(0xffffff);
        def.EndColor = Color::Hex(0xffffff, 0);
        def.Duration = 1.6f;
        def.Burst = 18;
        def.RatePerSecond = 14.f;
        def.LifetimeMin = 1.6f;
        def.LifetimeMax = 2.6f;
        def.SpeedMin = 3.f;
        def.SpeedMax = 7.f;
        // Fans the four colours evenly around straight up: 69, 83, 97 and 111 degrees for i = 0 to
        // 3.
        def.Direction = 90.f + (i - 1.5f) * 14.f;
        def.Spread = 110.f;
        def.StartSize = 0.2f;
        def.EndSize = 0.14f;
        def.Gravity = 3.2f;
        def.SpinMax = 420.f;
        def.SortingOrder = DrawLayer::Confetti;
        auto* o = GameObject::Create("Confetti" + std::to_string(i), &parent);
        o->Local.LocalPosition = at;
        list.emplace_back(&o->AddComponent<engine::ParticleSystem>(std::move(def)));
    }
    return list;
}

} // namespace

// The steps depend on each other, so take care when moving one: a head, cheek or face position
// used before its fighter's art is loaded or built would still be the fallback value. Every member
// of `ui` is tested before use, so a screen without some of the controls still gets an arena.
Arena BuildArena(GameObject& levelRoot, const ArenaUI& ui) {
    Arena arena;
    auto* root = GameObject::Create("Arena", &levelRoot);
    arena.Root = root;

    // Stage: two sections side by side; the stage object moves one into view.
    auto* stage = GameObject::Create("Stage", root);
    arena.EnvObj = stage;
    GameObject* crowdA = nullptr;
    GameObject* crowdB = nullptr;
    StageBackdrop::Backdrop saloon, beach;
    // Each call fills in its crowd pointer and its backdrop record through the reference
    // parameters. The records are copied into StageBackdrop further down, so both sections must be
    // built before the camera.
    BuildStageSection(*stage, "Saloon", 0.f, 0, crowdA, saloon);
    BuildStageSection(*stage, "Beach", T::StageSpacing, 1, crowdB, beach);
    arena.Crowds = {crowdA, crowdB};
    arena.EnvPos.assign(std::begin(T::StagePositions), std::end(T::StagePositions));
    // Both sections stay active; only the second one's crowd is switched off at the start.
    crowdB->SetActive(false);

    // The floor the rag dolls land on (it stays put when the stage moves).
    auto* ground = GameObject::Create("Ground", root);
    // The box is 1 unit high and its centre lies 0.5 below GroundY, so its top edge is exactly at
    // GroundY, where the fighters' feet are.
    ground->Local.LocalPosition = {0.f, T::GroundY - 0.5f};
    ground->AddComponent<engine::Collider>(engine::ColliderDef{.Shape = engine::ColliderShape::Box, .Size = {60.f, 1.f},
                                                               .Friction = 0.9f, .Restitution = 0.f, .Depth = 10.f});

    // Art.
    auto load = [](const std::vector<std::string>& names) {
        // A character that fails to load is logged and left out, so the list can be shorter than
        // the names and later entries move up. An index into it is not an index into the name
        // list.
        std::vector<std::shared_ptr<const CharacterArt>> arts;
        for (const auto& name : names) {
            std::string error;
            if (auto art = SharedCharacterArt(name, error)) arts.push_back(std::move(art));
            else engine::Log::Error("Arena: " + error);
        }
        return arts;
    };
    const auto players = load(CharacterNames("players"));
    const auto opponents = load(CharacterNames("opponents"));
    // With both lists empty the message names only the player. The code below has fallback
    // positions for an empty list, so it does not read front() of one.
    if (players.empty() || opponents.empty())
        engine::SceneManager::Get().FailBuild(std::string("no ") + (players.empty() ? "player" : "opponent") +
                                              " fighter could be loaded from Art/Characters/index.json");
    const Vec2 playerFeet{T::PlayerX, T::GroundY}, opponentFeet{T::OpponentX, T::GroundY};
    // Both cheeks are worked out from the art before any character is built, because each side's
    // characters are given the other side's cheek. The first art of a side stands for all its
    // looks. Without art, a point 4.5 units above the feet is used.
    const Vec2 opponentCheek = opponents.empty() ? opponentFeet + Vec2{-0.2f, 4.5f}
                                                 : CheekPosition(*opponents.front(), opponentFeet, -1.f);
    const Vec2 playerCheek = players.empty() ? playerFeet + Vec2{0.2f, 4.5f} : CheekPosition(*players.front(), playerFeet, 1.f);

    // The player's fighter and its characters.
    auto* playerObj = GameObject::Create("Player", root);
    playerObj->Local.LocalPosition = playerFeet;
    auto& player = playerObj->AddComponent<PlayerControllers>();
    arena.Player = &player;
    Vec2 playerHead = playerFeet + Vec2{0.1f, 4.4f};
    // Every character is built now and only the first is left active. The head position and
    // playerAnim are taken from that first one, so code that shows another character must also see
    // to playerAnim.
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto build = BuildCharacter(*playerObj, *players[i], FighterSide::Player, opponentCheek);
        arena.Players.push_back(build.Root);
        if (i == 0) {
            playerHead = build.HeadCenter;
            player.playerAnim = build.Root->GetComponent<engine::Animator>();
        }
        build.Root->SetActive(i == 0);
    }

    // The opponent and its looks.
    auto* opponentObj = GameObject::Create("Opponent", root);
    opponentObj->Local.LocalPosition = opponentFeet;
    auto& ai = opponentObj->AddComponent<AiController>();
    arena.AiController = &ai;
    // Starts as a practically unlimited box that each look then narrows.
    Vec2 aimMin{-1e9f, -1e9f}, aimMax{1e9f, 1e9f};
    Vec2 opponentHead = opponentFeet + Vec2{-0.1f, 4.4f};
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        auto build = BuildCharacter(*opponentObj, *opponents[i], FighterSide::Opponent, playerCheek);
        arena.AiSkins.push_back(build.Root);
        if (i == 0) opponentHead = build.HeadCenter;
        // The marker drifts where every look has a face.
        const Vec2 r = build.FaceZone.Radii * T::AimAreaShare;
        // Keeps the overlap of all looks' face areas: largest minimum, smallest maximum. With a
        // half width of 0.5, centres at 3.0 and 3.2 give 2.5 to 3.5 and 2.7 to 3.7, which leaves
        // 2.7 to 3.5. The looks' areas must overlap for the limits to stay in order.
        aimMin = {std::max(aimMin.X, build.FaceZone.Center.X - r.X), std::max(aimMin.Y, build.FaceZone.Center.Y - r.Y)};
        aimMax = {std::min(aimMax.X, build.FaceZone.Center.X + r.X), std::min(aimMax.Y, build.FaceZone.Center.Y + r.Y)};
        build.Root->SetActive(i == 0);
    }
    // With no look to narrow it, the box would still be the huge starting one, so a square of 1
    // unit around the fallback head replaces it.
    if (opponents.empty()) {
        aimMin = opponentHead - Vec2{0.5f, 0.5f};
        aimMax = opponentHead + Vec2{0.5f, 0.5f};
    }

    // The aim marker: a target ring over the opponent's face.
    auto* marker = GameObject::Create("AimIndecator", root);
    // Starts in the middle of the allowed box. The marker hangs under the arena root and uses the
    // face zones unchanged, so these must be in arena coordinates, not relative to the opponent's
    // object.
    marker->Local.LocalPosition = (aimMin + aimMax) * 0.5f;
    {
        auto& ring = marker->AddComponent<engine::SpriteRenderer>();
        ring.Sprite = "Art/Effects/aim_marker";
        ring.Size = {T::AimMarkerSize, T::AimMarkerSize};
        ring.SortingOrder = DrawLayer::AimMarker;
    }
    auto& aim = marker->AddComponent<AimMovement>();
    aim.LerpSmoothness = T::LerpSmoothness;
    aim.miniX = aimMin.X;
    aim.maxX = aimMax.X;
    aim.miniY = aimMin.Y;
    aim.maxY = aimMax.Y;
    arena.AimIndecator = marker;

    // The duel camera.
    auto* camObj = GameObject::Create("DuelCamera", root);
    auto& camera = camObj->AddComponent<engine::Camera>();
    camera.Background = Color::Hex(0x15102a);
    camObj->Local.LocalPosition = opponentHead;
    // The scale carries the framing here, half height in X and half width in Y, and is not the
    // size of anything drawn.
    camObj->Local.LocalScale = {T::AimHalfHeight, T::AimHalfWidth};
    auto& camAnim = camObj->AddComponent<engine::Animator>();
    // The controller gets two points: the opponent's head, where the camera also starts, and the
    // watching position on the centre line.
    camAnim.Controller = MakeCameraController({opponentHead, {0.f, T::WatchCenterY}});
    auto& duelCamera = camObj->AddComponent<DuelCamera>();
    duelCamera.Fighters = {engine::Handle<GameObject>(playerObj), engine::Handle<GameObject>(opponentObj)};
    // The order matches the stage sections, saloon first and beach second.
    camObj->AddComponent<StageBackdrop>().Backdrops = {saloon, beach}; // after the framing
    arena.Camera = &camera;

    // Effects.
    auto* effects = GameObject::Create("Effects", root);
    player.headParticles = HeadStars(*effects, playerHead + Vec2{0.f, 1.1f});
    {
        engine::ParticleDef slap;
        slap.Sprite = "Art/Effects/spark";
        slap.StartColor = Color::Hex(0xffffff);
        slap.EndColor = Color::Hex(0xffd0d0, 0);
        slap.Duration = 0.15f;
        slap.Burst = 14;
        slap.LifetimeMin = 0.2f;
        slap.LifetimeMax = 0.4f;
        slap.SpeedMin = 2.f;
        slap.SpeedMax = 4.f;
        slap.Direction = 180.f;
        slap.Spread = 90.f;
        slap.StartSize = 0.22f;
        slap.EndSize = 0.04f;
        slap.SortingOrder = DrawLayer::SlapSpark;
        // Placed at the player's own cheek, like the hit effects that follow; the opponent's hit
        // effects sit at the opponent's cheek.
        player.slapParticles = Effect(*effects, "SlapParticles", playerCheek, slap).gameObject();
    }
    player.particles = HitEffects(*effects, playerCheek, -1.f);
    ai.headParticles = HeadStars(*effects, opponentHead + Vec2{0.f, 1.1f});
    ai.particles = HitEffects(*effects, opponentCheek, 1.f);

    // Wiring, as the scene's references.
    player.camAnim = &camAnim;
    // The two controllers point at each other, so this can only be done once both exist.
    player.ai = &ai;
    player.AimIndecator = marker;
    player.AudioSource = &Sound(*playerObj, "Audio/SlapSound");
    player.MissSound = &Sound(*playerObj, "Audio/ShoutSound");
    ai.player = &player;
    ai.AudioSource = &Sound(*opponentObj, "Audio/SlapSound");
    ai.MissSound = &Sound(*opponentObj, "Audio/ShoutSound");
    if (ui.HealtSlider) player.HealtSlider = ui.HealtSlider;
    if (ui.AiHealtSlider) ai.HealtSlider = ui.AiHealtSlider;
    if (ui.SlapBtn) {
        // The slap control shows when the player's first turn begins.
        ui.SlapBtn->SetActive(false);
        player.SlapBtn = ui.SlapBtn;
        if (auto* button = ui.SlapBtn->GetComponent<engine::Button>()) {
            // The button may outlive the fighter, so the callback holds a handle and not the raw
            // pointer; a click after the fighter is gone finds null and does nothing.
            engine::Handle<PlayerControllers> fighter(&player);
            button->OnClick.Subscribe([fighter] {
                if (auto* p = fighter.Get()) p->Punch();
            });
        } else {
            engine::Log::Warning("Arena: the slap control has no Button; only the space key slaps");
        }
    }
    if (ui.punchBtn) player.punchBtn = ui.punchBtn;

    // The dressing: rating word, confetti, the crowd's cheer, draining health bars.
    auto* rating = GameObject::Create("SlapRating", effects);
    // Placed from the opponent's feet but parented to the effects object, so switching the
    // opponent's looks does not touch it.
    rating->Local.LocalPosition = opponentFeet + T::RatingOffset;
    {
        auto& word = rating->AddComponent<engine::SpriteRenderer>();
        word.Sprite = "Art/Effects/slap_text_perfect";
        word.SortingOrder = DrawLayer::RatingWord;
        word.SetEnabled(false); // until a slap lands
    }
    auto& popup = rating->AddComponent<SlapRatingPopup>();
    popup.Width = T::RatingWidth;
    auto& dressing = root->AddComponent<DuelEffects>();
    dressing.Player = &player;
    dressing.Opponent = &ai;
    dressing.RatingPopup = &popup;
    dressing.Camera = &duelCamera;
    // Looked up from the marker because the reference to its renderer ended with the block that
    // set it up.
    dressing.AimRing = marker->GetComponent<engine::SpriteRenderer>();
    // There is one cannon, above the player; the opponent gets none.
    dressing.Confetti = ConfettiCannon(*effects, playerFeet + Vec2{0.f, T::ConfettiHeight});
    dressing.CrowdCheer = &Sound(*effects, "Audio/CrowdCheer");
    for (auto* crowd : arena.Crowds) dressing.Crowds.emplace_back(crowd);
    dressing.PerfectShake = T::PerfectShake;
    dressing.PerfectShakeTime = T::PerfectShakeTime;
    // The drain is added to the object that owns each slider, and a missing bar is skipped.
    for (auto* bar : {ui.HealtSlider, ui.AiHealtSlider})
        if (bar) bar->Owner().AddComponent<HealthBarDrain>();
    return arena;
}

} // namespace slapduel

// The main camera and the UI's root canvases are asked for every frame from lists kept
// between frames: each answer must still be the one a fresh walk over the world gives, as
// components come and go, are switched off, their objects deactivated or moved under another
// canvas, and when a new engine brings a new world.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

// What the lookups gave before they kept lists.
Camera* WalkedMainCamera() {
    for (auto* c : World::Current().FindObjectsOfType<Camera>())
        if (c->Enabled()) return c;
    return nullptr;
}

std::vector<Canvas*> WalkedRootCanvases() {
    std::vector<Canvas*> roots;
    for (auto* c : World::Current().FindObjectsOfType<Canvas>()) {
        if (!c->Enabled()) continue;
        bool nested = false;
        for (const GameObject* up = c->Owner().Parent(); up && !nested; up = up->Parent())
            nested = up->GetComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->SortOrder < b->SortOrder; });
    return roots;
}

void ExpectSameAnswers(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Camera::Main(), WalkedMainCamera());
    EXPECT_EQ(UILayout::RootCanvases(), WalkedRootCanvases());
}

TEST(KeptLookups, AnswerAsAFreshWalkDoesThroughEveryChange) {
    for (int engineRun = 0; engineRun < 2; ++engineRun) {
        SCOPED_TRACE(engineRun);
        Engine eng{EngineConfig{}};
        ExpectSameAnswers("empty world");
        auto* first = GameObject::Create("First");
        auto& firstCamera = first->AddComponent<Camera>();
        auto* second = GameObject::Create("Second");
        second->AddComponent<Camera>();
        ExpectSameAnswers("two cameras");
        ASSERT_EQ(Camera::Main(), &firstCamera);
        firstCamera.SetEnabled(false);
        ExpectSameAnswers("the first switched off");
        firstCamera.SetEnabled(true);
        first->SetActive(false);
        ExpectSameAnswers("the first's object deactivated");
        first->SetActive(true);
        GameObject::Destroy(first);
        ExpectSameAnswers("the first destroyed, not yet freed");
        eng.Frame();
        ExpectSameAnswers("the first freed");

        auto* menu = GameObject::Create("Menu");
        menu->AddComponent<Canvas>().SortOrder = 2;
        auto* hud = GameObject::Create("Hud");
        hud->AddComponent<Canvas>().SortOrder = 1;
        auto* popup = GameObject::Create("Popup", menu);
        popup->AddComponent<Canvas>().SortOrder = 0;
        auto* tied = GameObject::Create("Tied");
        tied->AddComponent<Canvas>().SortOrder = 1; // ties keep creation order
        ExpectSameAnswers("canvases, one nested");
        EXPECT_EQ(UILayout::RootCanvases().size(), 3u);
        popup->SetParent(nullptr);
        ExpectSameAnswers("the nested one moved out");
        popup->SetParent(hud);
        ExpectSameAnswers("moved under another");
        hud->SetActive(false);
        ExpectSameAnswers("a canvas's object deactivated");
        menu->GetComponent<Canvas>()->SetEnabled(false);
        ExpectSameAnswers("a canvas switched off");
        GameObject::DestroyImmediate(tied);
        ExpectSameAnswers("a canvas destroyed at once");
        GameObject::Create("Late")->AddComponent<Canvas>();
        ExpectSameAnswers("a canvas added");
    }
}

} // namespace

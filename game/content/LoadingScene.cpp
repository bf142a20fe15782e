/*
 * Builds the loading screen and registers the reading work that is done while it shows.
 * Registration only hands the scene manager one step per art folder, keyed by scene name; the
 * files are read when a step runs. The scene itself is a canvas with logo, bar and icon, plus a
 * separate object whose controller receives the bar, its fill and the icon and drives them from
 * then on.
 */
#include "game/content/LoadingScene.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/Image.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"
#include "game/scenes/LMC_LoadingScreen.h"

#include <filesystem>

namespace slapduel {
namespace {
using namespace widgets;
using engine::RectLayout;
namespace ui = engine::ui;
using engine::GameObject;

// Reads every file of one art folder, so the first frames of the scene find them cached.
void ReadFolder(const std::string& folder) {
    std::error_code ec;
    const auto dir = std::filesystem::path(engine::Application::DataPath()) / "Art" / folder;
    // With the error code passed in, a missing folder shows up as false instead of an exception,
    // so it costs a warning and loading goes on.
    if (!std::filesystem::is_directory(dir, ec)) {
        engine::Log::Warning("Loading: no art folder " + dir.string());
        return;
    }
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        // Only the size is kept here; a file that can't be read adds nothing to the total and
        // doesn't stop the rest.
        if (auto data = engine::FileSystem::ReadAll(entry.path().string())) bytes += data->size();
    }
    engine::Log::Info("Loading: prepared Art/" + folder + " (" + std::to_string(bytes / 1024) + " KiB)");
}
} // namespace

void RegisterScenePreparation(engine::SceneManager& scenes, const char* sceneName) {
    // A folder missing from this list is not read ahead, so a new character's folder has to be
    // added here. Each step owns a copy of its folder name, as it runs after this loop has ended.
    for (const char* folder : {"Characters/Brawler", "Characters/Granny", "Characters/Cowboy", "Characters/Ninja",
                               "Characters/Bruno", "Characters/Viking", "Characters/Chef", "Characters/Luchador",
                               "Characters/Punk", "Characters/Sumo", "Characters/Robot", "Stages", "Effects", "UI"})
        scenes.AddPreparation(sceneName, [f = std::string(folder)] { ReadFolder(f); });
}

void BuildLoadingScene(engine::Scene&) {
    GameObject* canvas = ui::CanvasRoot("LoadingCanvas", DrawLayer::SceneCanvas);
    Backdrop(canvas).RaycastTarget = false;
    auto* logo = ui::Element("Logo", canvas, RectLayout::At({0.5f, 0.5f}, {0.f, -80.f}, {600.f, 240.f}),
                      RectLayout::At({0.5f, 0.5f}, {0.f, -160.f}, {640.f, 256.f}));
    ui::AddImage(*logo, "Art/UI/logo").RaycastTarget = false;

    auto* bar = ui::Element("LoadingBar", canvas, RectLayout::At({0.5f, 1.f}, {0.f, -150.f}, {600.f, 72.f}),
                     RectLayout::At({0.5f, 1.f}, {0.f, -260.f}, {600.f, 72.f}));
    ui::AddImage(*bar, "Art/UI/bar_frame", 20.f).RaycastTarget = false;
    auto* fillObject = ui::Element("Fill", bar, RectLayout::Stretch(8.f));
    auto& fill = ui::AddImage(*fillObject, "Art/UI/bar_fill_yellow", 18.f);
    fill.Fill = engine::FillMethod::Horizontal;
    // The bar starts empty and grows sideways as the controller raises the fill amount.
    fill.FillAmount = 0.f;
    fill.RaycastTarget = false;
    Label(bar, "Caption", RectLayout::At({0.5f, 0.f}, {0.f, -34.f}, {400.f, 44.f}), "Loading...", 32.f);

    auto* icon = ui::Element("LoadingIcon", canvas, RectLayout::At({0.5f, 1.f}, {0.f, -150.f}, {110.f, 110.f}));
    ui::AddImage(*icon, "Art/UI/icon_hand").RaycastTarget = false;

    GameObject* loading = GameObject::Create("Loading");
    // The object stays inactive until the controller has its delay, bar, fill and icon, so its
    // enable step can't run with those fields unset. Activation must remain the last step.
    loading->SetActive(false);
    auto& controller = loading->AddComponent<Halcyra::Loomcraft::LMC_LoadingScreen>();
    controller.DelayTime = LoadingDelayTime;
    controller.LoadingBar = bar;
    controller.LoadingBarFill = &fill;
    controller.LoadingIcon = icon;
    loading->SetActive(true);
}

} // namespace slapduel

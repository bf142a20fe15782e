#include "engine/scene/Resources.h"

#include "engine/app/Application.h"
#include "engine/storage/FileSystem.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, Resources::Template, std::less<>>& Templates() {
    static std::map<std::string, Resources::Template, std::less<>> t;
    return t;
}
} // namespace

std::string Resources::FullPath(std::string_view path, std::string_view extension) {
    return FileSystem::Join(Application::DataPath(), std::string(path) + std::string(extension));
}

TextAsset Resources::LoadText(std::string_view path, std::string_view extension) {
    TextAsset asset;
    const std::string full = FullPath(path, extension);
    if (!FileSystem::Exists(full)) return asset;
    auto text = FileSystem::ReadAll(full);
    if (!text) {
        asset.Status = AssetStatus::Unreadable;
        asset.Error = text.Error();
        return asset;
    }
    asset.Status = AssetStatus::Loaded;
    asset.Text = std::move(*text);
    return asset;
}

void Resources::RegisterTemplate(std::string path, Template build) { Templates()[std::move(path)] = std::move(build); }

bool Resources::HasTemplate(std::string_view path) { return Templates().find(path) != Templates().end(); }

GameObject* Resources::Instantiate(std::string_view path, GameObject* parent) {
    auto it = Templates().find(path);
    if (it == Templates().end()) return nullptr;
    return it->second(parent);
}

} // namespace engine

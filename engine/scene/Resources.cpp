/*
 * Turns resource paths into files under the application's data path and reads them whole, and
 * keeps a process-wide table of builder functions that Instantiate looks up by path. The two
 * halves share nothing: a template's path is only a map key.
 */
#include "engine/scene/Resources.h"

#include "engine/app/Application.h"
#include "engine/storage/FileSystem.h"

#include <map>

namespace engine {
namespace {
// Created on first use, so a template can be registered even during static initialisation.
std::map<std::string, Resources::Template, std::less<>>& Templates() {
    static std::map<std::string, Resources::Template, std::less<>> t;
    return t;
}
} // namespace

std::string Resources::FullPath(std::string_view path, std::string_view extension) {
    return FileSystem::Join(Application::DataPath(), std::string(path) + std::string(extension));
}

Result<std::string, ReadFailure> Resources::LoadText(std::string_view path, std::string_view extension) {
    const std::string full = FullPath(path, extension);
    if (!FileSystem::Exists(full)) return Fail(ReadFailure::Missing, "no file " + full);
    auto text = FileSystem::ReadAll(full);
    if (!text) return Fail(ReadFailure::Unreadable, text.Error());
    return std::move(*text);
}

// Registering a path again replaces its earlier template.
void Resources::RegisterTemplate(std::string path, Template build) { Templates()[std::move(path)] = std::move(build); }

bool Resources::HasTemplate(std::string_view path) { return Templates().find(path) != Templates().end(); }

GameObject* Resources::Instantiate(std::string_view path, GameObject* parent) {
    auto it = Templates().find(path);
    if (it == Templates().end()) return nullptr;
    return it->second(parent);
}

} // namespace engine

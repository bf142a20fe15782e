#pragma once
// Resources by resource path ("Halcyra/Loomcraft/LMCSettings"): JSON data assets read
// from the resources folder (path + ".json"), and object templates registered by code
// that build an object when instantiated.
#include "engine/core/Result.h"
#include "engine/storage/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;

class Resources {
public:
    using Template = std::function<GameObject*(GameObject* parent)>;

    // The text of the file at resources/<path><extension>; Missing when there is none,
    // Unreadable (with the reason) when it cannot be read.
    static Result<std::string, ReadFailure> LoadText(std::string_view path, std::string_view extension = ".json");
    static std::string FullPath(std::string_view path, std::string_view extension = "");

    static void RegisterTemplate(std::string path, Template build);
    static bool HasTemplate(std::string_view path);
    // Builds the template under `parent` (or as a root); null when there is no such template.
    static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
};

} // namespace engine

#pragma once
// The base address of the studio's products server, which the project fetch, the region
// lookup and the desktop kits put their paths after ("https://host" + "/lmc/fetchproject.php").
// It comes from --server on the command line, else from the shipped setting "BaseAddress"
// of "Halcyra/Loomcraft/ServerSettings"; with neither the game runs offline and says so
// once in the log. A trailing "/" is dropped, so paths join without a double slash.
#include <string>

namespace slapduel {

class StudioServer {
public:
    static constexpr const char* SettingsPath = "Halcyra/Loomcraft/ServerSettings";

    // "" when `url` may be the base address (a web address the engine will request: http or
    // https, https unless on this machine), else why not.
    static std::string Check(const std::string& url);
    static std::string Normalise(std::string url);

    // Settles the address for this launch from the command line's value ("" when not given)
    // or the shipped setting, and logs it (once per launch). Needs the resources folder.
    static void Configure(const std::string& fromCommandLine);
    static const std::string& BaseAddress(); // "" when offline
    static bool Online() { return !BaseAddress().empty(); }
};

} // namespace slapduel

#pragma once
// What a game tells the engine and platform layers about itself at start-up. The engine
// holds no game's name, folder or texts of its own: everything that names the game comes
// from here, so the same engine runs another game unchanged.
#include <string>

namespace engine {

struct AppDescription {
    std::string Identifier;     // bundle identifier, e.g. "com.example.game"
    std::string ProductName;    // shown to the player (reminder titles, share text)
    std::string Version;        // "1.0.0"
    std::string ProgramName;    // the command's name in the usage and in error lines
    std::string DataFolderName; // the data directory's folder under $XDG_DATA_HOME or ~/.local/share
    std::string HelpText;       // the first line of --help
    std::string WindowTitle;
    std::string ResourcesDir;   // the shipped resources folder when --resources is not given

    // The rating dialog the desktop review prompt shows.
    struct RatingTexts {
        std::string Title;   // "Enjoying <game>?"
        std::string Message; // the line above the stars
        std::string Rate;    // the button that rates
        std::string Later;   // the button that puts it off
    } Rating;
};

} // namespace engine

/*
 * Builds the one constant record that the command-line parser, the window title and
 * engine::Application::Describe all read.
 */
#include "game/app/GameDescription.h"

namespace slapduel {

const engine::AppDescription& GameDescription() {
    // Built on the first call and kept until the program exits, so callers may hold on to the
    // returned reference.
    static const engine::AppDescription description{
        .Identifier = "com.emberlynx.slapduel",
        .ProductName = "Slap Duel",
        .Version = SLAPDUEL_VERSION,
        .ProgramName = "slapduel",
        .DataFolderName = "slapduel",
        .HelpText = "Slap Duel: take turns slapping a computer opponent. Tap when the marker is on the cheek!",
        .WindowTitle = "Slap Duel",
        .ResourcesDir = SLAPDUEL_RESOURCES_DIR,
        .Rating = {.Title = "Enjoying Slap Duel?",
                   .Message = "Tap a star to rate us. Your review helps a lot!",
                   .Rate = "Rate",
                   .Later = "Not Now"},
    };
    return description;
}

} // namespace slapduel

#pragma once
// Our own back ends that only some runs need (video decoding on FFmpeg, web requests on
// libcurl) are shared modules of their own, installed beside the program. The engine opens a
// module the first time its back end is asked for, so a run that never plays a video or
// talks to a server never loads those libraries and everything they pull in; a start that
// loads them all costs several times an empty SDL program.
//
// A module exports one C entry point. It is opened once, with its symbols kept to itself,
// and stays loaded until the process ends (the objects it made may outlive anyone's handle).
#include "engine/core/Result.h"

#include <string>

namespace engine {

// The folder the modules are looked for in: the running program's own folder.
std::string ModuleFolder();

// The entry point `symbol` of the module `file` (a file name in ModuleFolder(), or a path),
// opened on the first call for that file; fails with the reason when the module is missing,
// does not load, or lacks the entry point. Safe from any thread.
Result<void*> ModuleEntry(const std::string& file, const char* symbol);

} // namespace engine

// Interface of the fuzz targets' common start: the headless client's screen, history and game
// records, in a temporary directory of the target's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

// The end of the (empty) event script goes unnoticed: the target keeps running.
inline void KeepScript() {}

// Headless video and sound, the current directory temp/name-PID (made when missing; of this run
// alone, so that runs of other checkouts at the same time never meet its files, and kept with
// any crash input written there), the screen, the history and the game records set up.
inline void StartHeadless(const char *name) {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("XQ_EVENTS");
    const std::string own = std::string(name) + "-" + std::to_string(plat::ProcessId());
    const std::string dir = (std::filesystem::temp_directory_path() / own).string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    plat::script_end = KeepScript;
    InitGraph();
    AllocateHistory();
    AllocateGames();
}

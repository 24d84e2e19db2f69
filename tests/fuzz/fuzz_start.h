// Interface of the fuzz targets' common start: the headless client's screen, history and game
// records, in a temporary directory of the target's own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

// The end of the (empty) event script goes unnoticed: the target keeps running.
inline void KeepScript() {}

// Headless video and sound, the current directory temp/name-PID (made when missing: runs of the
// same target at once never share their files), the screen, the history and the game records
// set up.
inline void StartHeadless(const char *name) {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("XQ_EVENTS");
    const std::string dir = (std::filesystem::temp_directory_path() /
                             (std::string(name) + "-" + std::to_string(getpid())))
                                .string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    static std::string made;
    made = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    plat::script_end = KeepScript;
    InitGraph();
    AllocateHistory();
    AllocateGames();
}

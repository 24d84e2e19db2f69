// Fuzzes the reading of game text files: any bytes as a file read into a free game record,
// then written back as the transfer file, with the position checked playable by the rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace {
void KeepScript() {}
void NoErrorLine(const char *) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("XQ_EVENTS");
    std::string dir = (std::filesystem::temp_directory_path() / "xq-fuzz-game-text").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    plat::script_end = KeepScript;
    InitGraph();
    AllocateHistory();
    AllocateGames();
    AllocateBookTables();
    // Messages go to the error line, which is not drawn (its beep would slow every run).
    no_echo_string = 1;
    show_error_hook = NoErrorLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *fp = std::fopen("game.txt", "wb");
    if (!fp) return 0;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    for (GAME *gp : game)
        if (gp && gp->use) FreeGame(gp);
    GAME *gp = AllocGame();
    if (gp && LoadSystemGame(gp, "game.txt")) {
        // Any move asked about: the rules must find both kings.
        MOVE m{0, 0, 0, 255};
        for (int s = 0; s < 90; s++)
            if (gp->state[s]) {
                m.f_pos = (uint8_t)s;
                m.f_pce = gp->state[s];
                break;
            }
        Legal(gp, m);
        SaveSystemGame(gp, kSaveTransfer);
        FreeGame(gp);
    }
    return 0;
}

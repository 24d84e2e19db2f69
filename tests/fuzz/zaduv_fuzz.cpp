// Fuzzes the opening book's file: any bytes as Z-Aduv.dat are checked at the opening, then
// browsed (the view opened at the root and each move of its listing clicked), listed, and a
// game merged into them; nothing may stop the program, read outside the file or hang.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "fuzz_start.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

int AnyLineWins(void *, const GbLineEnd &, int *score) {
    *score = 30;
    return 1;
}

// Square of a square text such as "H2".
int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartHeadless("xq-fuzz-zaduv");
    InitialListing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (const auto &e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("Z-Aduv", 0) == 0) fs::remove(e.path());
    if (FILE *fp = std::fopen("Z-Aduv.dat", "wb")) {
        if (size) std::fwrite(data, size, 1, fp);
        std::fclose(fp);
    }
    OpenGBook();
    // Every record reachable from the root is reached once.
    static int32_t pending[1 << 16];
    GBITEM gi;
    int n = 0;
    int32_t reached = 0;
    pending[n++] = GBRead(0, &gi);
    while (n > 0) {
        const int32_t at = pending[--n];
        if (at == 0) continue;
        if (++reached > GBRecords()) std::abort();
        const int32_t son = GBRead(at, &gi);
        if (n + 2 <= (int)(sizeof pending / sizeof pending[0])) {
            pending[n++] = gi.sibling;
            pending[n++] = son;
        }
    }
    LoadGB(nullptr, 0);
    if (GAME *gp = gb_game) {
        ListGame(gp, 1);
        for (int i = 1; i < gp->total_entry && i < 40; i++)
            if (gb_game == gp && IsMove(gp->entry[i])) GBToHere(gp, i);
        if (gb_game) ListGame(gb_game, 0);
    }
    // A game merged: two lines from the start.
    if (GAME *gp = CreateEditGame(0)) {
        const char *moves[] = {"H2-E2", "H9-G7", "H0-G2"};
        for (const char *m : moves) {
            const int f = Sq(m), t = Sq(m + 3);
            ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
        }
        BackwardMove(gp, -1);
        const int f = Sq("B0"), t = Sq("C2");
        ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
        GBMergeGame(gp, AnyLineWins, nullptr);
        gp->change = 0;
        FreeGame(gp);
    }
    ReLoadGB();
    if (gb_game) {
        gb_game->change = 0;
        FreeGame(gb_game);
    }
    std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    return 0;
}

// Fuzzes the reading of game text files: any bytes as a file read into a free game record,
// then written back as the transfer file, with the position checked playable by the rules.
// The quick reading of plain games must take only texts the interpreter reads as the same one
// line of moves, remark and header (else the run stops).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "fuzz_start.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/plain_game.h"
#include "gamelibrary/score_remarks.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace {
void NoErrorLine(const char *) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartHeadless("xq-fuzz-game-text");
    AllocateBookTables();
    // Messages go to the error line, which is not drawn (its beep would slow every run).
    no_echo_string = 1;
    show_error_hook = NoErrorLine;
    return 0;
}

namespace {

// The plain reading against the interpreter's game (after its mirroring, as it was loaded).
void CheckPlain(const PlainGame &pg, const GAME *gp) {
    const int n = (int)pg.moves.size();
    if (gp->total_entry != n + 2 || gp->middle_end) std::abort();
    for (int i = 0; i < n; i++) {
        const MOVE &a = pg.moves[(size_t)i], &b = gp->entry[i + 1].move;
        if (a.f_pos != b.f_pos || a.t_pos != b.t_pos) std::abort();
    }
    int score = 0;
    const char *text = n ? GetStdNoteScore(gp, n, &score) : nullptr;
    if ((pg.last_remark >= 0) != (text != nullptr)) std::abort();
    if (text && text != rem_score[pg.last_remark].rem + 2) std::abort();
    if (std::strcmp(pg.subject, gp->subject) != 0) std::abort();
    if (std::strcmp(pg.result, gp->result) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PlainGame pg;
    const bool plain = ReadPlainGame(reinterpret_cast<const char *>(data), size, &pg);
    FILE *fp = std::fopen("game.txt", "wb");
    if (!fp) return 0;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    for (GAME *gp : game)
        if (gp && gp->use) FreeGame(gp);
    GAME *gp = AllocGame();
    const bool loaded = gp && LoadSystemGame(gp, "game.txt");
    if (plain && !loaded) std::abort();
    if (loaded) {
        if (plain) CheckPlain(pg, gp);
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

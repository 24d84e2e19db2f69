// Returns the open games and the output history to a fresh start between tests, and builds
// test games move by move.
#include "common/game_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/game_record.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

// Brings the client's global state to a known point for each test and plays moves straight into a
// game record. StartClientOnce allocates the history and the games that ResetGamesAndHistory
// clears, and the reset skips whichever is still null. A remark is freed before its record is
// zeroed, which would lose the pointer.
void ResetGamesAndHistory() {
    for (GAME *gp : game) {
        if (!gp) continue;
        std::free(gp->remark);
        std::memset(gp, 0, sizeof(GAME));
    }
    total_game = 0;
    lg = rg = new_gp = gb_game = note_gp = nullptr;
    show_game = 1;
    game_date[0] = 0;
    GetScreenFlag();
    if (output_history)
        for (int i = 0; i <= kHistoryLines; i++) output_history[i] = SCREEN{{0}, 7, 0};
    offset_oh = 0;
    no_echo_string = 0;
    std::strcpy(my_name, "tester");
    network_f = nullptr;
}

void StartClientOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    plat::script_end = [] {}; // no event script: the polls find no input
    InitGraph();
    AllocateHistory();
    AllocateGames();
}

void ClearScreenAndPointer() {
    setfillstyle(1, 0);
    bar(0, 0, MaxX, MaxY);
    SetFullRange();
    SetXY(100, 200);
    pressed = 0;
    asc_button = nullptr;
    input_key = 0;
}

void AppendMove(GAME *gp, const char *text) {
    // Squares count from A9 in rows of nine: in "H2-E2", H2 is 9 * 7 + 7 = 70 and E2 is 9 * 7 + 4
    // = 67.
    const int f = 9 * ('9' - text[1]) + (text[0] - 'A');
    const int t = 9 * ('9' - text[4]) + (text[3] - 'A');
    // Taken before the board changes, so the move still records the piece standing on the target
    // square.
    const MOVE m{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t};
    ASSERT_NE(m.f_pce, 0) << text;
    ASSERT_EQ(InsertMove(gp, MakeMoveEntry(m), gp->entry_now + 1, gp->state), 1);
    gp->state[t] = gp->state[f];
    gp->state[f] = 0;
    gp->entry_now++;
    gp->hand_no++;
    gp->total_no = gp->hand_no;
}

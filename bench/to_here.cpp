// Replaying a game to its last move: a game of 300 half-moves with 50 variations along its main
// line, replayed from the start (ToHere) hidden, and shown on the right half (headless
// drawing of the board).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_record.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

void User(GAME *gp, const char *text) {
    const int f = Sq(text), t = Sq(text + 3);
    ForwardMove(gp, MOVE{gp->state[f], (uint8_t)f, gp->state[t], (uint8_t)t}, 0);
}

// The entry of the h-th move of the main line (the first group at every split).
int MainLine(const GAME *gp, int h) {
    int j = 0;
    for (int n = 0; n < h && j < gp->total_entry - 1;)
        if (IsMove(gp->entry[++j])) n++;
    return j;
}

void Build(GAME *gp) {
    std::memset(gp, 0, sizeof *gp);
    std::strcpy(gp->result, "Unknown");
    InsertBeginEnd(gp, 0, 1);
    std::memcpy(gp->state, init_state, kSquares);
    std::memcpy(gp->xqnt_state, init_state, kSquares);
    gp->type = 3;
    gp->use = 1;
    gp->game = -1;
    gp->branch_now = gp->total_branch = 1;
    const char *cycle[] = {"B0-C2", "B9-C7", "C2-B0", "C7-B9"};
    for (int i = 0; i < 300; i++) User(gp, cycle[i % 4]);
    for (int k = 0; k < 50; k++) {
        ToHere(gp, MainLine(gp, 6 * k + 3)); // black to move there
        User(gp, "A9-A8");
        User(gp, "A0-A1");
    }
}

double MeanMicros(GAME *gp, int target, int rounds) {
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; i++) ToHere(gp, target);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / rounds;
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    plat::script_end = [] {};
    InitGraph();
    AllocateHistory();
    InitialBoardButtons();
    static GAME g;
    Build(&g);
    int last = 1;
    while (last < g.total_entry - 1 && !IsEnd(g.entry[last])) last++;
    last--; // the end of the line through every first group
    ToHere(&g, last);
    std::printf("to_here: game of %d half-moves, %d entries, %d deep at its last move\n", g.hand_no,
                g.total_entry, g.branch_depth);
    if (g.hand_no != 300 || g.branch_depth != 50) {
        std::printf("to_here: the game was not built as intended\n");
        return 1;
    }
    std::printf("to_here: replay to the last move, hidden: %.1f us (goal under 5000 us)\n",
                MeanMicros(&g, last, 2000));
    g.use = 2;
    std::printf("to_here: replay to the last move, shown: %.1f us (goal under 5000 us)\n",
                MeanMicros(&g, last, 500));
    return 0;
}

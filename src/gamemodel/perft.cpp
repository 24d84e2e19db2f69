// The move-path count over the rules' own generator and open-king filter.
#include "gamemodel/perft.h"

#include "gamemodel/legal.h"
#include "gamemodel/position.h"

// Counts move sequences by playing them out on the shared sta and posit: LegalMoves fills a list,
// Make and Unmake bracket each deeper count, and Count sums the results. PerftDivide has to set up
// both before the first LegalMoves call.
int LegalMoves(NODE *list, int s) {
    xqnt_deep = 0;
    node_gp = list;
    XQNTGenerateMove(s);
    if (checkmate) return 0;
    return XQNTFilterMove(list, xqnt_total_move, s);
}

namespace {

inline void Make(const MOVE &mv) {
    sta[mv.f_pos] = 0;
    sta[mv.t_pos] = mv.f_pce;
    posit[mv.f_pce] = mv.t_pos;
    // A t_pce of 0 means nothing was captured, so posit[0] is left alone.
    if (mv.t_pce) posit[mv.t_pce] = kNoSquare;
}

inline void Unmake(const MOVE &mv) {
    sta[mv.f_pos] = mv.f_pce;
    sta[mv.t_pos] = mv.t_pce;
    posit[mv.f_pce] = mv.f_pos;
    if (mv.t_pce) posit[mv.t_pce] = mv.t_pos;
}

// Needs depth 1 or more, since only depth 1 ends the recursion; there the list length is the
// answer and no move is made.
uint64_t Count(int s, int depth) {
    NODE list[kMaxNode];
    int n = LegalMoves(list, s);
    if (depth == 1) return (uint64_t)n;
    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        Make(list[i].mv);
        total += Count(1 - s, depth - 1);
        Unmake(list[i].mv);
    }
    return total;
}

} // namespace

uint64_t PerftDivide(GAME *gp, int depth, void (*each)(const MOVE &mv, uint64_t count, void *ctx),
                     void *ctx) {
    if (depth <= 0) return 1;
    // This is the game's own board, not a copy, so every Make below has to be undone.
    sta = gp->state;
    FillPosit();
    int s = SideToMove(gp);
    NODE list[kMaxNode];
    int n = LegalMoves(list, s);
    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        uint64_t c = 1;
        if (depth > 1) {
            Make(list[i].mv);
            c = Count(1 - s, depth - 1);
            Unmake(list[i].mv);
        }
        if (each) each(list[i].mv, c, ctx);
        total += c;
    }
    return total;
}

uint64_t Perft(GAME *gp, int depth) {
    return PerftDivide(gp, depth, nullptr, nullptr);
}

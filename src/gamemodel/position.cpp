// A game's side to move and start position.
#include "gamemodel/position.h"

#include <cstring>

#include "gamemodel/board_tables.h"
#include "gamemodel/game_record.h"

// Derives the turn from black_first and hand_no, and fills a record's boards from one local array,
// so both start identical in a new game.
int SideToMove(const GAME *gp) {
    return SideToMove(gp->black_first, gp->hand_no);
}

void StartPosition(GAME *gp, int new_game) {
    uint8_t board[kSquares];
    if (gp->middle_end == 0) {
        std::memcpy(board, init_state, kSquares);
    } else {
        std::memset(board, 0, kSquares);
        // Numbers start at 1 because 0 marks an empty square; of two pieces on one square the
        // higher number stays.
        for (int k = 1; k <= kPieces; k++)
            if (gp->piece_pos[k] < kOffBoard) board[gp->piece_pos[k]] = (uint8_t)k;
    }
    std::memcpy(gp->state, board, kSquares);
    if (new_game) std::memcpy(gp->xqnt_state, board, kSquares);
}

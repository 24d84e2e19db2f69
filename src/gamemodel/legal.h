// Interface of the rules: move generation, the check that a move leaves no king open, Legal.
#pragma once

#include <cstdint>

#include "gamemodel/game_record.h"

// One generated candidate move; only mv is filled.
struct NODE {
    MOVE mv;
    int16_t score;
    int16_t priority;
    int16_t gain;
};
static_assert(sizeof(NODE) == 10);

// Room of a candidate list: the most moves one side can have (rooks and cannons 17 each,
// horses 8, pawns 3, elephants 4, the two advisors 5, the king 5).
constexpr int kMaxNode = 117;
constexpr uint8_t kNoSquare = 91; // posit value of a piece not on the board

extern thread_local NODE *node_gp;       // where the next candidate is stored
extern thread_local int xqnt_total_move; // candidates stored by the last generation
extern thread_local int xqnt_deep; // 0 stores the generated moves, 1 only looks for king captures
extern thread_local int checkmate; // 1 when the last generation had a move taking a king
extern thread_local uint8_t posit[33]; // square of each piece in sta, 91 when off the board
extern thread_local uint8_t *sta;      // the position searched (90 squares)

// 1 when move (f_pos to t_pos; t_pos 255: any move of the piece on f_pos) is legal in gp's
// shown position for the side to move. Shows "Checkmated" when the mover could take the king;
// stops with "bug" when a king is missing (the other one only once there are moves to test).
int Legal(GAME *gp, MOVE move);
// Generates the moves of side s (0 black, 1 red) in sta/posit, storing them at node_gp unless
// xqnt_deep is 1, and sets checkmate when one takes a king. Stops with "bug" without own king.
void XQNTGenerateMove(int s);
// Fills posit from sta.
void FillPosit();
// 1 when the king of side s on square k could be taken by the other side in sta.
int XQNTKingAttacked(int k, int s);
// 1 when the move from f to t of the side to move (red 1 or 0) is one the rules allow in board
// (90 squares; changed only for a moment): one of the moves generated, after which the mover's
// king cannot be taken; none when the other king can be taken already. Nothing is shown, and
// only the calling thread's generator state is used.
bool MoveAllowedOn(uint8_t *board, int red, int f, int t);
// The square of side s's king (1 red, 0 black) on board when the other side could take it,
// else -1 (also without that king). The generator state is left as it was.
int KingInCheck(const uint8_t *board, int s);
// Removes from list the n candidates of side s that leave its own king open in sta/posit,
// keeping the others in order; returns how many remain.
int XQNTFilterMove(NODE *list, int n, int s);

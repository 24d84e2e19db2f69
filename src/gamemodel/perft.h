// Interface of the move-path count (perft): the number of legal move sequences of a depth.
#pragma once

#include <cstdint>

#include "gamemodel/game_record.h"
#include "gamemodel/legal.h"

// Legal move sequences of the given depth from gp's shown position, counted with the same
// generator and filter as Legal (depth 0 counts 1). The position is left as it was.
uint64_t Perft(GAME *gp, int depth);
// The same count split by the first move: each(move, count, ctx) is called per legal first
// move in generation order. Returns the total.
uint64_t PerftDivide(GAME *gp, int depth, void (*each)(const MOVE &mv, uint64_t count, void *ctx),
                     void *ctx);
// Legal moves of side s in sta/posit (FillPosit first) into list (kMaxNode entries); 0 when
// the mover could take the king.
int LegalMoves(NODE *list, int s);

// Interface of the benchmarks' games of random play: legal moves from the initial position.
#pragma once

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/perft.h"

// A game of at most half_moves random legal moves from the initial position (fewer when it
// ends); its first opening_plies moves each one of the first three legal ones, so that games
// share their openings.
inline std::vector<MOVE> RandomPlay(std::mt19937 &rng, int half_moves, int opening_plies) {
    uint8_t board[90];
    std::memcpy(board, init_state, sizeof board);
    std::vector<MOVE> moves;
    for (int h = 0; h < half_moves; h++) {
        sta = board;
        FillPosit();
        NODE list[kMaxNode];
        const int n = LegalMoves(list, h % 2 == 0 ? 1 : 0);
        if (n == 0) break;
        const unsigned choices = h < opening_plies ? (unsigned)std::min(3, n) : (unsigned)n;
        const MOVE m = list[rng() % choices].mv;
        board[m.t_pos] = board[m.f_pos];
        board[m.f_pos] = 0;
        moves.push_back(m);
    }
    return moves;
}

// Interface of positions as keys: a board and the side to move as one 64-bit number, the same
// however the position was reached (transpositions meet), and the key of its left-right mirror
// image; and a board that keeps both keys up to date move by move.
#pragma once

#include <cstdint>

#include "gamemodel/board_tables.h"

// The keys of a position: its own and its mirror image's (files A..I read as I..A).
struct PositionKeys {
    uint64_t key = 0, mirrored = 0;
    bool operator==(const PositionKeys &) const = default;
};

// The keys of a board (piece numbers per square, 0 empty) with side (kRed or kBlack) to move.
PositionKeys KeysOf(const uint8_t board[kSquares], int side);

// A board followed move by move with its keys.
struct KeyedBoard {
    uint8_t board[kSquares] = {};
    int side = kRed;
    PositionKeys keys;
    // Starts from board with side to move.
    void Start(const uint8_t start[kSquares], int to_move);
    // Plays from -> to (no legality check: the moves come from the library's own games).
    void Move(int from, int to);
    // True when this position is the one of keys or its mirror image.
    bool Meets(const PositionKeys &want) const {
        return keys.key == want.key || keys.key == want.mirrored;
    }
};

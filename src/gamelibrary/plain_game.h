// Interface of the quick reading of a plain game text (one line of moves from the initial
// position, remarks, no variations) for merging whole books into the opening tree.
#pragma once

#include <cstddef>
#include <vector>

#include "gamemodel/game_record.h"

// A plain game as the merge needs it.
struct PlainGame {
    std::vector<MOVE> moves; // from the initial position, pieces filled in, mirrored as the
                             // opening tree keeps its openings (from the right-hand files)
    int last_remark = -1;    // entry of rem_score: the standard remark of the last move, or -1
    char subject[51] = {};   // as SUBJECT gives it
    char result[61] = {};    // as RESULT gives it ("Unknown" without one)
};

// Reads text into *out when it is a plain game that the game text interpreter reads whole and
// every move of it is legal: "GAME", header lines of TIME, RED, BLACK, DATE, SUBJECT, PLACE
// and RESULT, "START", then moves in square text (H2-E2) and remarks ("# text", shorter than
// a remark line), at most 200 moves. False for anything else (variations, a set-up position,
// a handicap, an illegal move, no subject, a line the interpreter reads otherwise): such a
// game is read the long way. Safe on several threads at once.
bool ReadPlainGame(const char *text, size_t size, PlainGame *out);

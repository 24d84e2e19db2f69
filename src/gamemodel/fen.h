// Interface of the FEN text of a position (ranks from black's back rank, red in capitals).
#pragma once

#include "gamemodel/game_record.h"

constexpr int kFenMax = 128; // room for any written FEN text with its NUL

// Reads a FEN text into gp: piece_pos (pieces numbered in square order from begin_piece),
// middle_end, black_first, hand_no 0 and the position in state. Returns 0 and changes
// nothing when the text is no position: bad ranks, unknown letters, too many pieces of a
// kind, or a king missing or outside its palace.
int ReadFen(GAME *gp, const char *text);
// Writes gp's shown position with its side to move and move number as FEN text.
void WriteFen(const GAME *gp, char out[kFenMax]);

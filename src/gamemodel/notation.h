// Interface of move notation: square text and Chinese move text, and the 16-dot drawing of a move.
#pragma once

#include "gamemodel/game_record.h"

// Draws a standard remark text at (x, y) in color (ShowSTDNote; set by the library's remarks at
// start-up).
extern void (*show_std_note)(const char *rem, int x, int y, int color);

// Square text of a move ("H2-E2") into out (6 bytes).
void MoveSquareText(MOVE move, char *out);
// Chinese move text (three characters) into out (4 bytes); abc's high 4 bits: same-file mark.
void ConvertMoveFormat(MOVE move, char *out, int abc);
// Draws the piece glyph and the move text at (x, y); note: a standard remark text, or null.
void Font16Move(MOVE move, int x, int y, int colour, const char *note, int abc);

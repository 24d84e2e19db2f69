// Interface of what the opening book takes from the standard remarks and the game text: a line
// end's remark and score, the remark of a stored score, the remark manager, and the mirroring
// of openings. (Stand-ins until the game library provides them; see zaduv_notes.cpp.)
#pragma once

#include "gamemodel/game_record.h"

// Shown for a book record that no line has valued yet (its score is still -30000).
extern const char *const kNotValuedNote; // "Not valued"

// The standard remark among the remark lines of entry: its text after the marker "@*" (null
// when there is none) and *score its score.
const char *GbLineNote(const GAME *gp, int entry, int *score);
// The standard remark (with its marker) that a record of hand_no with score stands for.
const char *GbNoteOfScore(int hand_no, int score);
// Draws a standard remark (with its marker) at (x, y) in color.
void GbShowNote(const char *rem, int x, int y, int color);
// The Score-Remark manager on gp's current entry: 1 when a standard remark was set.
int GbAskNote(GAME *gp);
// Mirrors the first lines of a game that start on files A..D; 1 when something was mirrored.
int GbMirror(GAME *gp);

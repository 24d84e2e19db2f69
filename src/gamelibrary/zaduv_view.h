// Interface of the Z-Aduv view: the opening tree browsed as a game of type 5 on a board, its
// lines in the output window and their clicks.
#pragma once

#include "chinesetext/history.h"
#include "gamelibrary/zaduv_file.h"
#include "gamemodel/game_record.h"

// Shown for a book record that no line has valued yet (its score is still -30000).
extern const char *const kNotValuedNote; // "Not valued"
// The standard remark (with its marker) that a record of hand_no with score stands for.
const char *GbNoteOfScore(int hand_no, int score);

// Opens the view (gp null, new_branch 0: the "G-Load" button), or expands the view gp from its
// position; with new_branch the alternative of that number is taken instead of the one loaded.
void LoadGB(GAME *gp, int new_branch);
// Goes to entry here of the view (a move clicked in its listing), loading the alternative it
// lies in.
void GBToHere(GAME *gp, int here);
// Reopens Z-Aduv.dat and, when the view is open, builds it again from the start.
void ReLoadGB();

// Writes the Z-Aduv line of the view's begin marker j into the history (the listing's header
// of that variation): depth deep, branch number branch, indent blanks, on the right half of the
// window when to_right is 1.
void WriteZaduvLine(GAME *gp, int j, int indent, int branch, int deep, int to_right);
// The text of a Z-Aduv line in room columns: "1.2 Score: -30, enable", then the explorer's
// counts of its move, "(12430: 49/15/36%)", or " 12430:49/15/36%" where that does not fit;
// cut at room.
void ZaduvLineText(const GB_SCREEN &g, int room, char text[64]);
// The output window's drawing of a Z-Aduv line at (x, y), and a click on one: switches the
// book line on or off.
void ShowZaduvLine(int x, int y, const SCREEN *line);
void ClickZaduvLine(const SCREEN *line);

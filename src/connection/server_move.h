// Interface of the server's move text applied to a game, the handicap lines, and the small
// token helpers the game-line handlers share.
#pragma once

#include "gamemodel/game_record.h"

// Applies one move in the server's square text ("H2-E2") to gp, or "undo" to a live server
// game: a server move for the server's live games (type 0 or 1), a new move otherwise. A text that
// is no move, a move from an empty square or one that would take a king is refused with "This move
// may be wrong: %s" and a beep (beep 0: without it, for the second and later faults of one game
// text). 1 when the move was applied.
int XQNTMove(GAME *gp, const char *move, int beep = 1);
// A handicap line: "ODDS KNIGHT" or "ODDS TWO-KNIGHTS" takes red's horses off (the game then
// starts from a set-up position; redraw: the board is drawn). 0 when the line is none (it
// does not begin with 'O', or with a game, not with "ODDS"); 1 otherwise, and whenever no game
// is given and the line begins with 'O'. The line is ended right after the token read.
int OddsKnight(char *line, GAME *gp, int redraw);
// 1 when every character of text is a decimal digit (also for ""); 0 for none.
int isnumber(const char *text);
// The text after its leading blanks and tabs.
const char *SkipBlank(const char *text);
// Square number of a square text such as "H2" (letter 'A'..'I', either case, digit '0'..'9');
// -1 when it is none.
int SquareOfText(const char *text);

// Interface of the server's move text applied to a game, the handicap lines, and the small
// token helpers the game-line handlers share.
#pragma once

#include "gamemodel/game_record.h"
#include "shared/text_words.h"

// Applies one move in the server's square text ("H2-E2") to gp: a server move for the server's
// live games (type 0 or 1), a new move otherwise; "undo" takes one back (at the server's
// position in a live game, where a take-back at its start only counts; the shown move in any
// other game). A text that is no move, a move from an empty square or one that would take a
// king is refused with "This move may be wrong: %s" and a beep (beep 0: without it, for the
// second and later faults of one game text). A piece the user carries over the board stays
// drawn at the pointer. 1 when the move was applied.
int XQNTMove(GAME *gp, const char *move, int beep = 1);
// A handicap line: "ODDS KNIGHT" or "ODDS TWO-KNIGHTS" takes red's horses off a game that has
// no move yet (the game then starts from a set-up position; redraw: the board is drawn). 1 for
// a handicap line ("ODDS" and its name; the line is then ended right after the name), with or
// without a game, else 0.
int OddsKnight(char *line, GAME *gp, int redraw);
// 1 when every character of text is a decimal digit (also for ""); 0 for none.
int isnumber(const char *text);
// A move in the server's square text: the first letter upper case, the second either case,
// nothing after it but a blank or the end; 1 and its squares in *m (pieces 0), else 0.
int ReadServerMove(const char *text, MOVE *m);
// 1 when XQNTMove would apply the text to gp ("undo", or a move it does not refuse).
int MoveApplies(const GAME *gp, const char *text);
// Redraws gp's board (ShowGame), keeping a piece the user carries over it drawn at the pointer.
void ShowGameKeepingCarried(GAME *gp);

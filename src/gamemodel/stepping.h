// Interface of stepping through a game: moves applied and taken back, variations chosen, the scroll
// bar.
#pragma once

#include "gamemodel/game_record.h"

extern MOVE mv; // the move being applied or taken back

// Set by the game library at start-up: the standard remark of the move at entry where
// (GetStdNoteScore), and the opening book's view expanded from gp's position (LoadGB).
extern const char *(*std_note_score)(const GAME *gp, int where, int *score);
extern void (*load_gb)(GAME *gp, int new_branch);

// Applies one move at the cursor: mode -1 replays the next entry, 0 the user's new move,
// 1 a move from the server.
void ForwardMove(GAME *gp, MOVE move, int mode);
// Takes back the move at the cursor: mode 1 also the server's, -1 only the shown position.
void BackwardMove(GAME *gp, int mode);
// Moves to the next (+1) or previous (-1) sibling variation, 0 the marked one; its number or 0.
int Branch(GAME *gp, int step);
// The window choosing one of the variations ahead: 1 chosen, -1 opening book reloaded, 0 closed.
int ChooseBranch(GAME *gp);
// Action of the scroll bar and the arrows beside the board.
void ForwardBackward();
// Action of "Update".
void UpdateGame();

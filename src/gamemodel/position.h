// Interface of a game's positions: the side to move and the building of the start position.
#pragma once

struct GAME;

// Side to move in gp's shown position: 1 red, 0 black.
int SideToMove(const GAME *gp);
// Builds the start position (init_state, or piece_pos when middle_end) into state, and for a
// new game (new_game 1) into xqnt_state too. Pieces off the board touch nothing.
void StartPosition(GAME *gp, int new_game);

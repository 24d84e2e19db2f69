// Interface of moving pieces on the board, the position editor and the header dialog.
#pragma once

#include "gamemodel/game_record.h"

extern int user_pce;         // the piece picked up, 0 when none
extern int user_x0, user_y0; // centre of the floating piece as last drawn; -1 when no move
extern char user_click;   // 0 idle, 1 picked up and held, 2 released (two-click), 3 pressed again
extern int x_old, y_old;  // top-left corner of the cell the piece came from
extern GAME *usermove_gp; // the game being played on
extern char edit_game;    // 0 play, 1 position editor active, 2 piece from the editor's palette

// Start-up: the buffer of the screen under the floating piece.
void AllocateUserPlay();
// Action of the board's hot area; also called every poll while a piece is in hand.
void UserPlay();
// Abandons a move in progress: the piece goes back, the state is reset (a game freed or changed).
void CancelUserPlay();
// Action of "Edit": the position editor.
void EditGame();
// Action of "Header": the header dialog.
void Header();

// Interface of the board windows: layout, board and piece drawing, header, clocks, scroll bar,
// buttons.
#pragma once

#include "devices/buttons.h"
#include "gamemodel/game_record.h"

constexpr int kBoardTop = 78;   // y of the board's top row of cells
constexpr int kCellWidth = 33;  // pixels across a cell
constexpr int kCellHeight = 30; // pixels down a cell
constexpr int kHalfWidth = 320; // x of the right half's left edge

// The board window's buttons; element 0 the left half, 1 the right half.
extern ASCIIBUTTON close_but[2], update_but[2], note_but[2], save_game_but[2], gsave_but[2],
    left_right_but[2], hide_but[2], switch_but[2], edit_but[2], print_but[2], send_but[2],
    header_but[2], list_but[2], next_but[2], game_scroll_but[2], game_bar_but[2], board_but[2];
// Arrows beside the board: 0 and 2 for the left half (top, bottom), 1 and 3 for the right.
extern ASCIIBUTTON game_up_but[4], game_down_but[4];
// The left half's buttons drawn with a window, in table order, ended by null; the right
// half's follow.
extern ASCIIBUTTON *game_board_but_ptr[2][20];

// Left edge x0 of the half a shown game is on (0 left, 320 right).
int HalfX(const GAME *gp);
// Draws the whole window of a shown game; nothing for a hidden one.
void ShowGame(GAME *gp);
// The header panel: title, players, ratings or set-up marks, clocks.
void ShowGameHeader(GAME *gp);
// The two clocks of a shown game.
void ShowTime(GAME *gp);
// The board and its pieces, with the last-move mark.
void DrawGame(GAME *gp);
// The move number and the scroll bar.
void ScrollBar(GAME *gp);
// Board cell at (x, y) of screen row j, column k; clear fills it first.
void DrawCell(int x, int y, int j, int k, int clear);
// A piece's disc and glyph in the cell at (x, y).
void DrawPiece(int x, int y, int piece);
// Disc (mode >= 0) and mark area (mode != 0) of the cell at (x, y); wm != 0 sets a write mode.
void DrawMask(int x, int y, int fill, int edge, int mode, int wm);
// Draws a move (direction 1 forward, 0 backward, -1 mark only) with the last-move marks.
void MovePiece(int x0, GAME *gp, MOVE move, int direction, int old_mark, int new_mark);
// Action of "RB": turns the game under the pointer half a turn.
void SwitchColor();
// Action of "File" and "Load Game": the book manager (not built yet: beeps).
void LoadSaveGame();
// Places the board buttons of both halves (start-up).
void InitialBoardButtons();
// One mouse event for the board on the half (3 left, 2 right): 1 when a button took it.
int BoardEvent(int half);

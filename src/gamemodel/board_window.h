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
constexpr int kBoardButtons = 20; // buttons drawn with a window, per half
// The left half's buttons drawn with a window, in table order, ended by null; the right
// half's follow.
extern ASCIIBUTTON *game_board_but_ptr[2][kBoardButtons + 1];

constexpr int kCellTypes = 21; // cell drawing types of cellmap
// Drawing program of each cell type: a count n, then n records (w, x1, y1, x2, y2) relative to
// the cell's corner: w 0 a filled box, w > 0 a line drawn w times, one pixel further right each.
extern const int8_t *const cellptr[kCellTypes];
// The piece's disc: on row r of a cell it covers x + h .. x + 32 - h, h = curmask_left[r].
extern const int16_t curmask_left[kCellHeight];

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
// Draws a move (direction 1 forward, 0 backward, -1 mark only) with the last-move marks: the
// mark on square old_mark is erased (drawn with direction -1), then drawn on new_mark; a
// negative square (or 90 and above) is none.
void MovePiece(int x0, GAME *gp, MOVE move, int direction, int old_mark, int new_mark);
// Action of "RB": turns the game under the pointer half a turn.
void SwitchColor();
// Action of "File" and "Load Game": the book manager for the game under the pointer (none
// below y 400).
void LoadSaveGame();
// Places the board buttons of both halves (done once before main, and at start-up).
void InitialBoardButtons();
// One mouse event for the board on the half (3 left, 2 right): 1 when a window button took it,
// -1 when "G-Save" answered (the pass ends), 0 when none did.
int BoardEvent(int half);

// The screen cell (row j, column k) showing square s of gp (turned when gp's color is 0).
void SquareCell(const GAME *gp, int s, int *j, int *k);

// Actions of board buttons built by the layers above (set by them at start-up).
extern void (*game_note_f)();                          // "Note": the remark of the position
extern void (*print_game_f)();                         // "Print": the game on the printer
extern void (*send_game_f)();                          // "Send"/"Stop": the game to another user
extern void (*file_manager_f)(GAME *gp, int save_now); // "File": the book manager
extern void (*gb_add_game_f)(GAME *gp);                // "G-Save": the game into the opening book

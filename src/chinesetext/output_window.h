// Interface of the output window: drawing the history, paging, copying and the full-width view.
#pragma once

#include "chinesetext/history.h"
#include "devices/buttons.h"

extern ASCIIBUTTON output_but; // the window itself: a press copies, both buttons paste
extern ASCIIBUTTON up_but;     // pages the view back toward older lines
extern ASCIIBUTTON down_but;   // pages the view toward the newest line

// Draws a structured line (listing row, opening-book line, remark picture) at window position
// (x, y); set by the code that writes that kind of line (null: nothing is drawn).
extern void (*show_listing_row)(int x, int y, const SCREEN *line);
extern void (*show_zaduv_line)(int x, int y, const SCREEN *line);
extern void (*show_remark_picture)(int x, int y, const SCREEN *line);
extern void (*show_explorer_line)(int x, int y, const SCREEN *line);
// A press at pointer x on a listing row, an opening-book line or an explorer line: checks the line still
// describes its game and acts on it (null: beep). The window then waits for the release.
extern void (*click_listing_row)(int x, const SCREEN *line);
extern void (*click_zaduv_line)(const SCREEN *line);
extern void (*click_explorer_line)(const SCREEN *line);
// The full-width view: hides the board games for the moment (1) and gives them back (0).
extern void (*hide_boards)(int hide);
// Redraws the whole client screen after the full-width view (null: the window only).
extern void (*restore_screen)(int all);

// The side panel: 2 when the right half's upper rows show it, 3 the left half's, 0 none. Its
// rows are then not the window's, as when both halves show boards.
extern int window_panel;
// Clears and draws the side panel, and takes a press at (x, y) on it (set by its owner).
extern void (*show_side_panel)();
extern void (*click_side_panel)(int x, int y);

// Draws the window: -1 a line was added, 1 the view moved one line back, 2 clear and redraw,
// 0 redraw over what is there.
void PrintString(int print);
// Clears and redraws window row k (0 at the top) as the board halves allow.
void ShowWindowRow(int k);
// Draws history line no in the window row at y, from x (0, or 320 from column 40 on).
void ShowHistory(int x, int y, int no);
// Inverts the columns x0..x1 (either order) over the rows y-7..y+7 (XOR, so twice restores).
void InverseOutput(int x0, int y, int x1);
// Action of the arrow buttons: pages the view.
void OutputUpDown();
// Pages the view as a right click on an arrow does: dir < 0 one page back toward older
// lines, dir > 0 toward the newest (PgUp, PgDn and the mouse wheel).
void PageOutput(int dir);
// Action of presses on the window: selects and copies text, pastes with both buttons.
void CopyOutput();
// Shows the whole window over the boards while a mouse button is held.
void FullScreen();
// Pastes the desktop clipboard's text into the input line (Ctrl+V, Shift+Insert, the middle
// button); an empty clipboard beeps.
void PasteClipboard();
// Called with every mouse event of the main loop: the first poll of a press of the middle
// button pastes the desktop clipboard when no on-screen button took the press (free); where one
// did, the middle button stays the both-buttons code it is reported as.
void MiddleButtonPaste(bool free);
// Inserts text at the cursor of the input line and redraws the line (what a paste does).
void InsertInputText(const char *text);

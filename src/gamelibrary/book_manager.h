// Interface of the book manager: the full-screen window of the books and of the games of a
// book, with its commands (save, load, sort, delete, rename, translate).
#pragma once

#include <string>

#include "gamemodel/game_record.h"

// Redraws the client screen when the manager closes (set by the client screen at start-up).
extern void (*manager_restore_screen)(int all);

// The book manager (the "File" and "Load Game" buttons): its window for save_gp, the game of the
// board (none: only loading), until it is closed; save_now is handed to SaveSystemGame.
void FileManager(GAME *save_gp, int save_now);
// Draws the whole window for the current mode; gp: the game of the board, or none.
void ShowMenu(GAME *gp);
// Redraws list rows with choice highlighted: show_all 1 all rows, 0 the rows of the choice
// and of the previous choice, -1 the first row, -2 the last row.
void ShowRecordName(unsigned choice_now, int show_all);
// Action of the arrows, the track and the bar beside the list: scrolls it.
void UpDown();
// What a game's row shows after its name (Big5): its players ("red-black") unless the name
// names them, and its result (1-0, 0-1, 1/2, or the RESULT text) unless the name says it or
// it is unknown; "" when the name says it all.
std::string RowNote(const char *name, const std::string &red, const std::string &black,
                    const std::string &result);

// Interface of the opening explorer in the client: its lines under a game's listing ("List"),
// one a move played from the board's position, and a click on one playing that move.
#pragma once

#include <cstdint>

#include "chinesetext/history.h"
#include "gamemodel/game_record.h"

// An explorer line of the output history (len kExplorerLine): one move from a game's position.
struct EXPLORER_LINE {
    GAME *gp;        // the game listed
    int16_t entry;   // its entry_now when listed (a click on a line of another position is refused)
    int16_t hand_no; // and its hand_no
    MOVE move;       // the move, with its pieces
    uint32_t games;  // games that played it
    uint8_t red, draw, black; // their results in per cent
    uint8_t abc;              // same-file mark of the move
    char to_right;            // which half of the window: 0 left, 1 right
};
static_assert(sizeof(EXPLORER_LINE) <= sizeof(SCREEN::s), "an explorer line fits a history line");

// Adds the explorer's lines for gp's shown position to the history: a title line with the
// position's games and results, then a line for each move played there (at most 20).
void ListExplorer(GAME *gp);
// Draws an explorer line at window position (x, y).
void ShowExplorerLine(int x, int y, const SCREEN *line);
// A click on an explorer line: its move played on the board as the user's own move, and the
// explorer's lines of the new position listed.
void ClickExplorerLine(const SCREEN *line);
// Start-up: List shows the explorer's lines and the window draws and clicks them.
void InitialExplorer();

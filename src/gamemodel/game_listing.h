// Interface of the game listing: rows of four moves in the output window, remarks, row clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "chinesetext/history.h"
#include "gamemodel/game_record.h"

// Set by the opening book's view at start-up: going to entry here of the view (GBToHere), and
// the Z-Aduv line of a variation's begin marker j written into the history (WriteZaduvLine).
extern void (*gb_to_here)(GAME *gp, int here);
extern void (*write_zaduv_line)(GAME *gp, int j, int indent, int branch, int deep, int to_right);

// One listing row of up to four moves, stored in the text of a history line (len 10000).
struct OUTPUT_ENTRY {
    GAME *gp;             // the game listed
    int16_t entry_now[4]; // entry index of each slot's move
    int16_t x1[4];        // left x of each slot's move
    int16_t x2[4];        // right x of each slot's move (x1 + 40)
    int16_t round[4];     // round number of each slot's move
    MOVE move[4];         // each slot's move; f_pce 0: an empty slot
    int32_t pos[4];       // the entry's opening-book position
    uint8_t abc[4];       // the entry's current_branch_abc element
};
static_assert(sizeof(OUTPUT_ENTRY) <= sizeof(SCREEN::s), "a listing row fits a history line");

// The lines ListGame writes for the game without its header, gathered instead of stored (the
// move list's lines; valid until the next call).
const std::vector<SCREEN> &BuildMoveList(GAME *gp);
// Redraws the move list on the free half when its game's position, moves or half changed
// (called from the main loop).
void MoveListService();
// Lists the game into the output window; header 1 adds the six header lines first.
void ListGame(GAME *gp, int header);
// Action of "List": the game on the half under the pointer, with its header.
void ListGame_();
// Adds more lines after the listing of List (the opening explorer's; null: none).
extern void (*list_more)(GAME *gp);
// Writes one remark (from line through its final line) into the history; count += lines.
void ShowRemark(const REMARK *line, int right, int *count);
// Sets the output window's drawing and click routines of listing rows (start-up).
void InitialListing();

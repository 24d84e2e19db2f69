// Interface of the printing tests' helpers: the program's state made ready in the test
// process, games built entry by entry, and glyphs and the board picture read from the data
// files directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamemodel/game_record.h"
#include "support_decoder.h"

// Graphics (headless), the history, the five records free, the settings' defaults, a fresh
// temporary directory holding font.24 and board40.40 (and path.et naming the fonts when
// et_fonts), no jobs waiting, the pointer at (100, 200).
void ResetPrinting(bool et_fonts = false);
void LeavePrinting();

// A new local game (not drawn).
GAME *NewGame();
// Appends the move "H2-E2" of the position reached at the end of gp's list, as the game
// text reader does (the shown position follows it).
void Play(GAME *gp, const char *text);
// Appends moves cycling red's and black's rooks forward and back until gp has n half-moves.
void Shuffle(GAME *gp, int n);
// Opens a variation at the end of gp's list that replaces its last move: the last move goes
// into a first group and text into a second; both closed.
void Vary(GAME *gp, const char *text);
// Adds a remark (lines of 40 bytes at most, "\n" separated) to entry i.
void Remark(GAME *gp, int i, const std::string &text);

// The job of gp laid out and ended as the print button does (no dialog), its bytes.
std::string JobOf(GAME *gp, int kind);
// True when the history holds a line containing text.
bool HistoryHas(const std::string &text);

// A glyph of font.24 as 24 x 24 dots (Arabic digits 16 wide at shift), row-major.
std::vector<std::vector<bool>> FontGlyph(int code, bool chinese, int set, int shift = 0);
// Whether the page shows exactly the glyph at dot (x, y): every dot of the first width columns
// of its 24 rows.
bool ShowsGlyph(const DotPage &page, int x, int y, const std::vector<std::vector<bool>> &glyph,
                int width = 24);

// Dot columns of the band's column 0 on a decoded page: 72 for dot matrix (four blanks), 0 PCL.
int BandLeft(int kind);
// The page row of text line n (0 first) of a page: 48 rows a line.
inline int LineTop(int n) {
    return 48 * n;
}

// Interface of the board tests' helpers: the screen and the five records made ready in the
// test process, games with moves, and the board picture composed from its tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamemodel/game_record.h"

// Graphics (headless), the history, the settings' defaults with colour 12 as the mark, the
// piece glyphs of font.24 and the five records, all free; the screen black; the pointer at
// (100, 200); no mouse button tracked; the current directory a fresh temporary one.
void ResetBoards();
// Leaves the temporary directory of ResetBoards.
void LeaveBoards();

// Opens a new local game (CreateEditGame) and checks that it was made.
GAME *OpenGame();
// Puts the move "H2-E2" of gp's shown position into its list after the cursor and applies it
// to the shown position, as stepping forward does, without drawing.
void PlayMove(GAME *gp, const char *text);
// The pointer at (x, y) and the press code the button logic reports (1 left, 2 right).
void PointAndPress(int x, int y, int code);

// The board area of a window (x0 .. x0 + 296, y 78 .. 378) as it must look for gp, composed
// from the cell programs, the disc table and the glyphs read from font.24 directly; with mark,
// the last move's start and target marked in mark_colour. Element [y - 78][x - x0].
using Picture = std::vector<std::vector<uint8_t>>;
Picture ComposedBoard(const GAME *gp, bool mark, int mark_colour);
// Checks that the screen shows the picture at x0 (every pixel of x0 .. x0 + 295).
testing::AssertionResult ShowsPicture(const Picture &want, int x0);
// Pixels of colour c in the box.
int CountColour(int x1, int y1, int x2, int y2, int c);

// Interface of board40.40: the empty board for printing, 90 cells of 40 x 40 dots.
#pragma once

#include "bitmap.h"

#include <cstdint>
#include <vector>

constexpr int kCell = 40;
// Where a cell's point lies: the lines run through it, the pieces are centred on it.
constexpr double kPointX = 19.5;
constexpr double kPointY = 18.5;

// The board as one picture of 360 x 400 dots, top rank first.
Bitmap DrawBoard();
// The picture cut into its 90 cells, 200 bytes each, in board order.
std::vector<uint8_t> MakeBoardFile(const Bitmap &board);

// Interface of the printer's glyphs: font.24 and the enlarging of 16-row glyphs to 24 rows.
#pragma once

#include <cstdint>

#include "chinesetext/move_font.h"

// Enlarges a glyph 8 or 16 dots wide and 16 rows high to 24 rows, 3 bytes a row, into to:
// 8 dots wide every dot twice, 16 dots in pairs; the rows in pairs.
void Font8_16to24(int width, const uint8_t *from, uint8_t *to);

// Interface of font.24: five glyph sets of pieces and move notation, digits, the piece's disc.
#pragma once

#include "bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kGlyphSets = 5;
constexpr int kSetGlyphs = 35;
constexpr int kSetBytes = kSetGlyphs * 72;        // 2520
constexpr int kDigitsAt = kGlyphSets * kSetBytes; // 12600
constexpr int kDiscAt = kDigitsAt + 10 * 48;      // 13080
constexpr int kRingAt = kDiscAt + 185;            // 13265
constexpr int kMoveFontBytes = kRingAt + 185;     // 13450

// The characters of a glyph set by index (0..13 pieces, 14..22 numerals, 23..32 signs and
// labels); 33 and 34 are drawn marks.
extern const uint32_t kSetCharacters[kSetGlyphs];

struct MoveFontReport {
    std::string set_names[kGlyphSets]; // the typeface of each set
    int clipped = 0;                   // dots that fell outside their box
};

// The disc of a piece (40 x 37) and its ring for the red pieces.
Bitmap DiscMask();
Bitmap DiscRing();

std::vector<uint8_t> MakeMoveFont(MoveFontReport &rep);

// Interface of the glyph file font.24: the pieces, the digits and the signs of move notation.
#pragma once

#include <cstdint>

// Layout of font.24: five glyph sets of 35 glyphs of 24 x 24 dots, then the digits and the
// two piece shapes.
constexpr long kFont24SetBytes = 2520;  // one glyph set
constexpr int kFont24GlyphBytes = 72;   // 24 rows of 3 bytes
constexpr long kFont24DigitsAt = 12600; // "0".."9", 16 x 24 dots
constexpr int kFont24DigitBytes = 48;   // 24 rows of 2 bytes
constexpr long kFont24DiscAt = 13080;   // disc mask of a piece, 40 x 37 dots
constexpr long kFont24RingAt = 13265;   // ring of a piece, 40 x 37 dots
constexpr int kFont24ShapeBytes = 185;  // 37 rows of 5 bytes
constexpr int kPieceGlyphs = 14;        // piece characters of a set
static_assert(kFont24SetBytes == 35 * kFont24GlyphBytes);
static_assert(kFont24DigitsAt == 5 * kFont24SetBytes);
static_assert(kFont24DiscAt == kFont24DigitsAt + 10 * kFont24DigitBytes);
static_assert(kFont24RingAt == kFont24DiscAt + kFont24ShapeBytes);

extern uint8_t piece_font[kPieceGlyphs][kFont24GlyphBytes]; // the screen's piece glyphs

// Reads one glyph of font.24 into font_buffer: codes 0..13 the piece characters, 14 all of
// them into piece_font, digits (Chinese numerals with chinese_number), the signs and letters
// of move notation, "M" the disc mask, "C" the ring; others glyph 0. font_kind: the set 0..4.
void ReadMoveFont(int no, int chinese_number, int font_kind);

// Interface of the font files of the Chinese system and the 8 x 16 set: glyph sources and builders.
#pragma once

#include "bitmap.h"
#include "codes.h"
#include "typeface.h"

#include <cstdint>
#include <vector>

// The 16 x 15 glyphs: the classic Big5 font, AR PL UMing's 15-dot strike where it has no glyph.
struct Font15 {
    Typeface big5 = OpenStrike(kTaipei16, 0, 15, true);
    Typeface unicode = OpenStrike(kUMing, kUMingTW, 15, false);
};
// The 24 x 24 glyphs: the classic Big5 font, AR PL UMing's outlines where it has no glyph.
struct Font24 {
    Typeface big5 = OpenStrike(kTaipei24, 0, 24, true);
    Typeface unicode = OpenOutline(kUMing, kUMingTW);
};

// The glyph of a Big5 code (its Unicode character u for the fallback); false when neither font
// has it. Glyphs sit on one baseline: row 13 of 15, row 22 of 24 (21 for the outline fallback).
// Dots that fall outside the box are counted in *clipped.
bool Glyph15(const Font15 &f, unsigned big5, uint32_t u, Bitmap &out, int *clipped = nullptr);
bool Glyph24(const Font24 &f, unsigned big5, uint32_t u, Bitmap &out, int *clipped = nullptr);
// Draws a Big5 text (2 bytes a character) in 16 x 15 glyphs side by side.
Bitmap Text15(const Font15 &f, const Big5Table &big5, const std::vector<uint8_t> &text);

// Counts of what the builders could not draw.
struct FontReport {
    int missing = 0; // code positions with a character but no glyph
    int clipped = 0; // dots that fell outside their box
};

// spcfont.15: symbols 0xA140..0xA3FE, 30 bytes a glyph.
std::vector<uint8_t> MakeSymbolFont15(const Font15 &f, const Big5Table &big5, FontReport &rep);
// stdfont.15 and stdfont.24: characters 0xA440..0xF9FE without the 408-code gap.
std::vector<uint8_t> MakeStandardFont15(const Font15 &f, const Big5Table &big5, FontReport &rep);
std::vector<uint8_t> MakeStandardFont24(const Font24 &f, const Big5Table &big5, FontReport &rep);
// ascfont.24: 256 glyphs of 16 x 24 in code page 437 order, 48 bytes a glyph.
std::vector<uint8_t> MakeAsciiFont24(const std::vector<uint32_t> &cp437, FontReport &rep);
// font8x16: 256 glyphs of 8 x 16 in code page 437 order, 16 bytes a glyph.
std::vector<uint8_t> MakeFont8x16(const std::vector<uint32_t> &cp437);

// Interface of the font fixtures: small font files with a few glyphs, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Byte i of glyph n in a fixture file: every glyph different, and in 16-dot glyphs the first
// and the last dot of every row set.
uint8_t FixtureByte(long n, int i);
std::vector<uint8_t> FixtureGlyph(long n, int glyph_bytes);
// Writes a font file holding the given glyphs at n x glyph_bytes (zero elsewhere).
void WriteFontFile(const std::string &path, int glyph_bytes, std::initializer_list<long> glyphs);

// Writes path.et naming dir and the 16-dot files there: stdfont.15 with the glyphs of A440,
// C67E and C940 (0, 5400, 5401), spcfont.15 with the glyph of A1A1 (63).
void WriteFixtureFonts(const std::string &dir, bool with_std16 = true);

// Fills the whole screen with colour c.
void FillScreen(int c);
// Checks that the box (x, y) .. (x + 8 * bytes - 1, y + rows - 1) shows the bitmap: a 1 bit as
// fg, a 0 bit as bg.
testing::AssertionResult ShowsBitmap(const uint8_t *map, int bytes, int rows, int x, int y, int fg,
                                     int bg);
// Checks that every pixel of the box has colour c.
testing::AssertionResult AllColour(int x1, int y1, int x2, int y2, int c);

// Interface of the typefaces the kit draws from (FreeType): bitmap strikes and outlines.
#pragma once

#include "bitmap.h"
#include "inputs.h"

#include <cstdint>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

// One open face of a font file.
struct Typeface {
    FT_Face face = nullptr;
    std::string name;

    Typeface() = default;
    Typeface(const Typeface &) = delete;
    Typeface &operator=(const Typeface &) = delete;
    Typeface(Typeface &&o) noexcept : face(o.face), name(std::move(o.name)) { o.face = nullptr; }
    Typeface &operator=(Typeface &&o) noexcept;
    ~Typeface();
};

// How an outline is turned into dots.
struct OutlineStyle {
    double size = 24;       // pixels per em
    double embolden = 0;    // extra stroke width, in pixels
    double threshold = 0.5; // share of a dot that must be covered to set it
};

// Opens the strike of the given height of a bitmap face. With raw_codes the glyphs are looked
// up by the font's own codes (its first charmap: Big5 for the classic PCF fonts), else by Unicode.
Typeface OpenStrike(const Input &in, int face_index, int height, bool raw_codes);
// Opens a scalable face, looked up by Unicode.
Typeface OpenOutline(const Input &in, int face_index);
// Releases FreeType once every face is closed.
void CloseFreeType();

bool HasGlyph(const Typeface &t, uint32_t code);
// The ascent of the selected strike, in dots.
int StrikeAscent(const Typeface &t);
// Copies the strike's glyph with its origin at (left, baseline) of `into`: glyph row r lands on
// row baseline - bitmap_top + r. Dots outside `into` are counted in *clipped. False when missing.
bool DrawStrike(const Typeface &t, uint32_t code, Bitmap &into, int left, int baseline,
                int *clipped = nullptr);
// Renders the outline with its origin at (left, baseline) (in dots, fractions allowed),
// by area coverage. Dots outside `into` are counted in *clipped. False when missing.
bool DrawOutline(const Typeface &t, uint32_t code, Bitmap &into, double left, double baseline,
                 const OutlineStyle &style, int *clipped = nullptr);
// The outline's box at the given size relative to its origin, y growing downwards.
bool OutlineBox(const Typeface &t, uint32_t code, double size, double &x0, double &y0, double &x1,
                double &y1);

// The built-in glyph tables: the 8 x 16 set, the piece names and the remark images.
#include "mkdata/support.h"

#include "shared/font_tables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const uint8_t *Glyph8(int c) {
    return &font8x16[16 * c];
}

TEST(Font8x16, CodePage437Glyphs) {
    EXPECT_EQ(InkOf(Glyph8(0x00), 16), 0);
    EXPECT_EQ(InkOf(Glyph8(0x20), 16), 0);
    EXPECT_EQ(InkOf(Glyph8(0xFF), 16), 0); // no-break space
    for (int c : {int('A'), int('g'), int('0'), 0x01, 0x7F, 0x80, 0xE1})
        EXPECT_GT(InkOf(Glyph8(c), 16), 8) << c;
    // Only 15 rows are drawn: descenders and accents must lie in them.
    for (int c : {int('g'), int('j'), int('p'), int('q'), int('y'), int(','), 0x8E, 0x90}) // Ä É
        EXPECT_EQ(Glyph8(c)[15], 0) << c;
    EXPECT_NE(Glyph8('g')[14], 0);
    EXPECT_NE(Glyph8(0x8E)[0] | Glyph8(0x8E)[1], 0); // Ä keeps its dots
    // Box characters join their neighbours: ─ across, │ down, ┼ both; █ fills the cell.
    bool across = false;
    for (int r = 0; r < 15; r++) across |= (Glyph8(0xC4)[r] & 0x81) == 0x81;
    EXPECT_TRUE(across);
    EXPECT_NE(Glyph8(0xB3)[0] & Glyph8(0xB3)[14], 0);
    EXPECT_NE(Glyph8(0xC5)[0] & Glyph8(0xC5)[14], 0);
    for (int r = 0; r < 16; r++) EXPECT_EQ(Glyph8(0xDB)[r], 0xFF) << r;
}

// The 16-dot glyph of a Big5 character in the generated stdfont.15.
std::vector<uint8_t> Std15(const std::vector<uint8_t> &font, unsigned code) {
    const int lead = int(code >> 8), trail = int(code & 0xFF);
    int n = 157 * (lead - 0xA4) + (trail < 0x7F ? trail - 0x40 : trail - 0x62);
    if (code >= 0xC6A1) n -= 408;
    if (size_t(n + 1) * 30 > font.size()) return {};
    return std::vector<uint8_t>(font.begin() + n * 30, font.begin() + n * 30 + 30);
}

TEST(PieceNames, EachPieceHasTheGlyphOfItsKind) {
    EXPECT_EQ(piece_font16[0], BLANK16);
    EXPECT_EQ(InkOf(BLANK16, 30), 0);
    const uint8_t *const black[7] = {BB1, BB2, BB3, BB4, BB5, BB6, BB7};
    const uint8_t *const red[7] = {RR1, RR2, RR3, RR4, RR5, RR6, RR7};
    const int kind[17] = {-1, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6};
    for (int p = 1; p <= 16; p++) {
        EXPECT_EQ(piece_font16[p], black[kind[p]]) << p;
        EXPECT_EQ(piece_font16[p + 16], red[kind[p]]) << p + 16;
    }
    // The names are the 16-dot glyphs of their characters; the red rook 俥 has no Big5 code
    // and comes from another font.
    const std::vector<uint8_t> std15 = ShareFile("fonts/stdfont.15");
    const unsigned codes[14] = {0xB14E, 0xA468, 0xB648, 0xA8AE, 0xB0A8, 0xA55D, 0xA8F2,
                                0xABD3, 0xA54B, 0xACDB, 0,      0xD858, 0xACB6, 0xA74C};
    for (int k = 0; k < 7; k++) {
        for (int side = 0; side < 2; side++) {
            const uint8_t *g = side ? red[k] : black[k];
            EXPECT_GT(InkOf(g, 30), 20) << side << k;
            const unsigned code = codes[7 * side + k];
            if (code) {
                EXPECT_EQ(std::vector<uint8_t>(g, g + 30), Std15(std15, code)) << std::hex << code;
            }
        }
    }
    EXPECT_NE(std::memcmp(RR4, BB4, 30), 0);
}

TEST(RemarkImages, EachIsItsTextInSixteenDotGlyphs) {
    const std::vector<uint8_t> std15 = ShareFile("fonts/stdfont.15");
    const std::vector<unsigned> texts[13] = {
        {0xACF5, 0xB3D3},         {0xACF5, 0xB3D3, 0xB6D5}, {0xACF5, 0xA46A, 0xC075},
        {0xACF5, 0xC075},         {0xACF5, 0xA5FD, 0xA4E2}, {0xB6C2, 0xB3D3},
        {0xB6C2, 0xB3D3, 0xB6D5}, {0xB6C2, 0xA46A, 0xC075}, {0xB6C2, 0xC075},
        {0xB6C2, 0xA5FD, 0xA4E2}, {0xA5BF, 0xA94D},         {0xA5AD, 0xC3AD},
        {0xB9EF, 0xA7F0},
    };
    const uint8_t *const named[13] = {REM01, REM02, REM03, REM04, REM05, REM11, REM12,
                                      REM13, REM14, REM15, REM21, REM22, REM23};
    for (int k = 0; k < 13; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rem_font[k], named[k]);
        const int chars = int(texts[k].size()), stride = 2 * chars;
        for (int c = 0; c < chars; c++) {
            const std::vector<uint8_t> g = Std15(std15, texts[k][size_t(c)]);
            ASSERT_EQ(g.size(), 30u);
            for (int r = 0; r < 15; r++) {
                EXPECT_EQ(rem_font[k][r * stride + 2 * c], g[size_t(2 * r)]);
                EXPECT_EQ(rem_font[k][r * stride + 2 * c + 1], g[size_t(2 * r + 1)]);
            }
        }
    }
}

} // namespace

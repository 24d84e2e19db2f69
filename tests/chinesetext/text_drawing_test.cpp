// Drawing of mixed ASCII and Big5 strings, glyphs and bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "platform/platform.h"
#include "shared/font_tables.h"
#include "support_font_fixture.h"

namespace {

const uint8_t *Ascii(int c) {
    return font8x16 + 16 * c;
}

bool Blank(const uint8_t *glyph) {
    for (int r = 0; r < 15; r++)
        if (glyph[r]) return false;
    return true;
}

class TextDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ET_POS = 0;
        font_2_buffer = 0;
        FillScreen(5);
        for (int c : {0x41, 0x42, 0x40, 0xA4}) ASSERT_FALSE(Blank(Ascii(c))) << c;
    }
    void TearDown() override {
        std::filesystem::remove("path.et");
        OpenFont();
        LeaveTempDir();
    }
};

TEST_F(TextDrawingTest, StringAtXZeroIsOpaqueAndBlanksAreNotDrawn) {
    // The colour under the corner of each glyph differs from the rest of its cell.
    plat::frame[50][0] = 3;
    plat::frame[50][16] = 6;
    ShowString(0, 50, "A B", 14);
    EXPECT_EQ(pixelcolor, 14u);
    EXPECT_TRUE(ShowsBitmap(Ascii('A'), 1, 15, 0, 50, 14, 3));
    EXPECT_TRUE(AllColour(8, 50, 15, 64, 5)); // the blank
    EXPECT_TRUE(ShowsBitmap(Ascii('B'), 1, 15, 16, 50, 14, 6));
    EXPECT_TRUE(AllColour(0, 65, 23, 65, 5)); // the 16th row is never drawn
    EXPECT_EQ(x_is_0, 0);
}

TEST_F(TextDrawingTest, StringElsewhereIsTransparent) {
    // An opaque glyph would take the corner's colour for all its clear dots.
    ASSERT_EQ(Ascii('A')[0] & 0x80, 0);
    plat::frame[50][16] = 6;
    ShowString(8, 50, " AB", 14);
    EXPECT_TRUE(AllColour(8, 50, 15, 64, 5));
    EXPECT_EQ(plat::frame[50][16], 6);
    EXPECT_TRUE(ShowsBitmap(Ascii('A') + 1, 1, 14, 16, 51, 14, 5));
    EXPECT_TRUE(ShowsBitmap(Ascii('B'), 1, 15, 24, 50, 14, 5));
}

TEST_F(TextDrawingTest, Big5CharactersFromTheFontFile) {
    WriteFixtureFonts("fonts");
    OpenFont();
    ASSERT_NE(STD16, nullptr);
    // A symbol, a character and ASCII after them.
    ShowString(8, 100,
               "\xA1\xA1\xC9\x40"
               "A",
               11);
    std::vector<uint8_t> sym = FixtureGlyph(63, 30), chr = FixtureGlyph(5401, 30);
    EXPECT_TRUE(ShowsBitmap(sym.data(), 2, 15, 8, 100, 11, 5));
    EXPECT_TRUE(ShowsBitmap(chr.data(), 2, 15, 24, 100, 11, 5));
    EXPECT_TRUE(ShowsBitmap(Ascii('A'), 1, 15, 40, 100, 11, 5));
}

TEST_F(TextDrawingTest, CutLeadByteEndsTheString) {
    WriteFixtureFonts("fonts");
    OpenFont();
    // The zero after the cut lead byte ends the string: "B" behind it is never reached.
    const char text[] = {'A', '\xA4', 0, 'B', 0};
    ShowString(8, 100, text, 11);
    EXPECT_TRUE(ShowsBitmap(Ascii('A'), 1, 15, 8, 100, 11, 5));
    EXPECT_TRUE(AllColour(16, 100, 639, 114, 5));
}

TEST_F(TextDrawingTest, LeadByteWithoutTrailByteSkipsBothBytes) {
    WriteFixtureFonts("fonts");
    OpenFont();
    ShowString(8, 100,
               "\xA4"
               "1B",
               11);
    EXPECT_TRUE(AllColour(8, 100, 23, 114, 5));
    EXPECT_TRUE(ShowsBitmap(Ascii('B'), 1, 15, 24, 100, 11, 5));
}

TEST_F(TextDrawingTest, Big5AtTheRightEdge) {
    WriteFixtureFonts("fonts");
    OpenFont();
    std::vector<uint8_t> g = FixtureGlyph(0, 30);
    // At 624 the 16 columns fit exactly.
    ShowString(624, 100, "\xA4\x40", 11);
    EXPECT_TRUE(ShowsBitmap(g.data(), 2, 15, 624, 100, 11, 5));
    EXPECT_TRUE(AllColour(0, 101, 0, 114, 5)); // nothing wrapped into the next rows
    // At 632 it is skipped; the string ends there.
    FillScreen(5);
    ShowString(632, 200,
               "\xA4\x40"
               "A",
               11);
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 5));
    // Off a byte column, two dots from the edge.
    ShowString(622, 300, "\xA4\x40", 11);
    EXPECT_TRUE(ShowsBitmap(g.data(), 2, 1, 622, 300, 11, 5));
    // The string stops once x reaches the right edge: nothing past column 639.
    FillScreen(5);
    ShowString(632, 10, "AAAA", 11);
    EXPECT_TRUE(AllColour(0, 11, 7, 24, 5));
}

TEST_F(TextDrawingTest, WithoutChineseFontBig5BytesAreCodePageGlyphs) {
    WriteFixtureFonts("fonts", false);
    OpenFont();
    ASSERT_EQ(STD16, nullptr);
    ASSERT_NE(SPC16, nullptr); // the symbol font alone is no Chinese source
    ShowString(16, 100,
               "\xA4\x40"
               "A",
               11);
    EXPECT_TRUE(ShowsBitmap(Ascii(0xA4), 1, 15, 16, 100, 11, 5));
    EXPECT_TRUE(ShowsBitmap(Ascii(0x40), 1, 15, 24, 100, 11, 5));
    EXPECT_TRUE(ShowsBitmap(Ascii('A'), 1, 15, 32, 100, 11, 5));
    // A lead byte at the end of the string is drawn too.
    FillScreen(5);
    ShowString(16, 100, "\xA4", 11);
    EXPECT_TRUE(ShowsBitmap(Ascii(0xA4), 1, 15, 16, 100, 11, 5));
}

TEST_F(TextDrawingTest, TransparentAsciiStaysOnTheScreen) {
    // The full block: every dot of its 15 rows set.
    const uint8_t *block = Ascii(0xDB);
    for (int r = 0; r < 15; r++) ASSERT_EQ(block[r], 0xFF);
    Setcolor(9);
    Draw8x16(0xDB, 632, 20); // ends exactly at the edge
    EXPECT_TRUE(AllColour(632, 20, 639, 34, 9));
    FillScreen(5);
    Draw8x16(0xDB, 636, 20); // a run beyond the edge is cut short of it
    EXPECT_TRUE(AllColour(636, 20, 638, 34, 9));
    EXPECT_TRUE(AllColour(639, 20, 639, 34, 5));
    EXPECT_TRUE(AllColour(0, 21, 3, 34, 5));
    EXPECT_TRUE(AllColour(632, 35, 639, 35, 5));
}

TEST_F(TextDrawingTest, DrawFontOpaqueOnByteColumnsElseDotByDot) {
    const uint8_t map[3 * 4] = {0xF0, 0x0F, 0x81, 0x80, 0x00, 0x01,
                                0xFF, 0xFF, 0xFF, 0x55, 0xAA, 0x55};
    // On a byte column with a background colour: opaque, h - 1 rows.
    DrawFont(24, 4, map, 16, 10, 12, 2);
    EXPECT_TRUE(ShowsBitmap(map, 3, 3, 16, 10, 12, 2));
    EXPECT_TRUE(AllColour(16, 13, 39, 13, 5));
    // Off a byte column, transparent.
    DrawFont(24, 4, map, 101, 10, 12, -1);
    EXPECT_TRUE(ShowsBitmap(map, 3, 3, 101, 10, 12, 5));
    // Off a byte column with a background colour.
    DrawFont(24, 4, map, 201, 10, 12, 2);
    EXPECT_TRUE(ShowsBitmap(map, 3, 3, 201, 10, 12, 2));
    EXPECT_TRUE(AllColour(201, 13, 224, 13, 5));
    EXPECT_EQ(WriteMode(), 0);
}

struct InsertCase {
    int op;
    uint8_t after[2]; // destination bytes 0 and 1 of row 1
};

TEST(InsertBlockTest, OperationsCombineDotByDot) {
    // Source 1100 1010 placed at dot 4 of a destination row 0110 0110 0110 0110.
    const uint8_t from[1] = {0xCA};
    const InsertCase cases[] = {
        {0, {0x6C, 0xA6}}, // copy
        {1, {0x6A, 0xC6}}, // XOR
        {3, {0x64, 0x26}}, // AND
        {5, {0x6E, 0xE6}}, // OR
        {2, {0x66, 0x66}}, // unknown operations change nothing
        {7, {0x66, 0x66}},
    };
    for (const InsertCase &c : cases) {
        uint8_t to[3 * 2];
        std::memset(to, 0x66, sizeof to);
        InsertBlock(from, 1, 1, to, 4, 1, 2, c.op);
        EXPECT_EQ(to[2], c.after[0]) << "op " << c.op;
        EXPECT_EQ(to[3], c.after[1]) << "op " << c.op;
        EXPECT_EQ(to[0], 0x66);
        EXPECT_EQ(to[1], 0x66);
        EXPECT_EQ(to[4], 0x66);
    }
}

TEST(InsertBlockTest, RowsOfTheirOwnWidth) {
    // Two rows of two bytes into rows 1 and 2 of a 3-byte-wide bitmap at dot 8.
    const uint8_t from[4] = {0x12, 0x34, 0x56, 0x78};
    uint8_t to[4 * 3] = {};
    InsertBlock(from, 2, 2, to, 8, 1, 3, 0);
    const uint8_t want[12] = {0, 0, 0, 0, 0x12, 0x34, 0, 0x56, 0x78, 0, 0, 0};
    EXPECT_EQ(std::memcmp(to, want, sizeof to), 0);
}

TEST(InsertBlockTest, DotsBeyondTheRowAreDropped) {
    // A 16-dot row placed at dot 4 of a 2-byte row: the last four dots fall outside it.
    const uint8_t from[2] = {0xFF, 0xFF};
    uint8_t to[3 * 2] = {};
    InsertBlock(from, 2, 1, to, 4, 1, 2, 5);
    EXPECT_EQ(to[2], 0x0F);
    EXPECT_EQ(to[3], 0xFF);
    EXPECT_EQ(to[4], 0x00); // not carried into the next row
}

} // namespace

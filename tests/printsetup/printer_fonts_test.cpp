// font.24: which bytes each glyph code reads; the board glyphs loaded with the settings;
// enlarging 16-row glyphs to 24 rows.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/setup_record.h"

namespace {

// A font.24 whose every byte tells its offset apart from that of any other glyph's.
std::string Font24() {
    std::string s(13450, 0);
    for (size_t i = 0; i < s.size(); i++) s[i] = (char)(i % 251);
    return s;
}

class ReadMoveFontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        font = Font24();
        WriteFile("font.24", font);
    }
    void TearDown() override {
        load_board_glyphs = nullptr;
        LeaveTempDir();
    }
    std::string font;
};

struct CodeCase {
    int no, chinese_number, font_kind;
    long offset;
    unsigned size;
};

TEST_F(ReadMoveFontTest, CodesAndOffsets) {
    const CodeCase cases[] = {
        {0, 0, 0, 0, 72},
        {13, 0, 2, 2 * 2520 + 13 * 72, 72},
        {'5', 1, 1, 2520 + 18 * 72, 72}, // Chinese numeral five
        {'0', 1, 1, 2520 + 13 * 72, 72}, // zero gives glyph 13
        {'5', 0, 1, 12600 + 5 * 48, 48}, // Arabic digits are not in a set
        {'9', 0, 4, 12600 + 9 * 48, 48},
        {'+', 0, 3, 3 * 2520 + 23 * 72, 72},
        {'-', 0, 3, 3 * 2520 + 24 * 72, 72},
        {'=', 0, 3, 3 * 2520 + 25 * 72, 72},
        {'a', 0, 3, 3 * 2520 + 26 * 72, 72},
        {'m', 0, 3, 3 * 2520 + 27 * 72, 72},
        {'b', 0, 3, 3 * 2520 + 28 * 72, 72},
        {'R', 0, 3, 3 * 2520 + 29 * 72, 72},
        {'B', 0, 3, 3 * 2520 + 30 * 72, 72},
        {'F', 0, 3, 3 * 2520 + 31 * 72, 72},
        {':', 0, 3, 3 * 2520 + 32 * 72, 72},
        {'f', 0, 3, 3 * 2520 + 33 * 72, 72},
        {'p', 0, 4, 4 * 2520 + 34 * 72, 72}, // the last glyph of the last set
        {'M', 0, 4, 13080, 185},
        {'C', 1, 2, 13265, 185},   // ends at the end of the file
        {'x', 0, 2, 2 * 2520, 72}, // any other code: glyph 0 of the set
        {'\xA4', 0, 1, 2520, 72},
    };
    for (const CodeCase &c : cases) {
        std::memset(font_buffer, 0xEE, sizeof font_buffer);
        ReadMoveFont(c.no, c.chinese_number, c.font_kind);
        SCOPED_TRACE(testing::Message() << "code " << c.no << " set " << c.font_kind);
        EXPECT_EQ(std::string((const char *)font_buffer, c.size), font.substr(c.offset, c.size));
        EXPECT_EQ(font_buffer[c.size], 0xEE);
    }
}

TEST_F(ReadMoveFontTest, CodeFourteenLoadsTheBoardGlyphs) {
    std::memset(font_buffer, 0xEE, sizeof font_buffer);
    ReadMoveFont(14, 0, 3);
    EXPECT_EQ(std::string((const char *)piece_font, sizeof piece_font),
              font.substr(3 * 2520, 1008));
    EXPECT_EQ(font_buffer[0], 0xEE);
}

TEST_F(ReadMoveFontTest, SettingsLoadTheBoardGlyphsOfTheirSet) {
    OpenFont(); // wires the settings to font.24 (no path.et needed)
    // A new setup.dat: set 0.
    std::memset(piece_font, 0, sizeof piece_font);
    SaveLoadResetSetup(0);
    EXPECT_EQ(std::string((const char *)piece_font, sizeof piece_font), font.substr(0, 1008));
    // A stored setup.dat choosing set 3.
    std::string bytes = ReadFile("setup.dat");
    ASSERT_EQ(bytes.size(), 362u);
    bytes[0] = 3;
    WriteFile("setup.dat", bytes);
    SaveLoadResetSetup(0);
    EXPECT_EQ(setup.board_font, 3);
    EXPECT_EQ(std::string((const char *)piece_font, sizeof piece_font),
              font.substr(3 * 2520, 1008));
}

// A 24 x 24 bitmap with the dots of the given rows and columns.
std::vector<uint8_t> Dots(std::initializer_list<int> rows, std::initializer_list<int> cols) {
    std::vector<uint8_t> b(72, 0);
    for (int r : rows)
        for (int c : cols) b[(size_t)(3 * r + c / 8)] |= (uint8_t)(0x80 >> (c % 8));
    return b;
}

struct ScaleCase {
    int row, col; // the one dot of the source glyph
    std::vector<uint8_t> want;
};

TEST(Font8_16to24Test, EightDotsWideEveryDotTwiceRowsInPairs) {
    // Rows in pairs as for 16-dot glyphs: r, r + 1, (r + 1 or r + 2); all 16 rows count, so
    // the descenders (rows 13 and 14 of the 8 x 16 set) are kept.
    const ScaleCase cases[] = {
        {0, 0, Dots({0}, {0, 1})},       {1, 7, Dots({1, 2}, {14, 15})},
        {6, 3, Dots({8, 9}, {6, 7})},    {12, 7, Dots({17, 18}, {14, 15})},
        {13, 0, Dots({19, 20}, {0, 1})}, // a descender
        {14, 2, Dots({20, 21}, {4, 5})}, {15, 7, Dots({22, 23}, {14, 15})},
    };
    for (const ScaleCase &c : cases) {
        uint8_t from[16] = {}, to[72];
        std::memset(to, 0xEE, sizeof to);
        from[c.row] = (uint8_t)(0x80 >> c.col);
        Font8_16to24(8, from, to);
        EXPECT_EQ(std::vector<uint8_t>(to, to + 72), c.want) << c.row << ", " << c.col;
    }
    uint8_t from[16], to[72];
    std::memset(from, 0xFF, sizeof from);
    Font8_16to24(8, from, to);
    for (int r = 0; r < 24; r++) {
        EXPECT_EQ(to[3 * r], 0xFF);
        EXPECT_EQ(to[3 * r + 1], 0xFF);
        EXPECT_EQ(to[3 * r + 2], 0x00);
    }
}

TEST(Font8_16to24Test, SixteenDotsWideInPairs) {
    // Of a pair (k, k+1) come k, k+1 and (k+1 or k+2); rows alike. The first dot of a row
    // alone also sets the second; the first row has no such rule.
    const ScaleCase cases[] = {
        {0, 0, Dots({0}, {0, 1})},          {0, 1, Dots({0}, {1, 2})},
        {0, 2, Dots({0}, {2, 3})},          {1, 3, Dots({1, 2}, {4, 5})},
        {2, 8, Dots({2, 3}, {11, 12})},     {3, 9, Dots({4, 5}, {13, 14})},
        {14, 14, Dots({20, 21}, {20, 21})}, {15, 15, Dots({22, 23}, {22, 23})},
    };
    for (const ScaleCase &c : cases) {
        uint8_t from[32] = {}, to[72];
        std::memset(to, 0xEE, sizeof to);
        from[2 * c.row + c.col / 8] = (uint8_t)(0x80 >> (c.col % 8));
        Font8_16to24(16, from, to);
        EXPECT_EQ(std::vector<uint8_t>(to, to + 72), c.want) << c.row << ", " << c.col;
    }
    // Dots 0 and 1 together: 0, 1, 2 only.
    uint8_t from[32] = {}, to[72];
    from[2 * 5] = 0xC0;
    Font8_16to24(16, from, to);
    EXPECT_EQ(std::vector<uint8_t>(to, to + 72), Dots({7, 8}, {0, 1, 2}));
    std::memset(from, 0xFF, sizeof from);
    Font8_16to24(16, from, to);
    EXPECT_EQ(std::vector<uint8_t>(to, to + 72), std::vector<uint8_t>(72, 0xFF));
}

} // namespace

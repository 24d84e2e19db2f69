// The font files of the Chinese system: sizes, glyph numbering, and glyphs against their source.
#include "mkdata/support.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The glyph of a raw Big5 code in a classic PCF font, laid out as the files store it.
std::vector<uint8_t> SourceGlyph(const char *pcf, int h, unsigned code) {
    FT_Library lib;
    FT_Face face;
    std::vector<uint8_t> out(size_t(h) * 3, 0);
    if (FT_Init_FreeType(&lib) != 0) return {};
    if (FT_New_Face(lib, pcf, 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return {};
    }
    FT_Set_Charmap(face, face->charmaps[0]);
    FT_Select_Size(face, 0);
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int w = h == 15 ? 16 : 24, stride = w / 8;
    out.resize(size_t(h) * stride);
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        const FT_Bitmap &b = face->glyph->bitmap;
        for (unsigned r = 0; r < b.rows; r++)
            for (unsigned c = 0; c < b.width; c++)
                if ((b.buffer[r * b.pitch + c / 8] >> (7 - c % 8)) & 1) {
                    const int y = ascent - face->glyph->bitmap_top + int(r);
                    const int x = face->glyph->bitmap_left + int(c);
                    if (y >= 0 && y < h && x >= 0 && x < w)
                        out[size_t(y * stride + x / 8)] |= uint8_t(0x80 >> (x % 8));
                }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

constexpr int kStandardGlyphs = 86 * 157 - 408; // lead bytes 0xA4..0xF9, less the gap

TEST(FontFiles, SizesAreThoseOfTheirLayouts) {
    const struct {
        const char *name;
        size_t size;
    } kFiles[] = {
        {"fonts/spcfont.15", 3 * 157 * 30},         {"fonts/stdfont.15", kStandardGlyphs * 30},
        {"fonts/stdfont.24", kStandardGlyphs * 72}, {"fonts/ascfont.24", 256 * 48},
        {"font.24", 5 * 2520 + 480 + 2 * 185},      {"board40.40", 90 * 200},
    };
    for (const auto &f : kFiles) EXPECT_EQ(ShareFile(f.name).size(), f.size) << f.name;
}

// Each example of the numbering holds the glyph of its own code, as the Big5 font draws it.
TEST(FontFiles, GlyphNumbersShowTheirCharacters) {
    const std::vector<uint8_t> spc = ShareFile("fonts/spcfont.15");
    const std::vector<uint8_t> std15 = ShareFile("fonts/stdfont.15");
    const std::vector<uint8_t> std24 = ShareFile("fonts/stdfont.24");
    const struct {
        unsigned code;
        int glyph;
        bool symbol;
    } kCases[] = {
        {0xA440, 0, false},  {0xC67E, 5400, false}, {0xC940, 5401, false}, {0xF9D5, 13052, false},
        {0xA4A4, 66, false}, {0xA1A1, 63, true},    {0xA3BB, 403, true},   {0xA374, 366, true},
    };
    const std::string dir = "/usr/share/fonts/X11/misc/";
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const std::vector<uint8_t> want15 =
            SourceGlyph((dir + "taipei16.pcf.gz").c_str(), 15, c.code);
        const std::vector<uint8_t> &file = c.symbol ? spc : std15;
        ASSERT_GE(file.size(), size_t(c.glyph + 1) * 30);
        const std::vector<uint8_t> got15(file.begin() + c.glyph * 30,
                                         file.begin() + c.glyph * 30 + 30);
        EXPECT_GT(InkOf(got15.data(), 30), 0);
        EXPECT_EQ(got15, want15);
        if (c.symbol) continue;
        const std::vector<uint8_t> want24 =
            SourceGlyph((dir + "taipei24.pcf.gz").c_str(), 24, c.code);
        ASSERT_GE(std24.size(), size_t(c.glyph + 1) * 72);
        const std::vector<uint8_t> got24(std24.begin() + c.glyph * 72,
                                         std24.begin() + c.glyph * 72 + 72);
        EXPECT_GT(InkOf(got24.data(), 72), 0);
        EXPECT_EQ(got24, want24);
    }
}

// Every code position of a character has a glyph; only the ideographic space (0xA140) is blank.
TEST(FontFiles, EveryCharacterHasInk) {
    const std::vector<uint8_t> spc = ShareFile("fonts/spcfont.15");
    const std::vector<uint8_t> std15 = ShareFile("fonts/stdfont.15");
    const std::vector<uint8_t> std24 = ShareFile("fonts/stdfont.24");
    ASSERT_EQ(std15.size(), size_t(kStandardGlyphs) * 30);
    ASSERT_EQ(std24.size(), size_t(kStandardGlyphs) * 72);
    // The standard characters fill glyphs 0..13052 (0xA440..0xF9D5) without a hole.
    for (int n = 0; n < 13053; n++) {
        ASSERT_GT(InkOf(&std15[size_t(n) * 30], 30), 0) << n;
        ASSERT_GT(InkOf(&std24[size_t(n) * 72], 72), 0) << n;
    }
    // Symbols: 0xA141..0xA3BF are all assigned; the tone marks 0xA3BB..0xA3BF are used by the
    // phonetic input.
    ASSERT_EQ(spc.size(), 471u * 30);
    EXPECT_EQ(InkOf(&spc[0], 30), 0);
    for (int n = 1; n <= 407; n++) EXPECT_GT(InkOf(&spc[size_t(n) * 30], 30), 0) << n;
}

// 0xA440 is one horizontal stroke: a check of the row layout that needs no font.
TEST(FontFiles, TheFirstCharacterIsOneStroke) {
    const std::vector<uint8_t> std15 = ShareFile("fonts/stdfont.15");
    ASSERT_GE(std15.size(), 30u);
    int rows = 0, widest = 0;
    for (int y = 0; y < 15; y++) {
        int n = 0;
        for (int x = 0; x < 16; x++) n += Dot(std15.data(), 2, x, y);
        rows += n > 0;
        widest = std::max(widest, n);
    }
    EXPECT_LE(rows, 2);
    EXPECT_GE(widest, 12);
}

TEST(FontFiles, HalfWidthFontFollowsCodePage437) {
    const std::vector<uint8_t> asc = ShareFile("fonts/ascfont.24");
    ASSERT_EQ(asc.size(), 256u * 48);
    auto glyph = [&](int c) { return &asc[size_t(c) * 48]; };
    EXPECT_EQ(InkOf(glyph(0x00), 48), 0);
    EXPECT_EQ(InkOf(glyph(0x20), 48), 0);
    // 'A' stands in the 12-dot cell two dots from the left, above the baseline row 19.
    int x0 = 16, x1 = -1, y1 = -1;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 16; x++)
            if (Dot(glyph('A'), 2, x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y1 = std::max(y1, y);
    EXPECT_GE(x0, 2);
    EXPECT_LE(x1, 13);
    EXPECT_EQ(y1, 18);
    // The box characters reach both edges so that neighbours join: ─ (0xC4) and ┼ (0xC5).
    for (int c : {0xC4, 0xC5}) {
        bool joined = false;
        for (int y = 0; y < 24; y++) joined |= Dot(glyph(c), 2, 0, y) && Dot(glyph(c), 2, 15, y);
        EXPECT_TRUE(joined) << c;
    }
    // │ (0xB3) runs from the top row to the bottom row; the full block (0xDB) is full.
    bool vertical = false;
    for (int x = 0; x < 16; x++)
        vertical |= Dot(glyph(0xB3), 2, x, 0) && Dot(glyph(0xB3), 2, x, 23);
    EXPECT_TRUE(vertical);
    EXPECT_EQ(InkOf(glyph(0xDB), 48), 16 * 24);
    // The smiley of 0x01 comes from the graphic set, not from a control code.
    EXPECT_GT(InkOf(glyph(0x01), 48), 20);
}

} // namespace

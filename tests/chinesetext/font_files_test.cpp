// The font files: path.et, opening the five sources, glyph numbers of Big5 codes, glyph reads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "platform/platform.h"
#include "support_font_fixture.h"

namespace {

class FontFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        font_2_buffer = 0;
        FillScreen(5);
    }
    void TearDown() override {
        font_2_buffer = 0;
        std::filesystem::remove("path.et");
        OpenFont(); // closes every font file
        LeaveTempDir();
    }
};

struct DirCase {
    const char *line;
    const char *dir;
};

TEST(FontDirectoryTest, FirstLineOfPathEt) {
    const std::string long_line(100, 'x');
    const DirCase cases[] = {
        {"  C:\\ET  \n", "C:\\ET\\"},     // blanks around, newline: backslash added
        {"D:\\FONT\\\n", "D:\\FONT\\"},   // a trailing backslash is kept, not doubled
        {"D:\\FONT\\\r\n", "D:\\FONT\\"}, // a line ended by CR LF
        {"X\n", ""},                      // one character: the current directory
        {" \tX \n", "X\\"},               // leading blanks count until the backslash is added
        {"   \n", ""},                    // nothing but blanks
        {"", ""},
        {"/usr/share/xqclient/fonts\n", "/usr/share/xqclient/fonts\\"},
        {"fonts", "fonts\\"},
    };
    for (const DirCase &c : cases) {
        char dir[81];
        FontDirectory(c.line, dir);
        EXPECT_STREQ(dir, c.dir) << "line \"" << c.line << "\"";
    }
    // Only the first 79 characters count; the backslash still fits.
    char dir[81];
    FontDirectory(long_line.c_str(), dir);
    EXPECT_EQ(std::string(dir), std::string(79, 'x') + "\\");
}

TEST_F(FontFilesTest, OpensTheFiveSourcesOfTheNamedDirectory) {
    // C:\ET\ becomes the relative directory C:/ET/ here.
    std::filesystem::create_directories("C:/ET");
    for (const char *f : {"spcfont.15", "stdfont.15", "stdfont.24", "ascfont.24", "phonetic.tab"})
        WriteFile(std::string("C:/ET/") + f, "glyphs");
    WriteFile("path.et", "  C:\\ET  \nignored second line\n");
    std::memset(input_mode, 7, sizeof input_mode);
    OpenFont();
    EXPECT_NE(SPC16, nullptr);
    EXPECT_NE(STD16, nullptr);
    EXPECT_NE(STD24, nullptr);
    EXPECT_NE(ASC24, nullptr);
    ASSERT_NE(PHONETIC_TAB, nullptr);
    EXPECT_EQ(input_mode[0], 0);
    EXPECT_EQ(input_mode[1], 0);
    EXPECT_EQ(input_mode[2], 1);
    EXPECT_EQ(input_mode[3], 1);
    char head[6];
    ASSERT_EQ(std::fread(head, 6, 1, STD16), 1u);
    EXPECT_EQ(std::string(head, 6), "glyphs");
}

TEST_F(FontFilesTest, MissingFilesLeaveNullHandles) {
    WriteFile("stdfont.15", "x");
    // One character: the current directory, which holds only stdfont.15.
    WriteFile("path.et", ".\n");
    OpenFont();
    EXPECT_NE(STD16, nullptr);
    EXPECT_EQ(SPC16, nullptr);
    EXPECT_EQ(STD24, nullptr);
    EXPECT_EQ(ASC24, nullptr);
    EXPECT_EQ(PHONETIC_TAB, nullptr);
    EXPECT_EQ(input_mode[2], 0);
    EXPECT_EQ(input_mode[3], 0);
}

TEST_F(FontFilesTest, MissingOrEmptyPathEtOpensNothing) {
    WriteFile("stdfont.15", "x");
    input_mode[2] = input_mode[3] = 1;
    OpenFont();
    EXPECT_EQ(STD16, nullptr);
    EXPECT_EQ(input_mode[2], 0);
    WriteFile("path.et", "");
    OpenFont();
    EXPECT_EQ(STD16, nullptr);
}

struct GlyphCase {
    unsigned lead, trail;
    int size;
    long glyph; // glyph number in the file, -1: no glyph source
    bool symbol;
};

TEST_F(FontFilesTest, Big5CodesToGlyphNumbers) {
    WriteFixtureFonts("fonts");
    WriteFontFile("fonts/stdfont.24", 72, {0, 5400, 5401});
    OpenFont();
    const GlyphCase cases[] = {
        {0xA4, 0x40, 16, 0, false},    {0xC6, 0x7E, 16, 5400, false}, {0xC9, 0x40, 16, 5401, false},
        {0xA1, 0xA1, 16, 63, true},    {0xA4, 0x40, 24, 0, false},    {0xC6, 0x7E, 24, 5400, false},
        {0xC9, 0x40, 24, 5401, false}, {0xA1, 0xA1, 24, -1, true}, // no 24-dot symbols
    };
    font_2_buffer = 1;
    for (const GlyphCase &c : cases) {
        std::memset(font_buffer, 0xEE, sizeof font_buffer);
        int r = BIG5toFont(c.size, 0, 0, c.lead | c.trail << 8, 15);
        SCOPED_TRACE(testing::Message() << std::hex << c.lead << c.trail << " size " << c.size);
        if (c.glyph < 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(font_buffer[0], 0xEE); // nothing fetched
            continue;
        }
        EXPECT_EQ(r, 1);
        int bytes = c.size == 16 ? 30 : 72;
        std::vector<uint8_t> want = FixtureGlyph(c.glyph, bytes);
        want.resize(72, 0); // the rest of the 72 bytes cleared
        EXPECT_EQ(std::vector<uint8_t>(font_buffer, font_buffer + 72), want);
        EXPECT_EQ(font_buffer[72], 0xEE);
    }
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 5)); // fetched, never drawn
}

TEST_F(FontFilesTest, NoGlyphSourceWhenTheFileIsMissing) {
    WriteFixtureFonts("fonts", false); // no stdfont.15, no stdfont.24
    OpenFont();
    EXPECT_EQ(BIG5toFont(16, 0, 0, 0xA4 | 0x40 << 8, 15), 0);
    EXPECT_EQ(BIG5toFont(24, 0, 0, 0xA4 | 0x40 << 8, 15), 0);
    EXPECT_EQ(BIG5toFont(16, 0, 0, 0xA1 | 0xA1 << 8, 15), 1);
}

TEST_F(FontFilesTest, GlyphDrawnOnTheScreenWithFifteenRows) {
    WriteFixtureFonts("fonts");
    OpenFont();
    EXPECT_EQ(BIG5toFont(16, 40, 100, 0xC9 | 0x40 << 8, 12), 1);
    std::vector<uint8_t> g = FixtureGlyph(5401, 30);
    // On a byte column: opaque on the colour found at the corner.
    EXPECT_TRUE(ShowsBitmap(g.data(), 2, 15, 40, 100, 12, 5));
    EXPECT_TRUE(AllColour(40, 115, 55, 115, 5));
    // Off a byte column: transparent.
    FillScreen(5);
    plat::frame[201][44] = 9;
    EXPECT_EQ(BIG5toFont(16, 43, 200, 0xA1 | 0xA1 << 8, 12), 1);
    g = FixtureGlyph(63, 30);
    EXPECT_TRUE(ShowsBitmap(g.data(), 2, 1, 43, 200, 12, 5));
    EXPECT_EQ(plat::frame[201][44], (g[2] & 0x40) ? 12 : 9);
}

TEST_F(FontFilesTest, GlyphBeyondTheFileDrawsNothing) {
    WriteFixtureFonts("fonts");
    OpenFont();
    font_2_buffer = 0;
    EXPECT_EQ(BIG5toFont(16, 40, 100, 0xF9 | 0xD5 << 8, 12), 1);
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 5));
    font_2_buffer = 1;
    std::memset(font_buffer, 0xEE, sizeof font_buffer);
    BIG5toFont(16, 0, 0, 0xF9 | 0xD5 << 8, 12);
    for (int i = 0; i < 72; i++) ASSERT_EQ(font_buffer[i], 0) << i;
    // Lead bytes below the symbols give no glyph either.
    std::memset(font_buffer, 0xEE, sizeof font_buffer);
    BIG5toFont(16, 0, 0, 0x81 | 0x40 << 8, 12);
    EXPECT_EQ(font_buffer[0], 0);
}

TEST_F(FontFilesTest, HalfWidthGlyphsRelaidIntoThreeByteRows) {
    WriteFixtureFonts("fonts");
    WriteFontFile("fonts/ascfont.24", 48, {'A'});
    OpenFont();
    ASSERT_NE(ASC24, nullptr);
    std::vector<uint8_t> g = FixtureGlyph('A', 48);
    font_2_buffer = 1;
    std::memset(font_buffer, 0xEE, sizeof font_buffer);
    ShowETFont(24, ASC24, 'A', 0, 0, 15);
    for (int r = 0; r < 24; r++) {
        EXPECT_EQ(font_buffer[3 * r], g[2 * r]) << r;
        EXPECT_EQ(font_buffer[3 * r + 1], g[2 * r + 1]) << r;
        EXPECT_EQ(font_buffer[3 * r + 2], 0) << r;
    }
    // Any other request mode keeps the file's two-byte rows.
    font_2_buffer = 2;
    ShowETFont(24, ASC24, 'A', 0, 0, 15);
    EXPECT_EQ(std::vector<uint8_t>(font_buffer, font_buffer + 48), g);
    EXPECT_EQ(font_buffer[48], 0);
    // A null font does nothing.
    std::memset(font_buffer, 0xEE, sizeof font_buffer);
    ShowETFont(24, nullptr, 'A', 0, 0, 15);
    EXPECT_EQ(font_buffer[0], 0xEE);
}

} // namespace

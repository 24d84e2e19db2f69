// The resident Chinese system: detection, its glyph service, its status line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "support_font_fixture.h"

namespace {

class EtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        unsetenv("XQ_ET");
        unsetenv("XQ_ET_FONTS");
        ET_POS = 0;
        OH = 26;
        video_addr = 0xA000;
        FillScreen(5);
    }
    void TearDown() override {
        unsetenv("XQ_ET");
        CheckET(); // the stand-in closes its files
        ET_POS = 0;
        OH = 26;
        video_addr = 0xA000;
        std::filesystem::remove("path.et");
        OpenFont();
        LeaveTempDir();
    }
};

TEST_F(EtTest, NotResidentByDefault) {
    CheckET();
    EXPECT_EQ(ET_POS, 0);
    EXPECT_EQ(OH, 26);
    EXPECT_EQ(video_addr, 0xA000u);
    setenv("XQ_ET", "0", 1);
    CheckET();
    EXPECT_EQ(ET_POS, 0);
    // Without it the status line is not painted.
    ShowET_StatusLine();
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 5));
}

struct KindCase {
    const char *kind;
    unsigned video;
};

TEST_F(EtTest, AcceptedKinds) {
    // Only the low four bits of the answer count.
    const KindCase cases[] = {{"8", 0xA000}, {"7", 0xAE98}, {"0x17", 0xAE98}, {"24", 0xA000}};
    for (const KindCase &c : cases) {
        setenv("XQ_ET", c.kind, 1);
        ET_POS = 0;
        OH = 26;
        video_addr = 0xA000;
        CheckET();
        EXPECT_EQ(ET_POS, 55) << c.kind;
        EXPECT_EQ(OH, 24) << c.kind;
        EXPECT_EQ(video_addr, c.video) << c.kind;
    }
}

TEST_F(EtTest, UnsupportedKindEndsTheProgram) {
    for (const char *kind : {"5", "9"}) {
        setenv("XQ_ET", kind, 1);
        ChildResult r = RunInChild([] { CheckET(); });
        EXPECT_EQ(r.exit_code, 1) << kind;
        EXPECT_NE(r.out.find("You can run ET16V.com or ET16V-16.com olny.\n"
                             "Please do not run ET24\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST_F(EtTest, StringsTakeGlyphsFromTheResidentSystem) {
    // The resident system reads its own font directory; the program has no font files open.
    WriteFixtureFonts("etfonts");
    setenv("XQ_ET_FONTS", "etfonts", 1);
    std::filesystem::remove("path.et");
    OpenFont();
    ASSERT_EQ(STD16, nullptr);
    setenv("XQ_ET", "8", 1);
    CheckET();
    ShowString(8, 100,
               "\xC6\x7E\xA1\xA1"
               "A",
               10);
    // 14 of the glyph's 15 rows are drawn.
    std::vector<uint8_t> chr = FixtureGlyph(5400, 30), sym = FixtureGlyph(63, 30);
    EXPECT_TRUE(ShowsBitmap(chr.data(), 2, 14, 8, 100, 10, 5));
    EXPECT_TRUE(ShowsBitmap(sym.data(), 2, 14, 24, 100, 10, 5));
    EXPECT_TRUE(AllColour(8, 114, 39, 114, 5));
    // Without its font a character stays blank but takes its 16 columns.
    unsetenv("XQ_ET_FONTS");
    CheckET(); // no path.et: the current directory, which has no fonts
    FillScreen(5);
    ShowString(8, 100,
               "\xA4\x40"
               "A",
               10);
    EXPECT_TRUE(AllColour(8, 100, 23, 114, 5));
    EXPECT_FALSE(AllColour(24, 100, 31, 114, 5));
}

TEST_F(EtTest, StatusLinePaintsTheBottomStrip) {
    setenv("XQ_ET", "8", 1);
    CheckET();
    inp_y = 427;
    ShowET_StatusLine();
    EXPECT_TRUE(AllColour(0, 0, 639, inp_y + 18, 5));
    EXPECT_TRUE(AllColour(0, inp_y + 19, 639, inp_y + 19, 1));
    // The resident system's own strip lies inside the painted box.
    bool strip = false;
    for (int y = inp_y + 20; y <= 479; y++) strip = strip || plat::frame[y][0] != 1;
    EXPECT_TRUE(strip);
    inp_y = 421;
}

// With the resident system the input line draws nothing on its status strip (from inp_y + 19
// down), and Ctrl+Space, the system's own key, switches nothing and clears nothing.
TEST_F(EtTest, InputLineKeepsOffTheStatusStrip) {
    setenv("XQ_ET", "8", 1);
    CheckET();
    WriteFixtureFonts(".");
    WriteFile("path.et", ".\n");
    WriteFile("phonetic.tab", std::string(64, '\0'));
    OpenFont(); // the phonetic table is there: without the system Ctrl+Space would switch
    ASSERT_EQ(input_mode[3], 1);
    std::strcpy(prompt_mark, "XQNT% ");
    StringStart(key_buf, kFieldLength, 2);
    ASSERT_EQ(inp_y, 427);
    ShowET_StatusLine();
    auto rows = [] {
        const uint8_t *from = &plat::frame[inp_y + 19][0];
        return std::vector<uint8_t>(from, from + (plat::kHeight - inp_y - 19) * plat::kWidth);
    };
    const std::vector<uint8_t> strip = rows();
    auto key = [](unsigned code, unsigned shift = 0) {
        plat::detail::script_shift = shift;
        input_key = code;
        ascii = code & 0xFF;
        scan = code & 0xFF00;
        GetString(key_buf, kFieldLength);
        plat::detail::script_shift = 0;
    };
    chinese_english = kEnglishMode;
    for (unsigned code : {0x1E61u, 0x3062u, 0x4B00u, 0x5200u, 0x0E08u, 0x4700u, 0x5200u}) key(code);
    ShowPrompt(2);
    ChangePrompt("Login name: ", 2);
    ChangePrompt("", 2);
    key(0x3920, 4); // Ctrl+Space
    EXPECT_EQ(chinese_english, kEnglishMode);
    EXPECT_TRUE(rows() == strip) << "the input line drew on the status strip";
    // The cursor is still drawn, on the field's own rows.
    bool cursor = false;
    for (int y = inp_y + 15; y <= inp_y + 18; y++) cursor = cursor || plat::frame[y][2] == 15;
    EXPECT_TRUE(cursor);
    std::strcpy(prompt_mark, "XQNT% ");
}

} // namespace

// The printer output: each kind's command bytes, the band sent and its sizes, the page, text
// into the band with its wrapping, the glyph sources and the picture beside the text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "shared/font_tables.h"
#include "support_decoder.h"
#include "support_printing.h"

namespace fs = std::filesystem;

namespace {

class PrinterOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPrinting();
        std::memset(band, 0, sizeof band);
    }
    void TearDown() override { LeavePrinting(); }
    // The bytes one operation adds to a job of the kind.
    template <typename F> std::string Bytes(int kind, F f) {
        BeginPrintJob(kind);
        prn_job.clear();
        f();
        std::string b = prn_job;
        prn_job.clear();
        return b;
    }
    uint8_t band[kBandBytes];
};

std::string S(const char *bytes, size_t n) {
    return std::string(bytes, n);
}

TEST_F(PrinterOutput, CommandSequencesOfEachKind) {
    const std::string data96(96, '\x5A'), data147(147, '\x33');
    struct Case {
        int kind;
        std::string reset, formfeed, block, xy;
    };
    const Case cases[] = {
        {kHP,
         "\x1B"
         "E\x1B*t150R",
         "\x1B*rB\f", "\x1B*r0A\x1B*b147W" + data147, "\x1B*p016X\x1B*p005Y"},
        {kEpson, "", "\f", S("\x1B*\x27\x20\x00", 5) + data96, S("\x1B$\0\0\x1BJ\x18", 7)},
        {kCanon, "", "\f", S("\x1B[\\\x04\0\0\0\xB4\0\x1B\x33\x18\x1B[g\x61\0\x0B", 18) + data96,
         "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        BeginPrintJob(c.kind);
        EXPECT_EQ(prn_job, c.reset);
        EXPECT_EQ(Bytes(c.kind, [] { FormFeed(); }), c.formfeed);
        const std::string &data = c.kind == kHP ? data147 : data96;
        EXPECT_EQ(Bytes(c.kind, [&] { SendData((const uint8_t *)data.data(), (int)data.size()); }),
                  c.block);
        EXPECT_EQ(Bytes(c.kind, [] { PrnXY(16, 5); }), c.xy);
    }
    EXPECT_EQ(Bytes(kHP, [] { PrnXY(1234, 0); }), "\x1B*p1234X\x1B*p000Y");
    EXPECT_EQ(Bytes(kEpson, [] { PrnString("abc", 0); }), "abc");
    EXPECT_EQ(Bytes(kEpson, [] { PrnString("a\0b", 3); }), S("a\0b", 3));
}

TEST_F(PrinterOutput, GeometryOfTheKinds) {
    BeginPrintJob(kHP);
    EXPECT_EQ(prn_width, 1180);
    EXPECT_EQ(prn_left, 0);
    EXPECT_EQ(prn_board_x, 796);
    EXPECT_EQ(prn_2move, 388);
    for (int kind : {kEpson, kCanon}) {
        BeginPrintJob(kind);
        EXPECT_EQ(prn_width, 1400);
        EXPECT_EQ(prn_left, 4);
        EXPECT_EQ(prn_board_x, 936);
        EXPECT_EQ(prn_2move, 436);
    }
}

// One text line is two bands of 24 rows: PCL sends every row twice, half a raster row apart;
// a dot-matrix band is four blanks, 44 blocks of 32 columns (the last one reaching past the
// 1400th dot) and the line feed.
TEST_F(PrinterOutput, BandsOfEachKind) {
    for (int kind : {kHP, kEpson, kCanon}) {
        SCOPED_TRACE(kind);
        BeginPrintJob(kind);
        band[0] = 0x80;
        EXPECT_EQ(Print24Line(band, 2), 0);
        EXPECT_EQ(line_num, 48);
        for (uint8_t b : band) ASSERT_EQ(b, 0); // cleared
        Decoded d = DecodeStream(kind, prn_job);
        ASSERT_EQ(d.error, "");
        int rows = 0, blocks = 0, blanks = 0, feeds = 0;
        long y = -1;
        for (const PrinterCommand &c : d.commands) {
            if (c.name == "PCLy") {
                EXPECT_EQ(c.value, y + 1);
                y = c.value;
            }
            if (c.name == "PCLx") {
                EXPECT_EQ(c.value, 16);
            }
            if (c.name == "PCLrow") {
                rows++;
                EXPECT_EQ(c.value, 147);
            }
            if (c.name == "ESC*" || c.name == "IBMgraphics") {
                blocks++;
                EXPECT_EQ(c.value, kind == kEpson ? 32 : 97);
                EXPECT_EQ(c.data.size(), 96u);
            }
            blanks += c.name == "blank";
            feeds += c.name == "ESCJ" || c.name == "CRLF";
        }
        if (kind == kHP) {
            EXPECT_EQ(rows, 96);
            EXPECT_EQ(y, 95);
        } else {
            EXPECT_EQ(blocks, 88);
            EXPECT_EQ(blanks, 8);
            EXPECT_EQ(feeds, 2);
        }
        ASSERT_EQ(d.pages.size(), 1u);
        EXPECT_TRUE(d.pages[0].Dot(BandLeft(kind), 0));
        EXPECT_EQ(d.pages[0].Ink(0, 0, 2000, 100), 1);
    }
}

// Every dot up to the printable width reaches the paper, on both dot-matrix kinds alike.
TEST_F(PrinterOutput, DotMatrixSendsEveryBlockThatHoldsADot) {
    Decoded got[3];
    for (int kind : {kEpson, kCanon}) {
        BeginPrintJob(kind);
        band[1399 / 8] = 0x80 >> (1399 % 8);
        band[23 * kBandStride + 1376 / 8] = 0x80;
        band[5 * kBandStride + 0] = 0x01;
        Print24Line(band, 0);
        got[kind] = DecodeStream(kind, prn_job);
        ASSERT_EQ(got[kind].error, "");
        const DotPage &p = got[kind].pages.at(0);
        EXPECT_TRUE(p.Dot(72 + 1399, 0));
        EXPECT_TRUE(p.Dot(72 + 1376, 23));
        EXPECT_TRUE(p.Dot(72 + 7, 5));
        EXPECT_EQ(p.Ink(0, 0, 2000, 100), 3);
    }
    EXPECT_EQ(got[kEpson].pages[0].rows, got[kCanon].pages[0].rows);
}

TEST_F(PrinterOutput, ThirtyThreeLinesMakeAPage) {
    for (int kind : {kHP, kEpson}) {
        SCOPED_TRACE(kind);
        BeginPrintJob(kind);
        for (int line = 0; line < 34; line++) {
            band[0] = 0x80;
            Print24Line(band, 0);
            EXPECT_EQ(line_num, line == 32 ? 0 : 48 * ((line + 1) % 33));
        }
        const std::string job = FinishPrintJob(0);
        Decoded d = DecodeStream(kind, job);
        ASSERT_EQ(d.error, "");
        ASSERT_EQ(d.pages.size(), 2u);
        EXPECT_EQ(d.pages[0].Ink(0, 0, 100, 2000), 33);
        EXPECT_TRUE(d.pages[0].Dot(BandLeft(kind), 48 * 32));
        EXPECT_EQ(d.pages[1].Ink(0, 0, 100, 2000), 1); // the 34th line, at the top
        EXPECT_TRUE(d.pages[1].Dot(BandLeft(kind), 0));
    }
}

// PCL jobs begin and end with the printer's reset and always end with the page's form feed;
// the dot-matrix kinds feed the page only when asked to.
TEST_F(PrinterOutput, EndOfJob) {
    struct Case {
        int kind, formfeed;
        std::string tail;
    };
    const Case cases[] = {
        {kHP, 0,
         "\x1B*rB\f\x1B"
         "E"},
        {kHP, 1,
         "\x1B*rB\f\x1B"
         "E"},
        {kEpson, 0, S("\x1BJ\x18", 3)},
        {kEpson, 1, S("\x1BJ\x18\f", 4)},
        {kCanon, 1, "\r\n\f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.formfeed);
        BeginPrintJob(c.kind);
        Print24Line(band, 0);
        const std::string job = FinishPrintJob(c.formfeed);
        ASSERT_GE(job.size(), c.tail.size());
        EXPECT_EQ(job.substr(job.size() - c.tail.size()), c.tail);
        if (c.kind == kHP) {
            EXPECT_EQ(job.substr(0, 2), "\x1B"
                                        "E");
        }
    }
    // An empty page gets no form feed of its own.
    BeginPrintJob(kEpson);
    EXPECT_EQ(FinishPrintJob(1), "");
}

// The text line of the Part's example: 80 single-byte characters on PCL give 72 and 8.
TEST_F(PrinterOutput, TextWrapsAtTheRightEdge) {
    BeginPrintJob(kHP);
    const std::string text(80, 'H');
    const int end = Prepare24Line(text.c_str(), band, 0);
    EXPECT_EQ(end, 8 * 16);
    Print24Line(band, 0);
    Decoded d = DecodeStream(kHP, FinishPrintJob(0));
    ASSERT_EQ(d.error, "");
    const DotPage &p = d.pages.at(0);
    for (int k = 0; k < 72; k++) EXPECT_GT(p.Ink(16 * k, 0, 16 * k + 15, 23), 0) << k;
    EXPECT_EQ(p.Ink(1152, 0, 1300, 47), 0);
    for (int k = 0; k < 8; k++) EXPECT_GT(p.Ink(16 * k, 48, 16 * k + 15, 71), 0) << k;
    EXPECT_EQ(p.Ink(128, 48, 1300, 95), 0);
}

TEST_F(PrinterOutput, WithThePictureTextWrapsBeforeIt) {
    BeginPrintJob(kEpson);
    current_board = kPictureRows;
    std::memset(board_picture, 0, sizeof board_picture);
    const std::string text(60, 'H');
    Prepare24Line(text.c_str(), band, 0);
    // 57 characters stand at 0 .. 896; the next one, at 912 > 936 - 32, starts a line.
    EXPECT_EQ(current_board, kPictureRows - 48);
    Print24Line(band, 0);
    Decoded d = DecodeStream(kEpson, FinishPrintJob(0));
    const DotPage &p = d.pages.at(0);
    EXPECT_GT(p.Ink(72 + 16 * 56, 0, 72 + 16 * 56 + 15, 23), 0);
    EXPECT_EQ(p.Ink(72 + 16 * 57, 0, 72 + 1400, 47), 0);
    for (int k = 0; k < 3; k++) EXPECT_GT(p.Ink(72 + 16 * k, 48, 72 + 16 * k + 15, 71), 0);
    EXPECT_EQ(p.Ink(72 + 48, 48, 72 + 1400, 95), 0);
}

// A glyph put beyond the right edge starts the next line (it used to stop the program); the
// edge is the last dot sent: 1176 for PCL (147 bytes a row), 1400 for the dot-matrix kinds.
TEST_F(PrinterOutput, AGlyphPastTheEdgeGoesToTheNextLine) {
    const struct {
        int kind, x;
        bool wraps;
    } cases[] = {{kEpson, 1500, true}, {kHP, 1500, true},     {kHP, 1152, false},
                 {kHP, 1153, true},    {kEpson, 1376, false}, {kEpson, 1377, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind * 10000 + c.x);
        BeginPrintJob(c.kind);
        std::memset(band, 0, sizeof band);
        std::memset(font_buffer, 0xFF, 72);
        EXPECT_EQ(Prepare24Line(nullptr, band, c.x), c.wraps ? 0 : c.x);
        EXPECT_EQ(line_num, c.wraps ? 48 : 0); // the line it would have overrun went out
        Print24Line(band, 0);
        Decoded d = DecodeStream(c.kind, FinishPrintJob(0));
        ASSERT_EQ(d.error, "");
        const DotPage &p = d.pages.at(0);
        const int at = BandLeft(c.kind) + (c.wraps ? 0 : c.x), top = c.wraps ? 48 : 0;
        EXPECT_EQ(p.Ink(at, top, at + 23, top + 23), 24 * 24); // every dot of it sent
        EXPECT_EQ(p.Ink(0, 0, 3000, 200), 24 * 24);
    }
}

TEST_F(PrinterOutput, AnUnfinishedPairGetsDotsInItsSecondHalf) {
    BeginPrintJob(kHP);
    EXPECT_EQ(Print24Line(band, 3), 1);
    Decoded d = DecodeStream(kHP, FinishPrintJob(0));
    const DotPage &p = d.pages.at(0);
    const int x = 388 + 214;
    EXPECT_GT(p.Ink(x, 0, x + 111, 23), 0);
    EXPECT_EQ(p.Ink(0, 0, x - 1, 47), 0);
    EXPECT_EQ(p.Ink(x + 112, 0, 1300, 47), 0);
    EXPECT_EQ(p.Ink(0, 24, 1300, 47), 0); // only on the first band
}

// The glyph (font_buffer's layout, 3 bytes a row) against the band at dot column x, over its
// first width columns.
bool BandShows(const uint8_t *band, int x, const uint8_t glyph[72], int width = 24) {
    for (int r = 0; r < 24; r++)
        for (int d = 0; d < width; d++) {
            const bool want = glyph[3 * r + d / 8] & (0x80 >> (d % 8));
            const int c = x + d;
            const bool got = band[r * kBandStride + c / 8] & (0x80 >> (c % 8));
            if (want != got) return false;
        }
    return true;
}

std::string FileBytes(const std::string &path, long at, size_t n) {
    return ReadFile(path).substr((size_t)at, n);
}

// With the 24-dot fonts: characters from stdfont.24, symbols (which it lacks) from the 16-dot
// symbol font enlarged, never blank and never the glyph before them.
TEST_F(PrinterOutput, Big5GlyphsAndThePunctuationFallBack) {
    ResetPrinting(true);
    ASSERT_NE(STD24, nullptr);
    BeginPrintJob(kHP);
    EXPECT_EQ(Prepare24Line("\xA4\xA4\xA1\x41", band, 0), 52); // a character, a comma
    const std::string ch = FileBytes(XQ_SHARE_DIR "/fonts/stdfont.24", 72L * 66, 72);
    EXPECT_TRUE(BandShows(band, 0, (const uint8_t *)ch.data()));
    const std::string comma = FileBytes(XQ_SHARE_DIR "/fonts/spcfont.15", 30, 30);
    uint8_t from[32] = {}, want[72];
    std::memcpy(from, comma.data(), 30);
    Font8_16to24(16, from, want);
    EXPECT_TRUE(BandShows(band, 26, want));
    int ink = 0;
    for (uint8_t b : want) ink += b != 0;
    EXPECT_GT(ink, 0);
}

// Without the 24-dot fonts, Big5 comes from the 16-dot glyphs enlarged.
TEST_F(PrinterOutput, WithoutThe24DotFontBig5IsEnlarged) {
    fs::create_directory("f16");
    fs::create_symlink(XQ_SHARE_DIR "/fonts/stdfont.15", "f16/stdfont.15");
    fs::create_symlink(XQ_SHARE_DIR "/fonts/spcfont.15", "f16/spcfont.15");
    WriteFile("path.et", "f16\n");
    OpenFont();
    ASSERT_EQ(STD24, nullptr);
    ASSERT_NE(STD16, nullptr);
    BeginPrintJob(kEpson);
    EXPECT_EQ(Prepare24Line("\xA4\xA4", band, 10), 36);
    const std::string g = FileBytes(XQ_SHARE_DIR "/fonts/stdfont.15", 30L * 66, 30);
    uint8_t from[32] = {}, want[72];
    std::memcpy(from, g.data(), 30);
    Font8_16to24(16, from, want);
    EXPECT_TRUE(BandShows(band, 10, want));
}

// Single-byte text: ascfont.24 when present, else the 8 x 16 set enlarged with its
// descenders.
TEST_F(PrinterOutput, SingleByteGlyphs) {
    BeginPrintJob(kHP);
    EXPECT_EQ(Prepare24Line("gy", band, 0), 32);
    uint8_t want[72];
    Font8_16to24(8, font8x16 + 16 * 'g', want);
    EXPECT_TRUE(BandShows(band, 0, want, 16)); // the next glyph covers the rest of its box
    int low = 0; // the descender: the rows below the baseline of the enlarged glyph
    for (int r = 20; r < 24; r++) low += band[r * kBandStride] != 0;
    EXPECT_GT(low, 0);

    ResetPrinting(true);
    ASSERT_NE(ASC24, nullptr);
    BeginPrintJob(kHP);
    std::memset(band, 0, sizeof band);
    Prepare24Line("g", band, 8);
    const std::string g = FileBytes(XQ_SHARE_DIR "/fonts/ascfont.24", 48L * 'g', 48);
    uint8_t wide[72] = {};
    for (int r = 0; r < 24; r++) std::memcpy(wide + 3 * r, g.data() + 2 * r, 2);
    EXPECT_TRUE(BandShows(band, 8, wide));
}

// The picture goes beside the text, 24 rows a band, from its first row to its last.
TEST_F(PrinterOutput, ThePictureIsPrintedBesideTheText) {
    BeginPrintJob(kHP);
    for (int r = 0; r < kPictureRows; r++) {
        std::memset(board_picture[r], 0, kPictureStride);
        board_picture[r][r % kPictureStride] = (uint8_t)(0x80 >> (r % 8));
    }
    current_board = kPictureRows;
    int calls = 0;
    while (current_board > 0) {
        Print24Line(band, 0);
        calls++;
    }
    EXPECT_EQ(calls, 14); // 640 rows, 48 a line
    Decoded d = DecodeStream(kHP, FinishPrintJob(0));
    const DotPage &p = d.pages.at(0);
    EXPECT_EQ(p.Ink(0, 0, 2000, 48 * 14), kPictureRows);
    for (int r = 0; r < kPictureRows; r++)
        ASSERT_TRUE(p.Dot(792 + 8 * (r % kPictureStride) + r % 8, r)) << r;
}

TEST_F(PrinterOutput, AfterAnErrorNothingMoreIsKept) {
    BeginPrintJob(kEpson);
    PrnChar('a');
    prn_error = 1;
    PrnChar('b');
    PrnString("cd", 0);
    EXPECT_EQ(prn_job, "a");
    BeginPrintJob(kEpson);
    EXPECT_EQ(prn_error, 0);
}

} // namespace

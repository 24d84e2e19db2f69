// The printed game: the picture against one composed here from the cell and glyph files, the
// lines of moves, variations and remarks, the names beside the board, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "printsetup/print_spool.h"
#include "printsetup/printed_game.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "shared/font_tables.h"
#include "support_decoder.h"
#include "support_printing.h"

namespace {

using Bitmap = std::vector<std::vector<bool>>;

class PrintedGame : public ::testing::Test {
  protected:
    void SetUp() override { ResetPrinting(); }
    void TearDown() override { LeavePrinting(); }
    DotPage Page(GAME *gp, int kind, size_t page = 0) {
        Decoded d = DecodeStream(kind, JobOf(gp, kind));
        EXPECT_EQ(d.error, "");
        if (d.pages.size() <= page) {
            ADD_FAILURE() << "no page " << page;
            return DotPage{};
        }
        return d.pages[page];
    }
};

// Where the picture's left edge lands on the page.
int PictureX(int kind) {
    return BandLeft(kind) + (kind == 1 ? 792 : 936);
}

// The picture of gp's shown position without names, composed from board40.40 and font.24:
// 640 rows of 360 dots.
Bitmap ComposedPicture(const GAME *gp, int set) {
    Bitmap pic(640, std::vector<bool>(360, false));
    const std::string board = ReadFile(XQ_SHARE_DIR "/board40.40");
    const std::string font = ReadFile(XQ_SHARE_DIR "/font.24");
    EXPECT_EQ(board.size(), 18000u);
    EXPECT_EQ(font.size(), 13450u);
    auto bit = [](const std::string &s, size_t at, int stride, int r, int c) {
        return ((uint8_t)s[at + (size_t)(r * stride + c / 8)] & (0x80 >> (c % 8))) != 0;
    };
    // A 24-row glyph: a set's glyph (3 bytes a row) or an Arabic digit (2 bytes, 6 dots in).
    auto glyph = [&](bool arabic, int index, int r, int c) {
        if (arabic) return c >= 6 && c < 22 && bit(font, 12600 + 48 * (size_t)index, 2, r, c - 6);
        return bit(font, 2520 * (size_t)set + 72 * (size_t)index, 3, r, c);
    };
    for (int f = 0; f < 9; f++) {
        for (int band : {2, 13}) {
            const bool arabic = (band == 2) == (gp->color == 1);
            const int n = band == 2 ? f + 1 : 9 - f;
            for (int r = 0; r < 24; r++)
                for (int c = 0; c < 24; c++)
                    if (glyph(arabic, arabic ? n : 13 + n, r, c))
                        pic[(size_t)(40 * band + 7 + r)][(size_t)(40 * f + 8 + c)] = true;
        }
    }
    for (int q = 0; q < 90; q++) {
        bool cell[40][40];
        for (int r = 0; r < 40; r++)
            for (int c = 0; c < 40; c++) cell[r][c] = bit(board, 200 * (size_t)q, 5, r, c);
        const int piece = gp->state[gp->color ? q : 89 - q];
        if (piece) {
            // A black disc, or for red a white one inside the ring.
            for (int r = 0; r < 37; r++)
                for (int c = 0; c + 1 < 40; c++)
                    if (bit(font, 13080, 5, r, c)) cell[1 + r][1 + c] = piece <= 16;
            for (int r = 0; r < 37 && piece > 16; r++)
                for (int c = 0; c + 2 < 40; c++)
                    if (bit(font, 13265, 5, r, c)) cell[1 + r][2 + c] = true;
            for (int r = 0; r < 24; r++)
                for (int c = 0; c < 24; c++)
                    if (glyph(false, piece_font_kind[piece], r, c)) cell[7 + r][8 + c] ^= true;
        }
        for (int r = 0; r < 40; r++)
            for (int c = 0; c < 40; c++)
                pic[(size_t)(40 * (3 + q / 9) + r)][(size_t)(40 * (q % 9) + c)] = cell[r][c];
    }
    return pic;
}

testing::AssertionResult ShowsPicture(const DotPage &page, int x0, const Bitmap &pic) {
    for (int r = 0; r < 640; r++)
        for (int c = 0; c < 360; c++)
            if (page.Dot(x0 + c, r) != pic[(size_t)r][(size_t)c])
                return testing::AssertionFailure() << "picture dot (" << c << ", " << r << ")";
    return testing::AssertionSuccess();
}

void OpeningMoves(GAME *gp) {
    for (const char *m : {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0", "H7-H3", "E2-E6"})
        Play(gp, m);
}

TEST_F(PrintedGame, EpsonAndCanonPrintTheSameInitialPosition) {
    ResetPrinting(true);
    GAME *gp = NewGame();
    setup.prn_current_board = setup.prn_header = setup.prn_board_name = 1;
    Decoded epson = DecodeStream(kEpson, JobOf(gp, kEpson));
    Decoded canon = DecodeStream(kCanon, JobOf(gp, kCanon));
    ASSERT_EQ(epson.error, "");
    ASSERT_EQ(canon.error, "");
    ASSERT_EQ(epson.pages.size(), 1u);
    ASSERT_EQ(canon.pages.size(), 1u);
    EXPECT_EQ(epson.pages[0].rows, canon.pages[0].rows);
    EXPECT_GT(epson.pages[0].Ink(0, 0, 3000, 700), 10000);
}

// The picture, bit for bit, on both resolutions and both orientations, after captures.
TEST_F(PrintedGame, ThePictureIsComposedFromTheCellsAndGlyphs) {
    GAME *gp = NewGame();
    OpeningMoves(gp);
    setup.prn_current_board = 1;
    setup.prn_board_font = 3;
    for (int color : {1, 0}) {
        gp->color = (int8_t)color;
        const Bitmap want = ComposedPicture(gp, 3);
        for (int kind : {kHP, kEpson}) {
            SCOPED_TRACE(color * 10 + kind);
            EXPECT_TRUE(ShowsPicture(Page(gp, kind), PictureX(kind), want));
        }
    }
    EXPECT_EQ(File("board.tmp"), 0); // the picture stays in memory
}

TEST_F(PrintedGame, PclStreamOfAGame) {
    GAME *gp = NewGame();
    OpeningMoves(gp);
    setup.prn_current_board = 1;
    setup.formfeed = 0;
    Decoded d = DecodeStream(kHP, JobOf(gp, kHP));
    ASSERT_EQ(d.error, "");
    const auto &c = d.commands;
    ASSERT_GT(c.size(), 10u);
    EXPECT_EQ(c[0].name, "PCLreset");
    EXPECT_EQ(c[1].name, "PCLres");
    const size_t n = c.size();
    EXPECT_EQ(c[n - 3].name, "PCLend");
    EXPECT_EQ(c[n - 2].name, "FF");
    EXPECT_EQ(c[n - 1].name, "PCLreset");
    // Then rows: x 16, y, start, the row; each row twice, one position apart.
    int rows = 0;
    for (size_t i = 2; i + 3 < n - 3; i += 4) {
        ASSERT_EQ(c[i].name, "PCLx") << i;
        ASSERT_EQ(c[i + 1].name, "PCLy");
        ASSERT_EQ(c[i + 1].value, rows);
        ASSERT_EQ(c[i + 2].name, "PCLraster");
        ASSERT_EQ(c[i + 3].name, "PCLrow");
        ASSERT_EQ(c[i + 3].data.size(), 147u);
        if (rows % 2) {
            ASSERT_EQ(c[i + 3].data, c[i - 1].data);
        }
        rows++;
    }
    EXPECT_EQ(rows, 14 * 96); // the picture decides: 14 lines of 48 rows, each sent twice
    EXPECT_EQ(rows * 4 + 5, (int)n);
}

// A pair of moves on line `line` of the page, pair p, half h: its box holds ink.
int Ink(const DotPage &page, int kind, int line, int x1, int x2) {
    return page.Ink(BandLeft(kind) + x1, LineTop(line), BandLeft(kind) + x2, LineTop(line) + 23);
}

// 13 moves: two lines of three pairs, then the number 7 with one move; each glyph in place.
TEST_F(PrintedGame, ThirteenMovesMakeTwoFullLinesAndOneMove) {
    GAME *gp = NewGame();
    Shuffle(gp, 13);
    const DotPage p = Page(gp, kHP);
    const int set = setup.prn_move_font;
    // Line 0: red moves first.
    EXPECT_TRUE(ShowsGlyph(p, 0, 0, FontGlyph('R', false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 26, 0, FontGlyph('F', false, set)));
    for (int line = 1; line <= 2; line++)
        for (int pair = 0; pair < 3; pair++) {
            SCOPED_TRACE(line * 10 + pair);
            EXPECT_GT(Ink(p, kHP, line, 388 * pair, 388 * pair + 63), 0);        // number
            EXPECT_GT(Ink(p, kHP, line, 388 * pair + 72, 388 * pair + 173), 0);  // first
            EXPECT_GT(Ink(p, kHP, line, 388 * pair + 214, 388 * pair + 315), 0); // second
        }
    // The first pair: "  1." then the red rook 9 + 1 (Chinese numerals) and the black rook
    // 1 + 1 (Arabic digits, 6 dots in).
    const int y = LineTop(1);
    EXPECT_EQ(p.Ink(0, y, 31, y + 23), 0);
    EXPECT_TRUE(ShowsGlyph(p, 32, y, FontGlyph('1', false, 0), 16));
    EXPECT_GT(p.Ink(48, y, 63, y + 23), 0); // "."
    EXPECT_TRUE(
        ShowsGlyph(p, 72, y, FontGlyph(piece_font_kind[gp->entry[1].move.f_pce], false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 98, y, FontGlyph('9', true, set)));
    EXPECT_TRUE(ShowsGlyph(p, 124, y, FontGlyph('a', false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 150, y, FontGlyph('1', true, set)));
    EXPECT_TRUE(
        ShowsGlyph(p, 214, y, FontGlyph(piece_font_kind[gp->entry[2].move.f_pce], false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 240, y, FontGlyph('1', false, set, 6)));
    EXPECT_TRUE(ShowsGlyph(p, 266, y, FontGlyph('a', false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 292, y, FontGlyph('1', false, set, 6)));
    // The second pair's retreats: "b".
    EXPECT_TRUE(ShowsGlyph(p, 388 + 124, y, FontGlyph('b', false, set)));
    // Line 3: "  7." and one move, nothing after it.
    EXPECT_TRUE(ShowsGlyph(p, 32, LineTop(3), FontGlyph('7', false, 0), 16));
    EXPECT_GT(Ink(p, kHP, 3, 72, 173), 0);
    EXPECT_EQ(Ink(p, kHP, 3, 174, 1179), 0);
    EXPECT_EQ(p.Ink(0, LineTop(4), 1300, 2000), 0);
}

TEST_F(PrintedGame, BesideThePictureLinesHoldTwoPairs) {
    GAME *gp = NewGame();
    Shuffle(gp, 60);
    setup.prn_current_board = 1;
    const DotPage p = Page(gp, kEpson);
    for (int line = 1; line <= 13; line++) {
        EXPECT_GT(Ink(p, kEpson, line, 436 + 214, 436 + 315), 0) << line;
        EXPECT_EQ(Ink(p, kEpson, line, 872, 935), 0) << line;
    }
    EXPECT_GT(Ink(p, kEpson, 14, 872, 935), 0); // the picture done: three pairs again
    EXPECT_GT(Ink(p, kEpson, 15, 0, 300), 0);   // pairs 27-29 on line 14, pair 30 here
    EXPECT_EQ(Ink(p, kEpson, 15, 436, 1399), 0);
}

// A variation that replaces the second move of a pair: its line starts with the number, dots
// in the first half and the move in the second; its sibling likewise, each with its header.
TEST_F(PrintedGame, AVariationOfASecondMove) {
    GAME *gp = NewGame();
    Shuffle(gp, 6);
    Vary(gp, "I9-I8");
    const DotPage p = Page(gp, kHP);
    // Line 1: pairs 1, 2 and the first half of 3, its second half dotted.
    EXPECT_GT(Ink(p, kHP, 1, 776 + 72, 776 + 173), 0);
    EXPECT_GT(Ink(p, kHP, 1, 776 + 214, 776 + 325), 0);
    for (int line : {2, 4}) { // "(1.1)", "(1.2)"
        EXPECT_GT(Ink(p, kHP, line, 0, 79), 0);
        EXPECT_EQ(Ink(p, kHP, line, 80, 1179), 0);
    }
    const int rook = piece_font_kind[init_state[0][0]]; // black's rooks, either of them
    for (int line : {3, 5}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(ShowsGlyph(p, 32, LineTop(line), FontGlyph('3', false, 0), 16));
        EXPECT_GT(Ink(p, kHP, line, 72, 183), 0); // "......."
        EXPECT_TRUE(ShowsGlyph(p, 214, LineTop(line), FontGlyph(rook, false, setup.prn_move_font)));
        EXPECT_EQ(Ink(p, kHP, line, 388, 1179), 0);
    }
    EXPECT_EQ(p.Ink(0, LineTop(6), 1300, 2000), 0);
}

// Move numbers in a variation come from the walk: past 255 half-moves the marker's byte
// would give 3 instead of 131. The line after 33 lines starts a page.
TEST_F(PrintedGame, VariationNumbersAreCountedDuringTheWalk) {
    GAME *gp = NewGame();
    Shuffle(gp, 261);
    Vary(gp, "H2-E2");
    Decoded d = DecodeStream(kHP, JobOf(gp, kHP));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pages.size(), 2u);
    const DotPage &p = d.pages[1]; // lines 33 on
    EXPECT_GT(p.Ink(0, 0, 1179, 23), 0);
    const int set = setup.prn_move_font;
    for (int line : {46 - 33, 48 - 33}) {
        SCOPED_TRACE(line);
        const int y = LineTop(line);
        EXPECT_TRUE(ShowsGlyph(p, 0, y, FontGlyph('1', false, 0), 16));
        EXPECT_TRUE(ShowsGlyph(p, 16, y, FontGlyph('3', false, 0), 16));
        EXPECT_TRUE(ShowsGlyph(p, 32, y, FontGlyph('1', false, 0), 16));
        EXPECT_GT(p.Ink(72, y, 173, y + 23), 0);
        EXPECT_EQ(p.Ink(174, y, 1179, y + 23), 0);
    }
    const int y = LineTop(48 - 33);
    EXPECT_TRUE(ShowsGlyph(p, 98, y, FontGlyph('2', true, set)));
    EXPECT_TRUE(ShowsGlyph(p, 124, y, FontGlyph('m', false, set)));
    EXPECT_TRUE(ShowsGlyph(p, 150, y, FontGlyph('5', true, set)));
}

// The current move carries the glyph of "f" when the picture is printed, else not.
TEST_F(PrintedGame, TheCurrentMoveIsMarkedBesideThePicture) {
    GAME *gp = NewGame();
    Shuffle(gp, 3);
    const auto mark = FontGlyph('f', false, setup.prn_move_font);
    const int x = 388 + 142 + 38; // the third move: pair 2, first half
    const Bitmap blank(24, std::vector<bool>(24, false));
    EXPECT_TRUE(ShowsGlyph(Page(gp, kHP), x, LineTop(1), blank));
    setup.prn_current_board = 1;
    EXPECT_TRUE(ShowsGlyph(Page(gp, kHP), x, LineTop(1), mark));
    gp->entry_now = 2; // the cursor on the second move
    const DotPage p = Page(gp, kHP);
    EXPECT_TRUE(ShowsGlyph(p, 2 * 142 + 38, LineTop(1), mark));
    EXPECT_TRUE(ShowsGlyph(p, x, LineTop(1), blank));
}

// A standard remark prints its image on a line of its own; a speaker's line starts a line; a
// short line ends one.
TEST_F(PrintedGame, Remarks) {
    GAME *gp = NewGame();
    Shuffle(gp, 2);
    Remark(gp, 1, "@*\xA5\xBF\xA9\x4D"); // a correct draw
    Remark(gp, 2, "alice: hello\nbob: hi\nplain");
    setup.prn_remark = 1;
    const DotPage p = Page(gp, kHP);
    EXPECT_GT(Ink(p, kHP, 1, 214, 325), 0); // "1. move ......."
    // Line 2: the image, 15 rows of 32 dots, exactly.
    for (int r = 0; r < 24; r++)
        for (int c = 0; c < 1180; c++) {
            const bool want = r < 15 && c < 32 && (rem_font[10][4 * r + c / 8] & (0x80 >> (c % 8)));
            ASSERT_EQ(p.Dot(c, LineTop(2) + r), want) << c << ", " << r;
        }
    EXPECT_GT(Ink(p, kHP, 3, 72, 183), 0); // "1. ....... move"
    EXPECT_GT(Ink(p, kHP, 3, 214, 315), 0);
    EXPECT_GT(Ink(p, kHP, 4, 0, 191), 0); // "alice: hello"
    EXPECT_EQ(Ink(p, kHP, 4, 192, 1179), 0);
    EXPECT_GT(Ink(p, kHP, 5, 0, 191), 0); // "bob: hi" and "plain"
    EXPECT_EQ(Ink(p, kHP, 5, 192, 1179), 0);
    EXPECT_EQ(p.Ink(0, LineTop(6), 1300, 2000), 0);
    setup.prn_remark = 0;
    const DotPage q = Page(gp, kHP);
    EXPECT_EQ(q.Ink(0, LineTop(2), 1300, 2000), 0);
}

// The name of the side to move carries "(  )" with the glyph of "p" inside; a name is cut to
// 15 bytes without splitting a character.
TEST_F(PrintedGame, NamesBesideTheBoard) {
    ResetPrinting(true);
    GAME *gp = NewGame();
    setup.prn_current_board = setup.prn_board_name = 1;
    std::strcpy(gp->red, "\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4\xA4");
    const DotPage cut = Page(gp, kHP);
    gp->red[14] = 0; // seven characters
    const DotPage seven = Page(gp, kHP);
    const int x0 = PictureX(kHP);
    EXPECT_EQ(cut.Ink(x0, 0, x0 + 359, 639), seven.Ink(x0, 0, x0 + 359, 639));
    for (int r = 14 * 40; r < 15 * 40; r++)
        for (int c = 0; c < 360; c++) ASSERT_EQ(cut.Dot(x0 + c, r), seven.Dot(x0 + c, r));
    // Red to move: seven characters and "(  )", 246 dots, centred in the band; "p" 45 dots
    // before the end.
    const auto p = FontGlyph('p', false, setup.prn_board_font);
    EXPECT_TRUE(ShowsGlyph(seven, x0 + 64 + 201, 14 * 40 + 8, p));
    // Black's name ("tester", 96 dots) has none: centred, nothing beyond it.
    EXPECT_GT(seven.Ink(x0 + 132, 48, x0 + 227, 71), 0);
    EXPECT_EQ(seven.Ink(x0 + 228, 48, x0 + 359, 71), 0);
    // Black to move: the mark goes to the top.
    Play(gp, "H2-E2");
    const DotPage after = Page(gp, kHP);
    EXPECT_GT(after.Ink(x0 + 228, 48, x0 + 359, 71), 0);
}

TEST_F(PrintedGame, PlayingGamesAreRefused) {
    for (int type : {0, 1}) {
        GAME *gp = NewGame();
        gp->type = (int8_t)type;
        gp->use = 2;
        GetScreenFlag();
        SetXY(400, 200);
        PrintGame();
        EXPECT_TRUE(HistoryHas("Cannot print a playing game."));
        EXPECT_EQ(SpoolJobs(), 0);
        FreeGame(gp);
        ResetPrinting();
    }
}

// Missing data files refuse the job before it starts; nothing is written.
TEST_F(PrintedGame, MissingFilesRefuseTheJob) {
    GAME *gp = NewGame();
    std::remove("board40.40");
    setup.prn_current_board = 1;
    EXPECT_FALSE(PrintGameTo(gp, kHP, "out.prn"));
    EXPECT_TRUE(HistoryHas("Cannot print: board40.40 is missing or incomplete."));
    EXPECT_EQ(File("out.prn"), 0);
    setup.prn_current_board = 0; // no picture, no need of it
    EXPECT_TRUE(PrintGameTo(gp, kHP, "out.prn"));
    EXPECT_GT(ReadFile("out.prn").size(), 1000u);
    WriteFile("board40.40", std::string(17999, '\0'));
    setup.prn_current_board = 1;
    EXPECT_FALSE(PrintGameTo(gp, kHP, "short.prn"));
    std::remove("font.24");
    setup.prn_current_board = 0;
    EXPECT_FALSE(PrintGameTo(gp, kHP, "nofont.prn"));
    EXPECT_TRUE(HistoryHas("Cannot print: font.24 is missing or incomplete."));
    EXPECT_EQ(File("nofont.prn"), 0);
}

// From the board's button: the dialog's "Print", then the job reaches the port while the
// program waits for input.
TEST_F(PrintedGame, PrintButtonThroughTheDialog) {
    GAME *gp = NewGame();
    OpeningMoves(gp);
    gp->use = 2;
    GetScreenFlag();
    SetXY(400, 200);
    ASSERT_EQ(LoadEvents("click 250 145\n"), "");
    PrintGame();
    EXPECT_EQ(SpoolJobs(), 1);
    for (int i = 0; i < 200 && SpoolJobs() > 0; i++) GetInput();
    EXPECT_EQ(SpoolJobs(), 0);
    Decoded d = DecodeStream(kEpson, ReadFile("lpt1.prn"));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.pages.size(), 1u);
}

} // namespace

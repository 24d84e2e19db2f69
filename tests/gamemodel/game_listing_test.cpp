// The game listing: header, rows of four moves, variations and remarks in the output history,
// the drawing of the rows in the window and their clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "chinesetext/output_window.h"
#include "devices/graph.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/play_settings.h"
#include "shared/pubvar.h"
#include "support_game.h"

namespace {

void User(GAME *gp, const char *text) {
    ForwardMove(gp, Mv(gp->state, text), 0);
}

// One history line as the listing wrote it: text, or a row of moves.
struct Line {
    std::string text;
    int colour = 7;
    bool row = false;
    OUTPUT_ENTRY e{};
};

// The lines stored since the mark (the newest last).
std::vector<Line> Since(const char *mark) {
    int first = kHistoryLines - 1;
    while (first >= 0 && !(output_history[first].len < kListingRow &&
                           std::string(output_history[first].s) == mark))
        first--;
    std::vector<Line> out;
    for (int i = first + 1; i < kHistoryLines; i++) {
        const SCREEN &s = output_history[i];
        Line l;
        l.colour = s.c;
        if (s.len == kListingRow) {
            l.row = true;
            std::memcpy(&l.e, s.s, sizeof l.e);
        } else {
            l.text.assign(s.s, s.len);
        }
        out.push_back(l);
    }
    return out;
}

// A row as text: "1.H2-E2 1.H9-G7 ..... 2.B0-C2" (round and square text per slot).
std::string Slots(const OUTPUT_ENTRY &e) {
    std::string out;
    for (int k = 0; k < 4; k++) {
        if (k) out += ' ';
        if (e.move[k].f_pce == 0) {
            out += ".....";
            continue;
        }
        char sq[6];
        MoveSquareText(e.move[k], sq);
        out += std::to_string(e.round[k]) + "." + sq;
    }
    return out;
}

// The lines since the mark: rows as Slots, text lines as "text/colour".
std::vector<std::string> Listed() {
    std::vector<std::string> got;
    for (const auto &l : Since("-- mark --"))
        got.push_back(l.row ? Slots(l.e) : l.text + "/" + std::to_string(l.colour));
    return got;
}

class Listing : public ::testing::Test {
  protected:
    void SetUp() override {
        AllocateHistory();
        InitialBoardButtons();
        InitialListing();
        no_echo_string = 1; // stored, not drawn, unless a test draws
        offset_oh = 0;
        OH = 26;
        screen_flag = 0;
        setup.note_color = 2;
        saved_ = game[0];
    }
    void TearDown() override {
        no_echo_string = 0;
        game[0] = saved_;
    }
    // A local game shown on the given half with the moves played.
    GamePtr Shown(int use, std::initializer_list<const char *> moves) {
        auto gp = NewGame();
        gp->type = 3;
        gp->use = 1;
        gp->game = -1;
        gp->branch_now = gp->total_branch = 1;
        for (const char *m : moves) User(gp.get(), m);
        gp->use = (int8_t)use;
        std::strcpy(gp->subject, "A game");
        std::strcpy(gp->red, "Red");
        std::strcpy(gp->black, "Black");
        std::strcpy(gp->date, "2024-05-01");
        game[0] = gp.get();
        return gp;
    }
    GAME *saved_ = nullptr;
};

TEST_F(Listing, FiveMovesMakeARowOfFourAndARowOfOne) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0"});
    MarkHistory();
    ListGame(gp.get(), 1);
    const auto lines = Since("-- mark --");
    ASSERT_EQ(lines.size(), 8u);
    const char *header[] = {"SUBJECT A game", "RESULT  Unknown",    "RED     Red",
                            "BLACK   Black",  "DATE    2024-05-01", "PLACE   "};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(lines[i].text, header[i]);
        EXPECT_EQ(lines[i].colour, 15);
    }
    ASSERT_TRUE(lines[6].row && lines[7].row);
    EXPECT_EQ(Slots(lines[6].e), "1.H2-E2 1.H9-G7 2.H0-G2 2.I9-H9");
    EXPECT_EQ(Slots(lines[7].e), "3.I0-H0 ..... ..... .....");
    const int x1[] = {32, 88, 176, 232};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(lines[6].e.x1[k], x1[k]);
        EXPECT_EQ(lines[6].e.x2[k], x1[k] + 40);
        EXPECT_EQ(lines[6].e.entry_now[k], k + 1);
        EXPECT_EQ(lines[7].e.x1[k], x1[k]);
    }
    EXPECT_EQ(lines[6].e.gp, gp.get());
    EXPECT_EQ(lines[7].e.entry_now[0], 5);
    EXPECT_EQ(lines[6].colour, 7);
    EXPECT_EQ(offset_oh, 0);

    MarkHistory();
    ListGame(gp.get(), 0); // without the header
    EXPECT_EQ(Since("-- mark --").size(), 2u);
}

TEST_F(Listing, GameOnTheLeftHalfIsListedInTheRightPart) {
    auto gp = Shown(3, {"H2-E2", "H9-G7"});
    InsertRemark(gp.get(), &gp->remark_index[2], "A remark");
    MarkHistory();
    ListGame(gp.get(), 1);
    const auto lines = Since("-- mark --");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].text, std::string(41, ' ') + "SUBJECT A game");
    ASSERT_TRUE(lines[6].row);
    const int x1[] = {360, 416, 504, 560};
    for (int k = 0; k < 4; k++) EXPECT_EQ(lines[6].e.x1[k], x1[k]);
    EXPECT_EQ(lines[7].text, std::string(40, ' ') + "A remark");
    EXPECT_EQ(lines[7].colour, 2);
}

TEST_F(Listing, VariationsHaveHeadersAndStartInTheirMovesSlot) {
    auto gp = Shown(1, {"H2-E2", "H9-G7", "H0-G2", "B9-C7"});
    ToHere(gp.get(), 2);
    User(gp.get(), "B0-C2"); // 1.2 beside m3 m4
    ToHere(gp.get(), 4);
    User(gp.get(), "A6-A5"); // 2.2 beside m4 inside 1.1
    gp->use = 2;
    MarkHistory();
    ListGame(gp.get(), 0);
    const std::vector<std::string> got = Listed();
    const std::vector<std::string> want = {
        "1.H2-E2 1.H9-G7 ..... .....", "1.1/14",   "..... ..... 2.H0-G2 .....", "  2.1/14",
        "..... ..... ..... 2.B9-C7",   "  2.2/14", "..... ..... ..... 2.A6-A5", "1.2/14",
        "..... ..... 2.B0-C2 .....",
    };
    EXPECT_EQ(got, want);
}

// Round numbers come from the moves walked: a variation after 258 half-moves starts in round
// 130 (the marker keeps only the low 8 bits of its count).
TEST_F(Listing, RoundNumbersPassTwoHundredAndFiftyFiveHalfMoves) {
    auto gp = Shown(1, {});
    const char *cycle[] = {"B0-C2", "B9-C7", "C2-B0", "C7-B9"};
    for (int i = 0; i < 260; i++) User(gp.get(), cycle[i % 4]);
    ToHere(gp.get(), 258);
    User(gp.get(), "A0-A1");
    ASSERT_EQ(gp->entry[259].branch.hand_no, 258 & 0xFF);
    gp->use = 2;
    MarkHistory();
    ListGame(gp.get(), 0);
    const auto lines = Since("-- mark --");
    ASSERT_GE(lines.size(), 5u);
    const auto &last = lines.back(); // the second variation: A0-A1
    ASSERT_TRUE(last.row);
    EXPECT_EQ(Slots(last.e), "..... ..... 130.A0-A1 .....");
    EXPECT_EQ(lines[lines.size() - 2].text, "1.2");
    EXPECT_EQ(Slots(lines[lines.size() - 3].e), "..... ..... 130.C2-B0 130.C7-B9");
    EXPECT_EQ(Slots(lines[lines.size() - 5].e), "129.B0-C2 129.B9-C7 ..... .....");
}

TEST_F(Listing, RemarksFollowTheirMoveAndStandardRemarksLoseTheirMarker) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2"});
    InsertRemark(gp.get(), &gp->remark_index[0], "At the start");
    InsertRemark(gp.get(), &gp->remark_index[2], std::string(50, 'x').c_str());
    InsertRemark(gp.get(), &gp->remark_index[3], "@*\xAC\xF5\xA4\xE8"); // a standard remark
    MarkHistory();
    ListGame(gp.get(), 0);
    const std::vector<std::string> got = Listed();
    const std::vector<std::string> want = {
        "At the start/2",
        "1.H2-E2 1.H9-G7 ..... .....",
        std::string(40, 'x') + "/2",
        std::string(10, 'x') + "/2",
        "..... ..... 2.H0-G2 .....",
        "\xAC\xF5\xA4\xE8/2",
    };
    EXPECT_EQ(got, want);

    MarkHistory();
    int count = 5;
    ShowRemark(&gp->remark[gp->remark_index[2]], 1, &count);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(Since("-- mark --")[0].text, std::string(40, ' ') + std::string(40, 'x'));
}

TEST_F(Listing, LongHeaderFieldsAreCutBetweenCharacters) {
    auto gp = Shown(3, {"H2-E2"});
    // 31 bytes fit beside the 41 blanks and the label; a Big5 character would straddle 31.
    std::string subject = std::string(30, 's') + "\xA4\x40\xA4\x40";
    std::strcpy(gp->subject, subject.c_str());
    MarkHistory();
    ListGame(gp.get(), 1);
    const auto lines = Since("-- mark --");
    EXPECT_EQ(lines[0].text, std::string(41, ' ') + "SUBJECT " + std::string(30, 's'));
    EXPECT_EQ(lines[1].text, std::string(41, ' ') + "RESULT  Unknown");
}

TEST_F(Listing, ClickOnARowGoesToThatMoveWhileTheRowStillDescribesIt) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0"});
    ListGame(gp.get(), 0);
    const SCREEN first = output_history[kHistoryLines - 2];
    ASSERT_EQ(first.len, kListingRow);
    click_listing_row(176 + 20, &first); // slot 2: m3
    EXPECT_EQ(gp->entry_now, 3);
    EXPECT_EQ(gp->hand_no, 3);
    click_listing_row(32, &first); // slot 0's left edge
    EXPECT_EQ(gp->entry_now, 1);

    int beeps = plat::beep_count;
    click_listing_row(150, &first); // between the slots
    EXPECT_EQ(gp->entry_now, 1);
    EXPECT_EQ(plat::beep_count, beeps + 1);

    struct {
        const char *what;
        void (*change)(GAME *);
    } cases[] = {
        {"moves deleted",
         [](GAME *g) {
             ToHere(g, 2);
             DeleteMove(g);
         }},
        {"hidden", [](GAME *g) { g->use = 1; }},
        {"another position in the book", [](GAME *g) { g->pos[4] = 99; }},
        {"no longer a game record", [](GAME *) { game[0] = nullptr; }},
    };
    for (const auto &c : cases) {
        auto g = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "I9-H9"});
        ListGame(g.get(), 0);
        const SCREEN row = output_history[kHistoryLines - 1];
        c.change(g.get());
        const int entry = g->entry_now;
        MarkHistory();
        beeps = plat::beep_count;
        click_listing_row(232 + 8, &row); // slot 3: m4
        EXPECT_STREQ(LastLine(), "Please click \"List\" again.") << c.what;
        EXPECT_EQ(LastColour(), 12);
        EXPECT_EQ(plat::beep_count, beeps + 1);
        EXPECT_EQ(g->entry_now, entry) << c.what;
    }
}

// A window of listing rows drawn from the history, beside no board and beside a board on the
// right; the shot is kept in the build tree for a look.
TEST_F(Listing, RowsAreDrawnWithRoundsGlyphsAndPlaceholders) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "B9-C7", "I0-H0"});
    ToHere(gp.get(), 2);
    User(gp.get(), "B0-C2");
    auto left = Shown(3, {"C3-C4", "G6-G5"});
    ListGame(gp.get(), 1);
    ListGame(left.get(), 0);
    for (int i = 0; i < 3; i++) MarkHistory();
    no_echo_string = 0;
    screen_flag = 0; // ToHere brought the halves up to date from game[0]: drawn beside none
    std::memset(plat::frame, 0, sizeof plat::frame);
    PrintString(2);
    const std::string shot = std::string(XQ_BUILD_DIR) + "/listing_rows.png";
    ASSERT_TRUE(plat::SavePng(shot.c_str()));

    // Which colours a box of the screen holds.
    auto colours = [](int x1, int y1, int x2, int y2) {
        std::string found;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                const char c = (char)('a' + plat::frame[y][x]);
                if (found.find(c) == std::string::npos) found += c;
            }
        std::sort(found.begin(), found.end());
        return found;
    };
    // From the bottom: three plain lines, the left game's row, then the right game's rows
    // ("1.2"'s row with m3' in slot 2).
    int y = 16 * 22;
    EXPECT_EQ(colours(360, y, 375, y + 15), "am"); // red pawn glyph (colour 12) at slot 0
    EXPECT_EQ(colours(376, y, 399, y + 15), "ah"); // its move text in colour 7
    EXPECT_EQ(colours(328, y, 359, y + 15), "ah"); // the round number in colour 7
    EXPECT_EQ(colours(416, y, 431, y + 15), "al"); // black pawn glyph (colour 11) at slot 1
    EXPECT_EQ(colours(0, y, 319, y + 15), "a");    // nothing in the left part
    y = 16 * 21;
    EXPECT_EQ(colours(32, y, 71, y + 15), "ah");   // "....." in colour 7
    EXPECT_EQ(colours(176, y, 191, y + 15), "am"); // red horse glyph
    EXPECT_EQ(colours(192, y, 215, y + 15), "ah"); // "8+7"

    // A board on the right: the left game's row is not drawn where the board stands.
    screen_flag = 2;
    std::memset(plat::frame, 0, sizeof plat::frame);
    PrintString(0);
    EXPECT_EQ(colours(320, 16 * 22, 639, 16 * 22 + 15), "a");
    EXPECT_EQ(colours(176, 16 * 21, 191, 16 * 21 + 15), "am");
}

// The move list: the listing drawn on the free half beside a single board, following the game.
class MoveList : public Listing {
  protected:
    void SetUp() override {
        Listing::SetUp();
        play_settings.move_list = 1;
        no_echo_string = 0;
        std::memset(plat::frame, 0, sizeof plat::frame);
    }
    void TearDown() override {
        play_settings = PlaySettings{};
        game[1] = nullptr;
        Listing::TearDown();
        GetScreenFlag();
    }
    // The colours found in a box of the screen, sorted ('a' + colour).
    static std::string Colours(int x1, int y1, int x2, int y2) {
        std::string found;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                const char c = (char)('a' + plat::frame[y][x]);
                if (found.find(c) == std::string::npos) found += c;
            }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The panel rows (0..22) holding the inverted mark of the shown position's move.
    static std::vector<int> MarkedRows(int x0) {
        std::vector<int> rows;
        for (int k = 0; k < 23; k++)
            if (Colours(x0, 16 * k, x0 + 319, 16 * k + 15).find('p') != std::string::npos)
                rows.push_back(k);
        return rows;
    }
};

TEST_F(MoveList, ItsLinesAreTheListingsWithoutTheHeaderAndLeaveTheHistoryAlone) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "B9-C7", "I0-H0"});
    ToHere(gp.get(), 2);
    User(gp.get(), "B0-C2");
    gp->use = 2;
    MarkHistory();
    ListGame(gp.get(), 0);
    const std::vector<std::string> listed = Listed();
    MarkHistory();
    const std::vector<SCREEN> &lines = BuildMoveList(gp.get());
    EXPECT_TRUE(Listed().empty()); // nothing was stored
    std::vector<std::string> built;
    for (const SCREEN &l : lines) {
        if (l.len == kListingRow) {
            OUTPUT_ENTRY e;
            std::memcpy(&e, l.s, sizeof e);
            built.push_back(Slots(e));
        } else {
            built.push_back(std::string(l.s, l.len) + "/" + std::to_string(l.c));
        }
    }
    EXPECT_EQ(built, listed);
    EXPECT_EQ(built.size(), 6u); // two rows of the line, a variation's header and row, ...
}

// The panel takes the free half only with the setting on and exactly one board shown.
TEST_F(MoveList, ThePanelsHalf) {
    struct {
        int setting, use_a, use_b, panel;
    } cases[] = {
        {1, 2, 1, 3}, // a board on the right: the panel on the left
        {1, 3, 1, 2}, // a board on the left: the panel on the right
        {1, 2, 3, 0}, // two boards
        {1, 1, 1, 0}, // no board
        {0, 2, 1, 0}, // the setting off
        {0, 3, 1, 0},
    };
    for (const auto &c : cases) {
        play_settings.move_list = c.setting;
        auto a = Shown(c.use_a, {"H2-E2"});
        auto b = Shown(c.use_b, {"C3-C4"});
        game[0] = a.get();
        game[1] = b.get();
        GetScreenFlag();
        EXPECT_EQ(window_panel, c.panel) << c.setting << c.use_a << c.use_b;
        game[1] = nullptr;
    }
}

// Drawn beside a board on the right: the rows on the left half, the shown move marked; redrawn
// after a move and after stepping, not drawn again while nothing changed.
TEST_F(MoveList, ItFollowsTheGameAndAClickShowsThatPosition) {
    auto gp = Shown(2, {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0"});
    GetScreenFlag();
    ASSERT_EQ(window_panel, 3);
    MoveListService();
    const std::string shot = std::string(XQ_BUILD_DIR) + "/move_list_panel.png";
    ASSERT_TRUE(plat::SavePng(shot.c_str()));
    EXPECT_EQ(Colours(0, 16, 30, 31), "ah");    // row 1: round 3 in colour 7
    EXPECT_EQ(Colours(88, 16, 319, 31), "ah");  // "....." in the empty slots
    EXPECT_EQ(Colours(176, 0, 191, 15), "am");  // row 0: m3, a red horse glyph
    EXPECT_EQ(MarkedRows(0), std::vector<int>{1}); // the shown position: m5 on row 1
    EXPECT_NE(Colours(32, 16, 72, 31).find('p'), std::string::npos);
    EXPECT_EQ(Colours(320, 0, 639, 381), "a"); // nothing drawn on the board's half

    std::memset(plat::frame, 0, sizeof plat::frame);
    MoveListService(); // nothing changed: not drawn again
    EXPECT_EQ(Colours(0, 0, 319, 381), "a");

    User(gp.get(), "C6-C5"); // the opponent's answer arrives
    MoveListService();
    EXPECT_EQ(MarkedRows(0), std::vector<int>{1}); // the mark moved to m6 beside m5
    EXPECT_EQ(Colours(32, 16, 72, 31).find('p'), std::string::npos);
    EXPECT_NE(Colours(88, 16, 128, 31).find('l'), std::string::npos); // a black glyph
    EXPECT_EQ(Colours(176, 16, 319, 31), "ah");

    // A click on m3 (row 0, slot 2) shows that position, and the panel follows.
    click_side_panel(176 + 20, 8);
    EXPECT_EQ(gp->entry_now, 3);
    MoveListService();
    EXPECT_EQ(MarkedRows(0), std::vector<int>{0});
    // Below the rows, and between the slots, a click does nothing.
    click_side_panel(176 + 20, 16 * 10);
    click_side_panel(150, 8);
    EXPECT_EQ(gp->entry_now, 3);
}

// A long game on the left half: the rows on the right half, scrolled to the shown move.
TEST_F(MoveList, ALongGameIsScrolledToTheShownMove) {
    const char *cycle[] = {"B0-C2", "B9-C7", "C2-B0", "C7-B9"};
    auto gp = Shown(3, {});
    for (int i = 0; i < 120; i++) User(gp.get(), cycle[i % 4]); // 30 rows
    GetScreenFlag();
    ASSERT_EQ(window_panel, 2);
    std::memset(plat::frame, 0, sizeof plat::frame); // the moves drew the board
    MoveListService();
    ASSERT_TRUE(plat::SavePng((std::string(XQ_BUILD_DIR) + "/move_list_long.png").c_str()));
    EXPECT_EQ(MarkedRows(320), std::vector<int>{22}); // the last row at the bottom
    EXPECT_EQ(Colours(0, 0, 319, 381), "a");
    ToHere(gp.get(), 3);
    MoveListService();
    EXPECT_EQ(MarkedRows(320), std::vector<int>{0});
    ToHere(gp.get(), 60); // row 14 of 30: in the middle
    MoveListService();
    EXPECT_EQ(MarkedRows(320), std::vector<int>{11});
}

// With the panel the output window keeps to its lower rows, as beside two boards; without the
// setting it draws beside the board as before.
TEST_F(MoveList, TheOutputWindowLeavesThePanelsRows) {
    auto gp = Shown(2, {"H2-E2"});
    for (int i = 0; i < 30; i++) InsertHistory("a line of the window", 14);
    for (int setting : {0, 1}) {
        play_settings.move_list = setting;
        GetScreenFlag();
        show_side_panel = nullptr; // the window's own rows only
        std::memset(plat::frame, 0, sizeof plat::frame);
        PrintString(2);
        EXPECT_EQ(Colours(0, 0, 319, 16 * 23 + 15), setting ? "a" : "ao") << setting;
        EXPECT_EQ(Colours(0, 16 * 24, 319, 16 * 25 + 15), "ao") << setting;
        InitialListing();
    }
}

// A variation's header line is drawn on the panel's half in its colour, on either half.
TEST_F(MoveList, VariationHeadersAreDrawnOnThePanelsHalf) {
    for (int use : {2, 3}) {
        auto gp = Shown(1, {"H2-E2", "H9-G7", "H0-G2"});
        ToHere(gp.get(), 2);
        User(gp.get(), "B0-C2"); // the header "1.1" on row 1, "1.2" on row 3
        gp->use = (int8_t)use;
        GetScreenFlag();
        std::memset(plat::frame, 0, sizeof plat::frame);
        MoveListService();
        const int x0 = use == 2 ? 0 : 320;
        ASSERT_TRUE(plat::SavePng(
            (std::string(XQ_BUILD_DIR) + "/move_list_branches_" + std::to_string(use) + ".png")
                .c_str()));
        EXPECT_EQ(Colours(x0, 16, x0 + 319, 31), "ao") << use;
        EXPECT_EQ(Colours(x0, 48, x0 + 319, 63), "ao") << use;
        EXPECT_EQ(Colours(320 - x0, 0, 639 - x0, 381), "a") << use; // the board's half
    }
}

} // namespace

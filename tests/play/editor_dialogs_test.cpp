// The position editor and the header dialog driven through the board's buttons: pieces from
// the palette and cleared with the right button, a refused position with its square marked,
// a position entered with red at the top, and the header's fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "connection/support_connection.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "support_play.h"

namespace {

int Sq(const char *t) {
    return 9 * ('9' - t[1]) + (t[0] - 'A');
}

std::string Click(int x, int y, int button = 1) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) +
           "\n";
}

// The right half's buttons and the editor's panel (the first game is on the right half).
constexpr int kX0 = 320;
const std::string kEdit = Click(kX0 + 20, 27);
const std::string kHeader = Click(kX0 + 170, 27);
const std::string kOk = Click(kX0 + 288, 51);
const std::string kFull = Click(kX0 + 252, 51);
const std::string kClearAll = Click(kX0 + 267, 11);
const std::string kSideGo = Click(kX0 + 267, 31);
// Closes a message box: the box first waits for a poll without input, and what follows waits
// until it has been put away.
const std::string kAnyKey = "wait 1\nkey 0x1C0D\nwait 1\n";

// Drags palette piece k (0 king .. 6 pawn) of a side onto a square of gp's board.
std::string FromPalette(const GAME *gp, int k, bool red, const char *square) {
    const int x = kX0 + 33 * k + 16, y = red ? 45 : 15;
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\ndown 1\nmove " +
           std::to_string(x) + " 150\n" + MoveTo(gp, square) + "up\n";
}

using Editor = PlayTest;

TEST_F(Editor, ATooManyPiecesFaultIsMarkedAndThePointerPutOnIt) {
    setup.cursor_color = 14;
    GAME *gp = NewLocalGame();
    // A third red cannon on E1; OK names it; the pointer is left on it, so a right press there
    // takes it off again, and the position is the initial one.
    Run(kEdit + FromPalette(gp, 5, true, "E1") + kOk + kAnyKey + "shot fault.png\n" +
        "down 2\nup\n" + kOk);
    GAME *now = rg;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(edit_game, 0);
    EXPECT_EQ(now->type, 3);
    EXPECT_EQ(std::memcmp(now->state, init_state, kSquares), 0);
    EXPECT_EQ(now->middle_end, 0);
    // The mark: the corners of E1's cell in the cursor colour.
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng("fault.png", rgb, w, h));
    uint8_t want[3];
    plat::ShownRGB(14, want);
    const Point e1 = At(now, "E1");
    const size_t at = 3 * ((size_t)(e1.y - 15) * (size_t)w + (size_t)(e1.x - 16));
    EXPECT_EQ(std::memcmp(&rgb[at], want, 3), 0);
}

TEST_F(Editor, AMissingKingIsRefusedThenThePositionIsBuilt) {
    GAME *gp = NewLocalGame();
    // Cleared, OK refused; a king each and a red rook, black to move; accepted.
    Run(kEdit + kClearAll + kOk + kAnyKey + FromPalette(gp, 0, true, "E0") +
        FromPalette(gp, 0, false, "D9") + FromPalette(gp, 3, true, "A5") + kSideGo + kOk);
    GAME *now = rg;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(edit_game, 0);
    EXPECT_EQ(now->state[Sq("E0")], 17);
    EXPECT_EQ(now->state[Sq("D9")], 1);
    EXPECT_EQ(now->state[Sq("A5")], 22);
    EXPECT_EQ(now->piece_pos[22], Sq("A5"));
    EXPECT_EQ(now->piece_pos[23], kOffBoard);
    EXPECT_EQ(now->black_first, 1);
    EXPECT_EQ(now->middle_end, 1);
    EXPECT_EQ(now->color, 1);
}

TEST_F(Editor, RedAtTheTopIsStoredTurnedOverAndLooksTheSame) {
    GAME *gp = NewLocalGame();
    Run(kEdit + kClearAll + FromPalette(gp, 0, true, "E9") + FromPalette(gp, 0, false, "E0") +
        FromPalette(gp, 6, true, "C6") + kOk);
    GAME *now = rg;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(edit_game, 0);
    EXPECT_EQ(now->color, 0);
    EXPECT_EQ(now->state[Sq("E0")], 17);
    EXPECT_EQ(now->state[Sq("E9")], 1);
    EXPECT_EQ(now->state[Sq("G3")], 28);
    // Turned, it is drawn where it was entered: the red king in the top row of the board.
    const Point king = At(now, "E0");
    EXPECT_EQ(king.y, kBoardTop + 15);
    EXPECT_EQ(king.x, kX0 + 4 * kCellWidth + 16);
    const int body = Pixel(king.x - 12, king.y);
    EXPECT_TRUE(body == 5 || body == 4) << body;
}

TEST_F(Editor, TheRightButtonClearsAPiece) {
    GAME *gp = NewLocalGame();
    Run(kEdit + MoveTo(gp, "H2") + "down 2\nup\n" + MoveTo(gp, "B0") + "down 2\nup\n" + kOk);
    GAME *now = rg;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->state[Sq("H2")], 0);
    EXPECT_EQ(now->state[Sq("B0")], 0);
    EXPECT_EQ(now->piece_pos[27], kOffBoard);
    EXPECT_EQ(now->piece_pos[24], Sq("H0")); // the horse left is the first of its kind
    EXPECT_EQ(now->piece_pos[25], kOffBoard);
    EXPECT_EQ(now->middle_end, 1);
}

TEST_F(Editor, AnUnsavedGameIsEditedOnlyWhenTheUserSaysSo) {
    GAME *gp = NewLocalGame();
    gp->change = 1;
    Run(kEdit + Click(337, 245)); // No
    EXPECT_EQ(rg, gp);
    EXPECT_EQ(gp->use, 2);
    EXPECT_EQ(gp->change, 1);
    EXPECT_EQ(edit_game, 0);
    Run(kEdit + Click(257, 245) + kOk); // Yes: a new game holds the position
    ASSERT_NE(rg, nullptr);
    EXPECT_EQ(rg->change, 0);
    EXPECT_EQ(std::memcmp(rg->state, init_state, kSquares), 0);
}

TEST_F(Editor, NotForAGamePlayedOnTheServer) {
    GAME *gp = NewLocalGame();
    gp->type = 1;
    ShowGame(gp);
    Run(kEdit + kHeader);
    EXPECT_EQ(Line(0), "Sorry: Z-Aduv or a playing game.");
    EXPECT_EQ(Colour(0), 12);
    EXPECT_EQ(Line(1), "Sorry: Z-Aduv or a playing game.");
    EXPECT_EQ(edit_game, 0);
    EXPECT_EQ(rg, gp);
}

// The header dialog's rows (row r at y 128 + 30 r) and its close box.
std::string Row(int r) {
    return Click(300, 128 + 30 * r + 8);
}
const std::string kClose = Click(17, 96);

using HeaderDialog = PlayTest;

TEST_F(HeaderDialog, FieldsAreEditedAndThePlaceIsRemembered) {
    GAME *gp = NewLocalGame();
    std::strcpy(gp->place, "Hall");
    // The red name is current at first; a single blank empties the place; a new date.
    Run(kHeader + "esc\ntype Wang Jia-liang the elder\nenter\n" + Row(2) + "esc\ntype  \nenter\n" +
        Row(3) + "esc\ntype 1999-09-09\nenter\n" + kClose);
    EXPECT_STREQ(gp->red, "Wang Jia-liang t");
    EXPECT_STREQ(gp->place, "");
    EXPECT_STREQ(gp->date, "1999-09-09");
    EXPECT_STREQ(game_date, "1999-09-09");
    EXPECT_EQ(gp->change, 1);
    EXPECT_EQ(no_echo_string, 0);

    // The place typed last is offered to a game without one.
    Run(kHeader + Row(2) + "esc\ntype Taipei\nenter\n" + kClose);
    EXPECT_STREQ(gp->place, "Taipei");
    GAME *other = NewLocalGame(); // on the left half
    ASSERT_EQ(other->use, 3);
    other->place[0] = 0;
    Run(Click(170, 27) + kClose);
    EXPECT_STREQ(other->place, "Taipei");
}

TEST_F(HeaderDialog, AClickOutsideTheRowsBeeps) {
    NewLocalGame();
    const int beeps = plat::beep_count;
    Run(kHeader + Click(300, 360) + kClose);
    EXPECT_GT(plat::beep_count, beeps);
}

} // namespace

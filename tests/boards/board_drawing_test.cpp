// The board window's drawing: the board and its pieces against a picture composed from the
// tables, the last-move mark, moves drawn in place, the scroll bar and the header.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "support_boards.h"

namespace {

class BoardDrawing : public ::testing::Test {
  protected:
    void SetUp() override { ResetBoards(); }
    void TearDown() override { LeaveBoards(); }
};

// Screen cell (row, column) of a square as a game of the given colour shows it.
int CellX(int x0, const GAME *gp, int s) {
    int j, k;
    SquareCell(gp, s, &j, &k);
    return x0 + 33 * k;
}
int CellY(const GAME *gp, int s) {
    int j, k;
    SquareCell(gp, s, &j, &k);
    return 78 + 30 * j;
}

TEST_F(BoardDrawing, BoardAndPiecesAsTheTablesDrawThem) {
    // The start position with red at the bottom, then turned ("RB"), then after a move with
    // its mark; on both halves.
    struct Case {
        const char *name;
        bool turned;
        const char *move;
    } cases[] = {
        {"start, red below", false, nullptr},
        {"start, turned", true, nullptr},
        {"after a capture, mark", false, "H2-H9"},
        {"after a move, turned, mark", true, "B2-E2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetBoards();
        GAME *right = OpenGame();
        GAME *left = OpenGame();
        for (GAME *gp : {right, left}) {
            if (c.move) PlayMove(gp, c.move);
            const int x0 = HalfX(gp);
            if (c.turned) {
                PointAndPress(x0 + 310, 40, 1); // on "RB"
                SwitchColor();
                EXPECT_EQ(gp->color, 0);
            } else {
                ShowGame(gp);
            }
            EXPECT_TRUE(ShowsPicture(ComposedBoard(gp, c.move != nullptr, 12), x0));
        }
    }
}

// The lines of an empty board at points written down from the board's layout, not from the
// drawing's own tables: corners, the palace centre, a cannon point, a pawn point on the edge
// and the river.
TEST_F(BoardDrawing, EmptyBoardLinesAtKnownPoints) {
    GAME *gp = OpenGame();
    std::memset(gp->state, 0, sizeof gp->state);
    DrawGame(gp);
    struct Point {
        int j, k, dx, dy, colour;
    } points[] = {
        // top-left corner: the top line from x 16, the left line from y 16
        {0, 0, 16, 14, 10},
        {0, 0, 32, 15, 10},
        {0, 0, 15, 14, 13},
        {0, 0, 16, 13, 13},
        {0, 0, 17, 29, 10},
        {0, 0, 18, 16, 13},
        // palace centre: the diagonal down-right from the corner, two pixels wide
        {1, 4, 7, 7, 10},
        {1, 4, 8, 7, 10},
        {1, 4, 9, 7, 13},
        {1, 4, 6, 7, 13},
        // cannon point: the strokes of its four corners
        {2, 1, 12, 6, 10},
        {2, 1, 12, 11, 10},
        {2, 1, 7, 11, 10},
        {2, 1, 12, 5, 13},
        {2, 1, 6, 11, 13},
        {2, 1, 13, 6, 13},
        {2, 1, 21, 24, 10},
        {2, 1, 26, 19, 10},
        {2, 1, 27, 19, 13},
        // pawn point on the left edge: strokes on the right side only
        {3, 0, 21, 6, 10},
        {3, 0, 20, 6, 13},
        {3, 0, 26, 11, 10},
        {3, 0, 27, 11, 13},
        {3, 0, 12, 6, 13},
        {3, 0, 16, 3, 10},
        // the river: the files stop at its banks
        {4, 3, 16, 14, 10},
        {4, 3, 16, 20, 13},
        {5, 3, 16, 5, 13},
        {5, 3, 17, 16, 10},
        // bottom-right corner
        {9, 8, 0, 14, 10},
        {9, 8, 17, 15, 10},
        {9, 8, 18, 14, 13},
        {9, 8, 16, 13, 10},
        {9, 8, 16, 16, 13},
        {9, 8, 17, 0, 10},
    };
    for (const Point &p : points) {
        const int x = 320 + 33 * p.k + p.dx, y = 78 + 30 * p.j + p.dy;
        EXPECT_EQ(plat::frame[y][x], p.colour)
            << "cell " << p.j << "," << p.k << " + " << p.dx << "," << p.dy;
    }
}

TEST_F(BoardDrawing, TurnedBoardShowsRedAtTheTopWithTheLinesInPlace) {
    GAME *gp = OpenGame();
    const Picture upright = ComposedBoard(gp, false, 12);
    PointAndPress(400, 200, 1);
    SwitchColor();
    // The red king (piece 17 on E0) is in the top row now, the black king at the bottom.
    EXPECT_EQ(CellY(gp, 85), 78);
    EXPECT_EQ(CellY(gp, 4), 78 + 30 * 9);
    EXPECT_EQ(plat::frame[78 + 15][CellX(320, gp, 85) + 16], 5); // a red disc
    // An empty point keeps the lines of its screen position: the river cells look alike.
    const Picture turned = ComposedBoard(gp, false, 12);
    for (int y = 4 * 30; y < 6 * 30; y++) EXPECT_EQ(turned[(size_t)y], upright[(size_t)y]);
    EXPECT_TRUE(ShowsPicture(turned, 320));
}

TEST_F(BoardDrawing, NoMarkBeforeTheFirstMove) {
    GAME *gp = OpenGame();
    EXPECT_EQ(CountColour(320, 78, 616, 378, 12), 0);
    PlayMove(gp, "H2-E2");
    ShowGame(gp);
    // The mark is the corners of E2's cell outside the disc, and of H2's, where the move began.
    int corners = 0;
    for (int r = 0; r < 30; r++) corners += 2 * curmask_left[r];
    for (int s : {9 * 7 + 4, 9 * 7 + 7}) {
        const int x = CellX(320, gp, s), y = CellY(gp, s);
        EXPECT_EQ(CountColour(x, y, x + 32, y + 29, 12), corners) << s;
    }
    EXPECT_EQ(CountColour(320, 78, 616, 378, 12), 2 * corners);
}

TEST_F(BoardDrawing, AKingInCheckIsMarked) {
    // Without the black pawn on E6, the central cannon checks over the red pawn on E3: the
    // black king's cell is marked (in yellow, the cursor having red); once an advisor blocks
    // the line the mark is gone.
    GAME *gp = OpenGame();
    gp->state[9 * 3 + 4] = 0;
    PlayMove(gp, "H2-E2");
    ShowGame(gp);
    const int king = 4, x = CellX(320, gp, king), y = CellY(gp, king);
    int corners = 0;
    for (int r = 0; r < 30; r++) corners += 2 * curmask_left[r];
    EXPECT_EQ(CountColour(x, y, x + 32, y + 29, 14), corners);
    EXPECT_EQ(CountColour(320, 78, 616, 378, 14), corners);
    ForwardMove(gp, MOVE{gp->state[3], 3, 0, 13}, 0); // D9-E8, drawn in place
    EXPECT_EQ(CountColour(320, 78, 616, 378, 14), 0);
    ShowGame(gp);
    EXPECT_EQ(CountColour(320, 78, 616, 378, 14), 0);
}

TEST_F(BoardDrawing, MovesDrawnInPlaceLeaveTheBoardAsDrawnWhole) {
    // Forward with a capture, then back again: each time the picture equals the board drawn
    // whole (with the mark on the move before, erased lines put back).
    GAME *gp = OpenGame();
    PlayMove(gp, "H2-E2");
    ShowGame(gp);
    const MOVE first = gp->entry[1].move;
    PlayMove(gp, "E2-E6"); // the cannon takes the pawn
    const MOVE take = gp->entry[2].move;
    ASSERT_NE(take.t_pce, 0);
    MovePiece(320, gp, take, 1, first.t_pos, take.t_pos);
    EXPECT_TRUE(ShowsPicture(ComposedBoard(gp, true, 12), 320));
    // Back: the pawn returns, the mark goes back to the first move's target.
    gp->state[take.f_pos] = take.f_pce;
    gp->state[take.t_pos] = take.t_pce;
    gp->entry_now = 1;
    gp->hand_no = 1;
    MovePiece(320, gp, take, 0, take.t_pos, first.t_pos);
    EXPECT_TRUE(ShowsPicture(ComposedBoard(gp, true, 12), 320));
    // Back to the start: no mark left.
    gp->state[first.f_pos] = first.f_pce;
    gp->state[first.t_pos] = 0;
    gp->entry_now = 0;
    gp->hand_no = 0;
    MovePiece(320, gp, first, 0, first.t_pos, -1);
    EXPECT_TRUE(ShowsPicture(ComposedBoard(gp, false, 12), 320));
}

TEST_F(BoardDrawing, ThumbPlacesAndFaces) {
    GAME *gp = OpenGame();
    ASCIIBUTTON &thumb = game_bar_but[1];
    // Eleven moves in the list; the thumb follows hand_no over the track 115..341.
    const char *moves[] = {"H2-E2", "H9-G7", "H0-G2", "I9-H9", "I0-H0", "B9-C7",
                           "B0-C2", "A9-B9", "A0-B0", "B7-B3", "B2-B6"};
    for (const char *m : moves) PlayMove(gp, m);
    const int total = gp->total_no;
    ASSERT_EQ(total, 11);
    struct Case {
        int hand_no, top;
    } cases[] = {{0, 115}, {1, 115 + 20 + 186 / 11}, {5, 115 + 20 + 186 * 5 / 11}, {11, 321}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hand_no);
        gp->hand_no = (int16_t)c.hand_no;
        gp->entry_now = (int16_t)c.hand_no;
        gp->bar_y = -1;
        ScrollBar(gp);
        EXPECT_EQ(thumb.y1, c.top);
        EXPECT_EQ(thumb.y2, c.top + 19);
        EXPECT_EQ(plat::frame[c.top][630], 0);      // its outline
        EXPECT_EQ(plat::frame[c.top + 1][623], 15); // its raised bevel
        EXPECT_EQ(plat::frame[c.top + 10][630], 7); // its face
        // Nothing of an earlier place is left in the track.
        for (int y = 116; y <= 340; y++)
            if (y < c.top || y > c.top + 19) {
                EXPECT_NE(plat::frame[y][630], 0) << y;
            }
    }

    struct Face {
        const char *name;
        int type, entry_now, xqnt_entry_now, branch_now, read, face;
    } faces[] = {
        {"local game", 3, 5, 0, 1, 0, 7},
        {"server game at the server's move", 0, 5, 5, 1, 0, 7},
        {"server game one move behind", 0, 4, 5, 1, 0, 3},
        {"server game beyond the server", 1, 6, 5, 1, 0, 12},
        {"server game in a second variation", 0, 3, 5, 2, 0, 12},
        {"arriving, first move", 0, 1, 1, 1, 1, 1},
    };
    for (const Face &f : faces) {
        SCOPED_TRACE(f.name);
        gp->type = (int8_t)f.type;
        gp->entry_now = gp->hand_no = (int16_t)f.entry_now;
        gp->xqnt_entry_now = (int16_t)f.xqnt_entry_now;
        gp->branch_now = (int16_t)f.branch_now;
        gp->read_game_from_server = (int8_t)f.read;
        gp->bar_y = -1;
        if (f.read) gp->hand_no = 1;
        ScrollBar(gp);
        EXPECT_EQ(thumb.fill, f.face);
        EXPECT_EQ(plat::frame[thumb.y1 + 10][630], f.face);
    }
}

TEST_F(BoardDrawing, ThumbShowsABranchPointAhead) {
    GAME *gp = OpenGame();
    PlayMove(gp, "H2-E2");
    PlayMove(gp, "H9-G7");
    // Back to the first move, then a second continuation: a branch point after entry 1.
    gp->entry_now = 1;
    gp->hand_no = 1;
    ASSERT_EQ(InsertBranch(gp, 0), 1);
    gp->entry_now = 1;
    gp->branch_depth = 0;
    gp->bar_y = -1;
    ScrollBar(gp);
    EXPECT_EQ(game_bar_but[1].fill, 2);
}

TEST_F(BoardDrawing, VariationNumbersInTheTrackAndOnTheThumb) {
    GAME *gp = OpenGame();
    gp->branch_depth = 1;
    gp->branch_now = 1;
    gp->total_branch = 2;
    gp->bar_y = -1;
    ScrollBar(gp);
    EXPECT_STREQ(game_bar_but[1].s, "1");
    // The track's middle block (y 228..247) holds "2" in colour 14, six pixels in.
    EXPECT_GT(CountColour(620, 228, 639, 247, 14), 10);
    EXPECT_EQ(CountColour(620, 228, 627, 247, 14), 0);
    const int labelled = CountColour(623, 117, 637, 132, 15);
    // Back on the main line the thumb has no label and the track no number.
    gp->branch_depth = 0;
    gp->bar_y = -1;
    ScrollBar(gp);
    EXPECT_STREQ(game_bar_but[1].s, "");
    EXPECT_EQ(CountColour(620, 228, 639, 247, 14), 0);
    EXPECT_LT(CountColour(623, 117, 637, 132, 15), labelled); // the "1" is gone
}

// The pixels of a text as ShowString draws it on the panel colour.
std::vector<uint8_t> TextAt(int x, const char *s, int colour, int w) {
    setfillstyle(1, setup.upper_board_color);
    bar(0, 400, 639, 419);
    ShowString(x, 400, s, colour);
    std::vector<uint8_t> v;
    for (int r = 0; r < 16; r++)
        for (int d = 0; d < w; d++) v.push_back(plat::frame[400 + r][x + d]);
    return v;
}
std::vector<uint8_t> ScreenAt(int x, int y, int w) {
    std::vector<uint8_t> v;
    for (int r = 0; r < 16; r++)
        for (int d = 0; d < w; d++) v.push_back(plat::frame[y + r][x + d]);
    return v;
}

TEST_F(BoardDrawing, HeaderOfASetUpPositionAndOfAServerGame) {
    GAME *gp = OpenGame();
    gp->middle_end = 1;
    ShowGameHeader(gp);
    std::vector<uint8_t> shown = ScreenAt(320 + 155, 38, 64);
    EXPECT_EQ(shown, TextAt(320 + 155, "end-game", 0, 64));
    shown = ScreenAt(320 + 155, 56, 72);
    EXPECT_EQ(shown, TextAt(320 + 155, "red-first", 0, 72));
    // A server game shows ratings and clocks; a clock below zero reads 00:00.
    gp->type = 0;
    gp->game = 12;
    gp->red_rating = 1650;
    gp->red_time = -5;
    gp->black_time = 754;
    ShowGameHeader(gp);
    shown = ScreenAt(320 + 145, 38, 32);
    EXPECT_EQ(shown, TextAt(320 + 145, "1650", 0, 32));
    // Under half a minute a live clock is drawn in the warning colour.
    shown = ScreenAt(320 + 190, 38, 40);
    EXPECT_EQ(shown, TextAt(320 + 190, "00:00", 12, 40));
    shown = ScreenAt(320 + 190, 56, 40);
    EXPECT_EQ(shown, TextAt(320 + 190, "12:34", 0, 40));
    gp->red_time = 29;
    gp->black_time = 30;
    ShowTime(gp);
    EXPECT_EQ(ScreenAt(320 + 190, 38, 40), TextAt(320 + 190, "00:29", 12, 40));
    EXPECT_EQ(ScreenAt(320 + 190, 56, 40), TextAt(320 + 190, "00:30", 0, 40));
    shown = ScreenAt(320 + 247, 56, 56);
    EXPECT_EQ(shown, TextAt(320 + 247, "Obse 12", 15, 56));
}

TEST_F(BoardDrawing, ASetUpGameOnTheComputersClocksShowsTheClocks) {
    GAME *gp = OpenGame();
    gp->middle_end = 1;
    gp->type = 4; // the computer plays it
    gp->red_time = 59;
    gp->black_time = 60;
    ShowGameHeader(gp);
    EXPECT_EQ(ScreenAt(320 + 190, 38, 40), TextAt(320 + 190, "00:59", 0, 40));
    EXPECT_EQ(ScreenAt(320 + 190, 56, 40), TextAt(320 + 190, "01:00", 0, 40));
    // Nothing of "end-game" under them: the header as a game from the start draws it.
    const std::vector<uint8_t> red_row = ScreenAt(320 + 145, 38, 95);
    const std::vector<uint8_t> black_row = ScreenAt(320 + 145, 56, 95);
    gp->middle_end = 0;
    ShowGameHeader(gp);
    EXPECT_EQ(ScreenAt(320 + 145, 38, 95), red_row);
    EXPECT_EQ(ScreenAt(320 + 145, 56, 95), black_row);
    gp->middle_end = 1;
    // Without clocks the set-up labels stay.
    gp->red_time = gp->black_time = 0;
    ShowGameHeader(gp);
    EXPECT_EQ(ScreenAt(320 + 155, 38, 64), TextAt(320 + 155, "end-game", 0, 64));
}

TEST_F(BoardDrawing, LongNamesStopBeforeTheRatings) {
    GAME *gp = OpenGame();
    std::strcpy(gp->red, "ABCDEFGHIJKLMNOP"); // 16 bytes: two more than fit
    ShowGameHeader(gp);
    std::vector<uint8_t> shown = ScreenAt(320 + 28, 38, 8 * 14);
    EXPECT_EQ(shown, TextAt(320 + 28, "ABCDEFGHIJKLMN", 12, 8 * 14));
    EXPECT_EQ(CountColour(320 + 28 + 8 * 14, 38, 320 + 144, 53, 12), 0);
}

TEST_F(BoardDrawing, WindowButtonsDrawnWithTheGame) {
    GAME *gp = OpenGame();
    (void)gp;
    for (ASCIIBUTTON **b = game_board_but_ptr[1]; *b; b++) {
        if ((*b)->show == 0) continue;
        SCOPED_TRACE((*b)->s);
        EXPECT_EQ(plat::frame[(*b)->y1][((*b)->x1 + (*b)->x2) / 2], 0); // outline
    }
    // Nineteen buttons and the board area, ended by null, the same on both halves.
    int n = 0;
    while (game_board_but_ptr[0][n]) {
        EXPECT_EQ(game_board_but_ptr[1][n]->x1, game_board_but_ptr[0][n]->x1 + 320);
        n++;
    }
    EXPECT_EQ(n, 20);
    EXPECT_EQ(game_board_but_ptr[0][0], &left_right_but[0]);
    EXPECT_EQ(game_board_but_ptr[0][6], &board_but[0]);
    EXPECT_EQ(game_board_but_ptr[0][19], &header_but[0]);
    EXPECT_EQ(board_but[0].key, 0x11);
    EXPECT_EQ(board_but[1].key, 0x111);
    // The send button reads "Stop" in white while a transfer runs.
    gp->send = 1;
    ShowGame(gp);
    EXPECT_STREQ(send_but[1].s, "Stop");
    EXPECT_EQ(send_but[1].color, 15);
}

} // namespace

// The board's tables, the side to move, the start position and the two mirrors.
#include <gtest/gtest.h>

#include <string>

#include "gamemodel/position.h"
#include "support_game.h"

namespace {

// Squares run rank by rank, nine to a rank, so 44 is the last of rank 4 (9 * 4 + 8) and 45 the
// first of rank 5, where my_side changes from 0 to 1.
TEST(BoardTables, RankAndFileOfEverySquare) {
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(col[0], 0);
    EXPECT_EQ(row[89], 9);
    EXPECT_EQ(col[89], 8);
    EXPECT_EQ(row[44], 4);
    EXPECT_EQ(row[45], 5);
    for (int s = 0; s < kSquares; s++) {
        EXPECT_EQ(9 * row[s] + col[s], s);
        EXPECT_EQ(my_side[s], s >= 45 ? 1 : 0) << s;
    }
}

// Piece numbers 1 to 16 are black and 17 to 32 red; index 0 of the square list is only a filler.
TEST(BoardTables, PiecesOfTheInitialPosition) {
    // Square of each piece in the initial position, and the kind order of a side.
    const int square[33] = {0,  4,  3,  5,  2,  6,  0,  8,  1,  7,  19, 25, 27, 29, 31, 33, 35,
                            85, 84, 86, 83, 87, 81, 89, 82, 88, 64, 70, 54, 56, 58, 60, 62};
    const int kind_of_order[7] = {kKing, kAdvisor, kElephant, kRook, kHorse, kCannon, kPawn};
    const uint8_t *board = &init_state[0][0];
    int pieces = 0;
    // With exactly 32 squares occupied and each piece found on its own square below, no square can
    // hold a stray or a second copy.
    for (int s = 0; s < kSquares; s++) pieces += board[s] != 0;
    EXPECT_EQ(pieces, 32);
    for (int p = 1; p <= kPieces; p++) {
        EXPECT_EQ(board[square[p]], p) << p;
        // The order comes from the table under test, so the font kind check proves only the side's
        // part; the piece_kind check ties the order to a real kind.
        int order = piece_font_kind[p] % 7;
        EXPECT_EQ(side[p], p <= 16 ? kBlack : kRed) << p;
        EXPECT_EQ(piece_font_kind[p], 7 * side[p] + order) << p;
        EXPECT_EQ(piece_kind[p], kind_of_order[order]) << p;
        // The two bounds together fix where a kind begins: the black pawns are 12 to 16 with room
        // for 5, so only 12 fits.
        EXPECT_LE(begin_piece[piece_font_kind[p]], p);
        EXPECT_LT(p, begin_piece[piece_font_kind[p]] + KindCapacity(piece_font_kind[p])) << p;
    }
    EXPECT_EQ(side[0], kNoSide); // an empty square is never an enemy
    // 33 is one past the last piece number and must read as no piece, like 0.
    EXPECT_EQ(side[33], kNoSide);
    EXPECT_EQ(piece_kind[0], 0);
    EXPECT_EQ(piece_kind[33], 0);
    const int capacity[14] = {1, 2, 2, 2, 2, 2, 5, 1, 2, 2, 2, 2, 2, 5};
    for (int t = 0; t < 14; t++) EXPECT_EQ(KindCapacity(t), capacity[t]) << t;
}

TEST(BoardTables, PalaceAndElephantPoints) {
    struct {
        int square, value;
    } cases[] = {{22, 1}, {67, 1}, {13, 1}, {76, 1}, {47, 2}, {51, 2}, {2, 2},
                 {87, 2}, {18, 2}, {71, 2}, {31, 0}, {40, 0}, {1, 0}};
    for (const auto &c : cases) EXPECT_EQ(palace[c.square], c.value) << c.square;
    int points = 0, elephant_points = 0;
    for (int s = 0; s < kSquares; s++) {
        points += palace[s] == 1;
        elephant_points += palace[s] == 2;
    }
    // Each palace has 9 points. A side has 7 elephant points, but one (22 or 67) lies in the
    // palace and is marked 1, which leaves 6 a side marked 2.
    EXPECT_EQ(points, 18);
    EXPECT_EQ(elephant_points, 12);
}

// An odd hand_no gives the side that did not start: with black first, 7 half-moves played leave
// red to move.
TEST(BoardTables, SideToMoveFollowsBlackFirstAndHandNo) {
    struct {
        int black_first, hand_no, side;
    } cases[] = {{0, 0, kRed},   {0, 1, kBlack}, {0, 2, kRed},   {0, 4, kRed},
                 {1, 0, kBlack}, {1, 1, kRed},   {1, 2, kBlack}, {1, 7, kRed}};
    GamePtr gp = NewGame();
    for (const auto &c : cases) {
        EXPECT_EQ(SideToMove(c.black_first, c.hand_no), c.side);
        gp->black_first = (int8_t)c.black_first;
        gp->hand_no = (int16_t)c.hand_no;
        EXPECT_EQ(SideToMove(gp.get()), c.side);
    }
}

TEST(BoardTables, StartPositionFromInitialOrSetUp) {
    GamePtr gp = NewGame();
    std::memset(gp->state, 0, kSquares);
    // Filled with a value the initial board does not have throughout, so that a write to this
    // board would show.
    std::memset(gp->xqnt_state, 7, kSquares);
    StartPosition(gp.get(), 0);
    EXPECT_EQ(std::memcmp(gp->state, init_state, kSquares), 0);
    EXPECT_EQ(gp->xqnt_state[40], 7); // an old game's server board is not touched
    StartPosition(gp.get(), 1);
    EXPECT_EQ(std::memcmp(gp->xqnt_state, init_state, kSquares), 0);

    // The initial position with piece 14 off the board.
    for (int p = 1; p <= kPieces; p++)
        for (int s = 0; s < kSquares; s++)
            if (gp->state[s] == p) gp->piece_pos[p] = (uint8_t)s;
    // Squares end at 89, so 90 means off the board: square 31, where piece 14 starts, must come
    // out empty.
    gp->piece_pos[14] = 90;
    gp->middle_end = 1;
    // The whole game is kept as bytes, to show that only the 90 bytes of state change.
    std::string before(reinterpret_cast<const char *>(gp.get()), sizeof(GAME));
    StartPosition(gp.get(), 0);
    int pieces = 0;
    for (int s = 0; s < kSquares; s++) pieces += gp->state[s] != 0;
    EXPECT_EQ(pieces, 31);
    EXPECT_EQ(gp->state[31], 0);
    EXPECT_EQ(gp->state[33], 15);
    std::string after(reinterpret_cast<const char *>(gp.get()), sizeof(GAME));
    size_t at = offsetof(GAME, state);
    EXPECT_EQ(before.substr(0, at), after.substr(0, at));
    EXPECT_EQ(before.substr(at + kSquares), after.substr(at + kSquares));
}

// The turn maps s to 89 - s; left-right keeps the rank and takes the file from 8, so 19 (rank 2,
// file 1) goes to 25 and the middle file stays.
TEST(BoardTables, Mirrors) {
    struct {
        int s, turned, left_right;
    } cases[] = {{0, 89, 8}, {4, 85, 4}, {85, 4, 85}, {45, 44, 53}, {19, 70, 25}, {89, 0, 81}};
    for (const auto &c : cases) {
        EXPECT_EQ(MirrorTurn(c.s), c.turned) << c.s;
        EXPECT_EQ(MirrorLeftRight(c.s), c.left_right) << c.s;
    }
}

} // namespace

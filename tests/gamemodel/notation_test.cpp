// Square text and Chinese move text, with the same-file marks the entry list gives a move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamemodel/notation.h"
#include "support_game.h"

namespace {

std::string Square(const char *text) {
    char out[6];
    MoveSquareText(Mv(init_state[0], text), out);
    return out;
}

std::string Chinese(const MOVE &m, int abc) {
    char out[4];
    ConvertMoveFormat(m, out, abc);
    return out;
}

TEST(Notation, SquareTextNamesFileAndRank) {
    for (const char *t : {"H2-E2", "A9-A8", "I0-I1", "E0-E9", "B9-C7"}) EXPECT_EQ(Square(t), t);
    char out[6];
    MoveSquareText(MOVE{1, 90, 0, 4}, out); // a square off the board
    EXPECT_STREQ(out, "?\?-E9");
}

TEST(Notation, ChineseTextOfMovesFromTheInitialPosition) {
    struct {
        const char *move, *text;
    } cases[] = {
        {"H2-E2", "2=5"}, // red cannon traverses to the centre
        {"B9-C7", "2+3"}, // black horse
        {"I0-I1", "1+1"}, // red rook up one rank
        {"A9-A8", "1+1"}, // black rook down one rank, towards red
        {"B0-C2", "8+7"}, // red horse from red's file 8 to 7
        {"E0-E1", "5+1"}, // red king
        {"D9-E8", "4+5"}, // black advisor
        {"C0-E2", "7+5"}, // red elephant
        {"H7-H0", "8+7"}, // black cannon down seven ranks
    };
    for (const auto &c : cases) EXPECT_EQ(Chinese(Mv(init_state[0], c.move), 0), c.text) << c.move;
}

// Pieces placed on an empty board with both kings; the move's mark comes from the entry list.
TEST(Notation, SameFileMarksReadFrontRearAndMiddle) {
    struct {
        std::vector<std::pair<const char *, int>> pieces;
        const char *move, *text;
    } cases[] = {
        {{{"A7", 22}, {"A2", 23}}, "A7-A5", "+-2"}, // the front red rook goes back
        {{{"A7", 22}, {"A2", 23}}, "A2-B2", "-=8"}, // the rear red rook traverses
        {{{"A7", 6}, {"A2", 7}}, "A2-A1", "++1"},   // black's front rook is nearer red
        {{{"A7", 6}, {"A2", 7}}, "A7-B7", "-=2"},
        {{{"A4", 16}, {"A3", 12}}, "A3-A2", "++1"}, // black pawns: 16 is the rear one here
        {{{"A4", 16}, {"A3", 12}}, "A4-B4", "-=2"},
        {{{"E4", 14}, {"E3", 15}, {"E2", 16}}, "E2-D2", "+=4"},
        {{{"E4", 14}, {"E3", 15}, {"E2", 16}}, "E3-D3", "==4"},
        {{{"E4", 14}, {"E3", 15}, {"E2", 16}}, "E4-F4", "-=6"},
        {{{"A6", 28}, {"A5", 32}}, "A6-A7", "++1"}, // red pawns: the smaller rank is in front
        {{{"A6", 28}, {"A5", 32}}, "A5-B5", "-=8"},
        {{{"A6", 28}, {"A5", 16}}, "A6-A7", "9+1"}, // pawns of two sides: no mark
        {{{"D7", 10}, {"D2", 11}}, "D2-D0", "++2"}, // black cannons
    };
    for (const auto &c : cases) {
        auto gp = NewGame();
        std::memset(gp->state, 0, kSquares);
        gp->state[Sq("E9")] = 1;
        gp->state[Sq("F0")] = 17;
        for (const auto &[square, piece] : c.pieces) gp->state[Sq(square)] = (uint8_t)piece;
        const MOVE m = Mv(gp->state, c.move);
        ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(m), 1, gp->state), 1);
        EXPECT_EQ(Chinese(m, (uint8_t)gp->current_branch_abc[1]), c.text) << c.move;
    }
}

TEST(Notation, OnlyTheHighBitsOfTheMarkCount) {
    const MOVE m = Mv(init_state[0], "H2-E2");
    EXPECT_EQ(Chinese(m, 0x0F), "2=5"); // an opening-book mark alone
    EXPECT_EQ(Chinese(m, 0x1F), "+=5");
    EXPECT_EQ(Chinese(m, 0x30), "==5");
}

} // namespace

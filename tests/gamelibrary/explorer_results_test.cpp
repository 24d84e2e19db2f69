// What the explorer reads from a game's result text and final remark: who won, a draw, or
// nothing settled (never a guess).
#include <gtest/gtest.h>

#include "gamelibrary/explorer_index.h"

namespace {

struct ResultCase {
    const char *text;
    uint8_t result;
};

TEST(ExplorerResults, ResultTextsByTable) {
    const ResultCase cases[] = {
        {"1-0", kResultRed},
        {"0-1", kResultBlack},
        {"1/2-1/2", kResultDraw},
        {"Red wins", kResultRed},
        {"Black wins, red resigned", kResultBlack},
        {"Red did not win", kResultNone},
        {"Black won", kResultBlack},
        {"Red lost on time", kResultBlack},
        {"red resigns", kResultBlack},
        {"Draw declared", kResultDraw},
        {"Unknown", kResultNone},
        {"", kResultNone},
        {"adjourned", kResultNone},
        {"\xAC\xF5\xB3\xD3", kResultRed},                   // red wins
        {"\xB6\xC2\xB3\xD3", kResultBlack},                 // black wins
        {"\xA9\x4D\xB4\xD1", kResultDraw},                  // a drawn game
        {"\xAC\xF5\xA4\xE8\xBB\x7B\xBF\xE9", kResultBlack}, // red resigns
        {"\xB6\xC2\xB6\x57\xAE\xC9\xAD\x74", kResultRed},   // black loses on time
    };
    for (const ResultCase &c : cases) EXPECT_EQ(ResultOfText(c.text), c.result) << c.text;
}

TEST(ExplorerResults, FinalRemarkWhenTheTextSettlesNothing) {
    EXPECT_EQ(GameResult("Unknown", 0), kResultRed);   // red wins
    EXPECT_EQ(GameResult("Unknown", 5), kResultBlack); // black wins
    EXPECT_EQ(GameResult("Unknown", 10), kResultDraw); // a correct draw
    EXPECT_EQ(GameResult("Unknown", 3), kResultNone);  // red is better: no result
    EXPECT_EQ(GameResult("0-1", 0), kResultBlack);     // the result text comes first
    EXPECT_EQ(GameResult("Unknown", -1), kResultNone);
}

TEST(ExplorerResults, PositionKeysTellSideAndPiecesApart) {
    uint8_t board[90] = {};
    board[4] = 1;   // black king
    board[85] = 17; // red king
    const uint64_t k = PositionKey(board, 1);
    EXPECT_NE(k, PositionKey(board, 0));
    board[81] = 22; // a red rook
    const uint64_t with_rook = PositionKey(board, 1);
    EXPECT_NE(with_rook, k);
    board[81] = 0;
    board[80] = 23; // the other red rook, on another point
    EXPECT_NE(PositionKey(board, 1), with_rook);
    board[80] = 0;
    board[81] = 23; // the other rook on the first one's point: the same position
    EXPECT_EQ(PositionKey(board, 1), with_rook);
}

} // namespace

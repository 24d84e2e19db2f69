// The position editor's check of a position (piece counts, kings, the points each piece may
// stand on) and how an accepted position is stored.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamemodel/board_tables.h"
#include "gamemodel/user_play.h"
#include "support_game.h"

namespace {

// Palette piece of a letter: black in lower case, red in capitals (king, advisor, elephant,
// rook, horse, cannon, pawn), numbered as the editor's palette numbers them.
int PalettePiece(char c) {
    const char *kinds = "kabrncp";
    const char *at = std::strchr(kinds, c | 0x20);
    const int k = (int)(at - kinds);
    return (c >= 'a' ? 1 : 17) + 2 * k;
}

// A game whose board holds the pieces given as "K@E0" (letter, square text), unnumbered.
GamePtr Board(const std::vector<std::string> &pieces) {
    GamePtr gp = NewGame();
    std::memset(gp->state, 0, kSquares);
    for (const std::string &p : pieces) gp->state[Sq(p.c_str() + 2)] = (uint8_t)PalettePiece(p[0]);
    return gp;
}

// The initial position with extra pieces, written as above.
GamePtr Initial(const std::vector<std::string> &extra) {
    GamePtr gp = NewGame();
    for (const std::string &p : extra) gp->state[Sq(p.c_str() + 2)] = (uint8_t)PalettePiece(p[0]);
    return gp;
}

std::string Check(GAME *gp, int *square) {
    const char *message = CheckEditPosition(gp, square);
    return message ? message : "";
}

struct CheckCase {
    GamePtr (*make)();
    const char *message; // "" for a right position
    const char *square;  // the square named, "" for none
    const char *why;
};

const CheckCase kCases[] = {
    {[] { return Initial({}); }, "", "", "the initial position"},
    {[] { return Initial({"C@E1"}); }, "Too many pieces", "E1", "a third red cannon"},
    {[] {
         return Board({"K@E0", "k@E9", "K@D0"});
     },
     "Too many pieces", "E0", "a second red king: the later one in square order"},
    {[] { return Initial({"P@B5"}); }, "Too many pieces", "I3",
     "a sixth red pawn: named where the scan finds one too many"},
    {[] { return Board({"K@E0"}); }, "King not found", "", "no black king"},
    {[] { return Board({"k@E9"}); }, "King not found", "", "no red king"},
    {[] {
         return Board({"K@E0", "k@D2"});
     },
     "Piece position error", "D2", "both kings in the lower half"},
    {[] {
         return Board({"K@E0", "k@E9", "P@B3"});
     },
     "Piece position error", "B3", "a red pawn on rank 6 file 1"},
    {[] {
         return Board({"K@E0", "k@E9", "P@B5"});
     },
     "", "", "a red pawn across the river"},
    {[] {
         return Board({"K@E0", "k@E9", "P@B9"});
     },
     "", "", "a red pawn on black's back rank"},
    {[] {
         return Board({"K@E0", "k@E9", "P@C4"});
     },
     "", "", "a red pawn on its second rank"},
    {[] {
         return Board({"K@E0", "k@E9", "P@C2"});
     },
     "Piece position error", "C2", "a red pawn behind its starting rank"},
    {[] {
         return Board({"K@E0", "k@E9", "p@C7"});
     },
     "Piece position error", "C7", "a black pawn behind its starting rank"},
    {[] {
         return Board({"K@C0", "k@E9"});
     },
     "Piece position error", "C0", "a red king outside the palace"},
    {[] {
         return Board({"K@E0", "k@E9", "A@E1"});
     },
     "", "", "an advisor on the palace centre"},
    {[] {
         return Board({"K@E0", "k@E9", "A@D1"});
     },
     "Piece position error", "D1", "an advisor on a palace point that is no advisor point"},
    {[] {
         return Board({"K@E0", "k@E9", "a@D1"});
     },
     "Piece position error", "D1", "a black advisor in red's palace"},
    {[] {
         return Board({"K@E0", "k@E9", "B@E2"});
     },
     "", "", "an elephant on E2"},
    {[] {
         return Board({"K@E0", "k@E9", "B@D1"});
     },
     "Piece position error", "D1", "an elephant on a palace point that is no elephant point"},
    {[] {
         return Board({"K@E0", "k@E9", "B@C5"});
     },
     "Piece position error", "C5", "a red elephant across the river"},
    {[] {
         return Board({"K@E0", "k@E9", "R@E8", "N@A1", "C@I9"});
     },
     "", "", "rooks, horses and cannons anywhere"},
    {[] {
         return Board({"K@E9", "k@E0", "P@C6", "B@C9", "A@D9"});
     },
     "", "", "red at the top: its half is the upper one"},
    {[] {
         return Board({"K@E9", "k@E0", "P@C3"});
     },
     "", "", "red at the top: a red pawn on rank 6 has crossed"},
    {[] {
         return Board({"K@E9", "k@E0", "P@C7"});
     },
     "Piece position error", "C7", "red at the top: a red pawn behind its starting rank"},
};

TEST(PositionEditor, CheckTable) {
    for (const CheckCase &c : kCases) {
        GamePtr gp = c.make();
        int square = -1;
        EXPECT_EQ(Check(gp.get(), &square), c.message) << c.why;
        EXPECT_EQ(square, c.square[0] ? Sq(c.square) : kOffBoard) << c.why;
    }
}

TEST(PositionEditor, PiecesAreNumberedInSquareOrder) {
    // Palette pieces carry the first number of each kind; the check gives each its own.
    GamePtr gp = Board({"K@E0", "k@E9", "P@A3", "P@E3", "C@B5", "C@H6"});
    int square;
    ASSERT_EQ(CheckEditPosition(gp.get(), &square), nullptr);
    EXPECT_EQ(gp->state[Sq("E9")], 1);
    EXPECT_EQ(gp->state[Sq("H6")], 26);
    EXPECT_EQ(gp->state[Sq("B5")], 27);
    EXPECT_EQ(gp->state[Sq("A3")], 28);
    EXPECT_EQ(gp->state[Sq("E3")], 29);
    EXPECT_EQ(gp->piece_pos[29], Sq("E3"));
    EXPECT_EQ(gp->piece_pos[30], kOffBoard);
    EXPECT_EQ(gp->piece_pos[2], kOffBoard);
    // A full board numbered afresh is the initial position itself.
    GamePtr full = NewGame();
    for (int q = 0; q < kSquares; q++)
        if (full->state[q]) full->state[q] = (uint8_t)begin_piece[piece_font_kind[full->state[q]]];
    ASSERT_EQ(CheckEditPosition(full.get(), &square), nullptr);
    EXPECT_EQ(std::memcmp(full->state, init_state, kSquares), 0);
}

TEST(PositionEditor, RedAtTheTopIsStoredTurnedOver) {
    GamePtr gp = Board({"K@E9", "k@D0", "P@C6", "R@A9"});
    gp->color = 1;
    int square;
    ASSERT_EQ(CheckEditPosition(gp.get(), &square), nullptr);
    uint8_t before[kSquares];
    std::memcpy(before, gp->state, kSquares);
    StoreEditPosition(gp.get());
    EXPECT_EQ(gp->color, 0);
    for (int i = 0; i < kSquares; i++) EXPECT_EQ(gp->state[i], before[89 - i]) << i;
    EXPECT_EQ(gp->piece_pos[17], Sq("E0"));
    EXPECT_EQ(gp->piece_pos[1], Sq("F9"));
    EXPECT_EQ(gp->state[Sq("I0")], 22);
    EXPECT_EQ(gp->piece_pos[22], Sq("I0"));
    EXPECT_EQ(gp->piece_pos[28], Sq("G3"));
    EXPECT_EQ(gp->middle_end, 1);
    // On the screen it looks as it was entered: with color 0 the screen cell i shows 89 - i.
    for (int i = 0; i < kSquares; i++) EXPECT_EQ(gp->state[89 - i], before[i]);
}

TEST(PositionEditor, MiddleEndOnlyForAnotherPositionOrBlackFirst) {
    int square;
    GamePtr gp = Initial({});
    gp->color = 0;
    ASSERT_EQ(CheckEditPosition(gp.get(), &square), nullptr);
    StoreEditPosition(gp.get());
    EXPECT_EQ(gp->middle_end, 0);
    EXPECT_EQ(gp->color, 0); // red's king below: nothing turned
    gp->black_first = 1;
    StoreEditPosition(gp.get());
    EXPECT_EQ(gp->middle_end, 1);
    GamePtr fewer = Initial({});
    fewer->state[Sq("A0")] = 0;
    ASSERT_EQ(CheckEditPosition(fewer.get(), &square), nullptr);
    StoreEditPosition(fewer.get());
    EXPECT_EQ(fewer->middle_end, 1);
    EXPECT_EQ(fewer->piece_pos[22], Sq("I0")); // the one rook left is the first of its kind
}

} // namespace

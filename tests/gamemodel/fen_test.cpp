// FEN text of positions: reading into a game record, writing out, refusing what is no position.
#include <gtest/gtest.h>

#include <string>

#include "gamemodel/fen.h"
#include "gamemodel/position.h"
#include "support_game.h"

namespace {

// Checks that position text and a game record convert both ways. ReadFen fills the board, piece
// places, side and move count of a fresh GAME, and the tests compare those fields or send the
// record back through Written to compare text. Accepted input returns 1, while refused input
// returns 0 and leaves the record byte for byte as it was. Squares count row by row from the top
// left, nine to a row, so A9 is 0 and I0 is 89.
constexpr const char *kStart =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Copies the text into a string before the local buffer goes away, so results can be compared with
// == rather than by pointer.
std::string Written(const GAME *gp) {
    char out[kFenMax];
    WriteFen(gp, out);
    return out;
}

TEST(Fen, StartPositionIsTheInitialState) {
    GamePtr gp = NewGame();
    // The board is wiped and hand_no made nonzero so that the checks below pass only if ReadFen
    // sets both itself.
    std::memset(gp->state, 0, kSquares);
    gp->hand_no = 5;
    ASSERT_EQ(ReadFen(gp.get(), kStart), 1);
    EXPECT_EQ(std::memcmp(gp->state, init_state, kSquares), 0);
    EXPECT_EQ(gp->middle_end, 0);
    EXPECT_EQ(gp->black_first, 0);
    EXPECT_EQ(gp->hand_no, 0);
    // Square is row * 9 + file: the black king is at 0 * 9 + 4 = 4, the red king at 9 * 9 + 4 =
    // 85, and the last red pawn at 6 * 9 + 8 = 62.
    EXPECT_EQ(gp->piece_pos[1], 4);
    EXPECT_EQ(gp->piece_pos[17], 85);
    EXPECT_EQ(gp->piece_pos[32], 62);
    EXPECT_EQ(Written(gp.get()), kStart);
}

TEST(Fen, PiecesAreNumberedInSquareOrder) {
    // Red rooks on B9 and A0, red pawns on I5 and A3, a black cannon on E5, black to move.
    GamePtr gp = NewGame();
    ASSERT_EQ(ReadFen(gp.get(), "1R2k4/9/9/9/4c3P/9/P8/9/9/R3K4 b - - 0 1"), 1);
    EXPECT_EQ(gp->state[1], 22); // the first red rook met in square order
    EXPECT_EQ(gp->state[81], 23);
    EXPECT_EQ(gp->state[44], 28); // I5 before A3
    EXPECT_EQ(gp->state[54], 29);
    EXPECT_EQ(gp->state[40], 10);
    EXPECT_EQ(gp->piece_pos[22], 1);
    EXPECT_EQ(gp->piece_pos[23], 81);
    EXPECT_EQ(gp->piece_pos[11], 90); // the second black cannon is off the board
    // 90 is one past the last square, 89, and marks a piece that the text does not contain.
    EXPECT_EQ(gp->piece_pos[2], 90);
    EXPECT_EQ(gp->middle_end, 1);
    EXPECT_EQ(gp->black_first, 1);
    EXPECT_EQ(SideToMove(gp.get()), kBlack);
    // The set-up position builds the same board again.
    std::memset(gp->state, 0, kSquares);
    // With the board cleared, StartPosition has to rebuild it from what ReadFen left elsewhere in
    // the record.
    StartPosition(gp.get(), 0);
    EXPECT_EQ(gp->state[81], 23);
    EXPECT_EQ(Written(gp.get()), "1R2k4/9/9/9/4c3P/9/P8/9/9/R3K4 b - - 0 1");
}

TEST(Fen, BlackToMoveInTheInitialPositionIsASetUp) {
    GamePtr gp = NewGame();
    ASSERT_EQ(ReadFen(gp.get(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b"),
              1);
    // The board equals the initial one, yet middle_end is set, because the side to move differs
    // too.
    EXPECT_EQ(gp->middle_end, 1);
    EXPECT_EQ(gp->black_first, 1);
}

TEST(Fen, OtherLettersAndMissingFields) {
    GamePtr gp = NewGame();
    // Leading blanks are skipped, h and e stand for n and b, and r names red as the side to move.
    ASSERT_EQ(ReadFen(gp.get(), "  rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR r"),
              1);
    EXPECT_EQ(std::memcmp(gp->state, init_state, kSquares), 0);
    // Without a side field, red moves first.
    ASSERT_EQ(ReadFen(gp.get(), "4k4/9/9/9/9/9/9/9/9/4K4"), 1);
    EXPECT_EQ(gp->black_first, 0);
}

TEST(Fen, MoveNumberAndSideFollowTheGame) {
    GamePtr gp = NewGame();
    ASSERT_EQ(ReadFen(gp.get(), kStart), 1);
    // Black is to move when black_first + hand_no is odd, and the move number is (black_first +
    // hand_no) / 2 + 1. For {0, 7} that gives black and 7 / 2 + 1 = 4; for {1, 1}, red and 2.
    struct {
        int black_first, hand_no;
        const char *tail;
    } cases[] = {{0, 0, " w - - 0 1"}, {0, 1, " b - - 0 1"}, {0, 2, " w - - 0 2"},
                 {0, 7, " b - - 0 4"}, {1, 0, " b - - 0 1"}, {1, 1, " w - - 0 2"},
                 {1, 2, " b - - 0 2"}};
    for (const auto &c : cases) {
        gp->black_first = (int8_t)c.black_first;
        gp->hand_no = (int16_t)c.hand_no;
        std::string fen = Written(gp.get());
        // The board part holds no blank, so the first one starts the tail; the pieces stay put
        // since only the counters change.
        EXPECT_EQ(fen.substr(fen.find(' ')), c.tail) << c.black_first << " " << c.hand_no;
    }
}

TEST(Fen, RefusesWhatIsNoPositionAndChangesNothing) {
    const char *bad[] = {
        "",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9 w",             // nine ranks
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR/9 w", // eleven
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/8/RNBAKABNR w",   // short rank
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C2/9/RNBAKABNR w",   // long rank
        "rnbakabnrr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/9 w",          // ten files
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w",   // unknown letter
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x",   // unknown side
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR white",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/P8/P1P1P1P1P/1C5C1/9/RNBAKABNR w",  // six red pawns
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C2C1/9/RNBAKABNR w", // three cannons
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKKBNR w",   // two kings
        "rnba1abnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",   // black king missing
        "4k4/9/9/9/9/9/9/9/9/9 w",                                         // red king missing
        "9/9/9/4k4/9/9/9/9/9/4K4 w",                                       // outside its palace
        "4K4/9/9/9/9/9/9/9/9/4k4 w",                                       // kings swapped
        "4k4/9/9/9/9/9/9/9/9/6K2 w",                                       // a file beside
    };
    GamePtr gp = NewGame();
    // A set-up with black to move differs from the initial position in board and flags, so a
    // partial write by a refused text would show.
    ASSERT_EQ(ReadFen(gp.get(), "4k4/9/9/9/9/4R4/9/9/9/3K5 b - - 0 1"), 1);
    // The length is passed explicitly because the record contains zero bytes. This one snapshot
    // serves all cases, so a text that did alter the record would make later cases fail as well.
    std::string before(reinterpret_cast<const char *>(gp.get()), sizeof(GAME));
    for (const char *fen : bad) {
        EXPECT_EQ(ReadFen(gp.get(), fen), 0) << fen;
        EXPECT_EQ(before, std::string(reinterpret_cast<const char *>(gp.get()), sizeof(GAME)))
            << fen;
    }
}

TEST(Fen, WrittenTextReadsBackToTheSamePosition) {
    // These texts already have the form WriteFen produces, with n and b letters, a full tail and
    // move number 1, so exact equality can be expected.
    const char *fens[] = {
        "r1ba1a3/4kn3/2n1b4/pNp1p1p1p/4c4/6P2/P1P2R2P/1CcC5/9/2BAKAB2 w - - 0 1",
        "1cbak4/9/n2a5/2p1p3p/5cp2/2n2N3/6PCP/3AB4/2C6/3A1K1N1 w - - 0 1",
        "3k5/9/4P4/3P1P3/9/2p3p2/9/9/9/4K4 b - - 0 1",
        "9/3k5/9/9/9/9/9/9/5K3/9 w - - 0 1",
    };
    for (const char *fen : fens) {
        GamePtr gp = NewGame();
        ASSERT_EQ(ReadFen(gp.get(), fen), 1) << fen;
        EXPECT_EQ(Written(gp.get()), fen);
    }
}

} // namespace

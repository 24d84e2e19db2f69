// Move generation and legality: the rules' edge cases, the messages, and the open-king filter
// checked against generating every reply.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gamemodel/fen.h"
#include "gamemodel/legal.h"
#include "gamemodel/position.h"
#include "support_game.h"

namespace {

constexpr const char *kStart =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// EXPECT_EQ does not stop the test: after a bad FEN the failure is recorded and the game is still
// returned. ASSERT_EQ cannot be used in a function that returns a value.
GamePtr GameAt(const char *fen) {
    GamePtr gp = NewGame();
    EXPECT_EQ(ReadFen(gp.get(), fen), 1) << fen;
    return gp;
}

// Generates the moves of side in the position of gp into list (deep 1: king captures only).
void GenerateInto(GAME *gp, NODE *list, int side, int deep = 0) {
    // The generator works through globals. sta points at the game's own board, not a copy, and
    // must be set before FillPosit, which gets no argument; node_gp is where the moves are
    // written.
    sta = gp->state;
    FillPosit();
    node_gp = list;
    // The value stays set after the call, so a caller that passes 1 has to put xqnt_deep back to 0
    // before it wants moves stored again.
    xqnt_deep = deep;
    XQNTGenerateMove(side);
}

// The move of a text "H2-E2", or "H2-*" for any move of the piece on H2 (t_pos 255).
MOVE Asked(const char *text) {
    // Both piece numbers stay 0, so Legal has only the squares to go by. In "H2-E2" the second
    // square starts at text + 3, where "H2-*" has its star.
    MOVE m{0, (uint8_t)Sq(text), 0, 255};
    if (text[3] != '*') m.t_pos = (uint8_t)Sq(text + 3);
    return m;
}

struct LegalCase {
    const char *fen;
    const char *move;
    int legal;
    const char *why;
};

// Squares count from A9 = 0 along each rank, nine to a rank, so A4 is 45. The two wrapping rows
// come from that: 45 - 11 = 34 is H6 and 45 + 7 = 52 is H4, both horse offsets that run off the
// left edge and come back on the right.
const LegalCase kCases[] = {
    {kStart, "H2-E2", 1, "cannon to the centre"},
    {kStart, "B2-B9", 1, "cannon takes the horse over the black cannon"},
    {kStart, "B2-B7", 0, "a cannon takes only over one screen"},
    {kStart, "B2-B8", 0, "a cannon does not move beyond its screen"},
    {kStart, "B0-C2", 1, "horse with its leg empty"},
    {kStart, "B0-D1", 0, "horse leg blocked by the elephant"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RN1AKABNR w - - 0 1", "B0-D1", 1,
     "the same horse with its leg empty"},
    {kStart, "H9-G7", 0, "black piece on red's turn"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1", "H9-G7", 1,
     "black to move"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1", "H2-E2", 0,
     "red piece on black's turn"},
    {"3k5/9/9/9/9/N8/9/9/9/4K4 w - - 0 1", "A4-C5", 1, "horse on the edge"},
    {"3k5/9/9/9/9/N8/9/9/9/4K4 w - - 0 1", "A4-B2", 1, "horse on the edge"},
    {"3k5/9/9/9/9/N8/9/9/9/4K4 w - - 0 1", "A4-H6", 0, "jump wrapping round the edge"},
    {"3k5/9/9/9/9/N8/9/9/9/4K4 w - - 0 1", "A4-H4", 0, "jump wrapping round the edge"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E3-E4", 1, "pawn on its own half"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E3-D3", 0, "no sideways step before the river"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E3-F3", 0, "no sideways step before the river"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E3-E2", 0, "a pawn never goes back"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E5-E6", 1, "pawn across the river"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E5-D5", 1, "pawn across the river"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E5-F5", 1, "pawn across the river"},
    {"4k4/9/9/9/4P4/9/4P4/9/9/3K5 w - - 0 1", "E5-E4", 0, "a pawn never goes back"},
    {"3k5/9/9/9/9/2B6/9/9/9/4K4 w - - 0 1", "C4-A2", 1, "elephant"},
    {"3k5/9/9/9/9/2B6/9/9/9/4K4 w - - 0 1", "C4-E2", 1, "elephant"},
    {"3k5/9/9/9/9/2B6/9/9/9/4K4 w - - 0 1", "C4-A6", 0, "elephant across the river"},
    {"3k5/9/9/9/9/2B6/9/9/9/4K4 w - - 0 1", "C4-E6", 0, "elephant across the river"},
    {"3k5/9/9/9/9/2B6/3P5/9/9/4K4 w - - 0 1", "C4-E2", 0, "elephant eye occupied"},
    {"3k5/9/9/9/9/2B6/3P5/9/9/4K4 w - - 0 1", "C4-A2", 1, "the other eye is empty"},
    {"3k5/9/9/9/9/9/9/9/9/3AK4 w - - 0 1", "D0-E1", 1, "advisor to the palace centre"},
    {"3k5/9/9/9/9/9/9/9/9/3AK4 w - - 0 1", "D0-D1", 0, "advisor moves diagonally only"},
    {"3k5/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1", "E1-D2", 1, "advisor from the centre"},
    {"3k5/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1", "E1-F2", 1, "advisor from the centre"},
    {"3k5/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1", "E1-D0", 1, "advisor from the centre"},
    {"3k5/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1", "E1-F0", 1, "advisor from the centre"},
    {"3k5/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1", "E1-E2", 0, "advisor stays in the palace"},
    {"4k4/9/9/9/9/4C4/9/9/9/4K4 w - - 0 1", "E4-D4", 0, "the cannon shields the kings"},
    {"4k4/9/9/9/9/4C4/9/9/9/4K4 w - - 0 1", "E4-A4", 0, "the cannon shields the kings"},
    {"4k4/9/9/9/9/4C4/9/9/9/4K4 w - - 0 1", "E4-E5", 1, "along the file it still shields"},
    {"4k4/9/9/9/9/4C4/9/9/9/4K4 w - - 0 1", "E4-E8", 1, "along the file it still shields"},
    {"4k4/4a4/9/9/9/4R4/9/9/9/4K4 w - - 0 1", "E4-E8", 1, "takes the advisor, still between"},
    {"4k4/4a4/9/9/9/4R4/9/9/9/4K4 w - - 0 1", "E4-D4", 1, "with two pieces between it may go"},
    {"4k4/9/9/9/9/4N4/9/9/9/4K4 w - - 0 1", "E4-*", 0, "a horse between the kings is stuck"},
    {"4k4/9/9/9/9/4N4/9/9/9/4K4 w - - 0 1", "E0-D0", 1, "the king may step aside"},
    {"3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "E0-D0", 0, "kings may not face each other"},
    {"3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "E0-E1", 1, "king step"},
    {"3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "E0-E2", 0, "the king stays in the palace"},
    {"4k4/9/9/9/4c4/9/4P4/9/9/3AKA3 w - - 0 1", "D0-E1", 1, "advisor blocks the cannon"},
    {"4k4/9/9/9/4c4/9/4P4/9/9/3AKA3 w - - 0 1", "E3-E4", 0, "the screen stays a screen"},
    {"4k4/9/9/9/4c4/9/4P4/9/9/3AKA3 w - - 0 1", "E0-E1", 0, "still in the cannon's line"},
    {"3k5/9/9/9/9/9/9/3n5/R8/4K4 w - - 0 1", "A1-D1", 1, "rook blocks the horse's leg"},
    {"3k5/9/9/9/9/9/9/3n5/R8/4K4 w - - 0 1", "A1-B1", 0, "leaves the horse's check"},
    {"3k5/9/9/9/9/9/9/3n5/R8/4K4 w - - 0 1", "E0-E1", 1, "king escapes the horse"},
    {kStart, "E5-*", 0, "an empty square has no moves"},
    {kStart, "A0-*", 1, "the rook can move"},
    {kStart, "H9-*", 0, "a piece of the side not to move"},
    {"4k4/9/9/9/9/9/9/9/9/3KB4 w - - 0 1", "D0-D1", 1, "the one generated move is safe"},
    {"4k4/9/9/9/9/9/9/9/8r/3KB4 w - - 0 1", "D0-D1", 0, "the one generated move is not"},
    {"4k4/9/9/9/9/9/9/9/8r/3KB4 w - - 0 1", "D0-*", 0, "the one generated move is not"},
};

TEST(Legal, EdgeCasesOfTheRules) {
    for (const LegalCase &c : kCases) {
        GamePtr gp = GameAt(c.fen);
        MarkHistory();
        EXPECT_EQ(Legal(gp.get(), Asked(c.move)), c.legal) << c.move << ": " << c.why;
        // The mark is still the last line, so Legal has added no message after it, not even for a
        // refused move.
        EXPECT_STREQ(LastLine(), "-- mark --") << c.move;
    }
}

TEST(Legal, LeavesThePositionAsItWas) {
    GamePtr gp = GameAt("4k4/9/9/9/4c4/9/4P4/9/9/3AKA3 w - - 0 1");
    uint8_t before[kSquares];
    std::memcpy(before, gp->state, kSquares);
    // This move is accepted in the table above, so the comparison covers a call that goes all the
    // way to a yes.
    Legal(gp.get(), Asked("D0-E1"));
    EXPECT_EQ(std::memcmp(before, gp->state, kSquares), 0);
}

TEST(Legal, SideToMoveFollowsHandNo) {
    GamePtr gp = GameAt(kStart);
    // The side follows from hand_no and black_first together. The FEN gives red at 0; hand_no 1
    // makes it black's turn, and black_first 1 turns that round to red again.
    gp->hand_no = 1; // red made a move (the board itself is not changed here)
    EXPECT_EQ(Legal(gp.get(), Asked("H9-G7")), 1);
    EXPECT_EQ(Legal(gp.get(), Asked("H2-E2")), 0);
    gp->black_first = 1;
    EXPECT_EQ(Legal(gp.get(), Asked("H2-E2")), 1);
}

TEST(Legal, MoverThatCouldTakeTheKingIsCheckmated) {
    // The rook on E4 has an open file to the king on E9 and it is red's turn. Such a position gets
    // one answer for any request: 0 and the message, even for D0-D1, which would be a plain king
    // step elsewhere.
    GamePtr gp = GameAt("4k4/9/9/9/9/4R4/9/9/9/3K5 w - - 0 1");
    for (const char *m : {"E4-E5", "E4-E9", "D0-E0", "D0-D1", "E4-*"}) {
        MarkHistory();
        EXPECT_EQ(Legal(gp.get(), Asked(m)), 0) << m;
        EXPECT_STREQ(LastLine(), "Checkmated");
        EXPECT_EQ(LastColour(), 12);
    }
}

TEST(Legal, EveryGeneratedMoveHasRoomInTheList) {
    // 112 moves for red (the advisor beside the black king may go to its palace centre);
    // the king's step to E1 is generated last.
    GamePtr gp = GameAt("3Ak4/R8/2P1B2P1/6C2/3P1P1P1/4N4/8C/2N1B4/1R7/4K2A1 w - - 0 1");
    NODE list[kMaxNode];
    GenerateInto(gp.get(), list, kRed);
    // This has to be an ASSERT, since list[111] is read next and holds a move only if all 112 were
    // generated.
    ASSERT_EQ(xqnt_total_move, 112);
    EXPECT_EQ(list[111].mv.t_pos, Sq("E1"));
    // As the last move generated, this is the first one lost if the list inside Legal were too
    // short.
    EXPECT_EQ(Legal(gp.get(), Asked("E0-E1")), 1);
}

TEST(Legal, PositionWithoutTheMoversKingStops) {
    // A file left by an earlier run is removed, so the text read below can only come from this
    // one.
    std::string out = testing::TempDir() + "legal_bug.txt";
    std::remove(out.c_str());
    // The block runs in a child process, so redirecting stdout there leaves the test's own output
    // alone. Exit code 0 is required: a Legal that simply returns fails the test, and so does the
    // abort after a failed freopen. The empty pattern accepts any text on stderr.
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
            GamePtr gp = NewGame();
            gp->state[Sq("E0")] = 0; // red's king is gone, red to move
            Legal(gp.get(), Asked("H2-E2"));
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(out);
    // Only the last line that is not empty counts, so earlier output and blank lines at the end do
    // not matter.
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    EXPECT_EQ(last, "bug");
}

// The last line the program printed when Legal ran on the game (death test), "" if none.
std::string LineAtStop(GAME *gp, const char *move, const char *name) {
    std::string out = testing::TempDir() + name;
    std::remove(out.c_str());
    // Legal runs in the child process, so whatever it does to the game there does not reach the
    // caller's gp.
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
            Legal(gp, Asked(move));
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

TEST(Legal, PositionWithoutEitherKingStops) {
    // The replies of the side whose king is gone are looked for once there is a move to test.
    struct {
        const char *gone;
        int hand_no;
        const char *move;
    } cases[] = {
        {"E9", 0, "H2-E2"}, // black's king gone, red to move
        {"E0", 1, "H7-E7"}, // red's king gone, black to move
        {"E9", 1, "H7-E7"}, // the mover's own king gone
    };
    for (const auto &c : cases) {
        GamePtr gp = NewGame();
        gp->state[Sq(c.gone)] = 0;
        gp->hand_no = (int16_t)c.hand_no;
        EXPECT_EQ(LineAtStop(gp.get(), c.move, "legal_bug_king.txt"), "bug") << c.gone;
    }

    // Without a single move there is nothing to test: no stop, nothing legal.
    GamePtr gp = NewGame();
    std::memset(gp->state, 0, kSquares);
    gp->state[Sq("A0")] = 17; // red's king off its palace, black's king gone
    EXPECT_EQ(Legal(gp.get(), Asked("A0-*")), 0);
}

TEST(Legal, GeneratesInTheOrderOfThePieces) {
    GamePtr gp = GameAt(kStart);
    NODE list[kMaxNode];
    GenerateInto(gp.get(), list, kRed);
    ASSERT_EQ(xqnt_total_move, 44);
    EXPECT_EQ(checkmate, 0);
    // The generator moves node_gp on as it stores, so it ends one past the last move.
    EXPECT_EQ(node_gp, list + 44);
    std::vector<int> order;
    // Runs of moves by one piece shrink to a single entry. A piece whose moves were split into two
    // runs would appear twice and fail the comparison.
    for (int i = 0; i < 44; i++)
        if (order.empty() || order.back() != list[i].mv.f_pce) order.push_back(list[i].mv.f_pce);
    EXPECT_EQ(order,
              (std::vector<int>{22, 23, 26, 27, 24, 25, 28, 29, 30, 31, 32, 20, 21, 18, 19, 17}));
    // Piece 22 is the rook on A0; a sliding piece's moves come nearest square first.
    EXPECT_EQ(list[0].mv.t_pos, Sq("A1"));
    EXPECT_EQ(list[1].mv.t_pos, Sq("A2"));
    // Cannon B2's walk up: four empty squares, then the capture over the screen.
    int b2_up = 0;
    // A smaller square number on the same file is further up the board, and remainder 1 is file B.
    // From B2 = 64 that gives 55, 46, 37 and 28, then 1 for the capture on B9; 19 and 10 must not
    // appear.
    for (int i = 0; i < 44; i++)
        if (list[i].mv.f_pos == Sq("B2") && list[i].mv.t_pos < Sq("B2") &&
            list[i].mv.t_pos % 9 == 1)
            b2_up++;
    EXPECT_EQ(b2_up, 5);
    // The fields are the moving piece, its square, the piece taken and the target square.
    // Comparing the whole struct checks the piece numbers too: cannon 26 takes horse 8.
    MOVE take{26, (uint8_t)Sq("B2"), 8, (uint8_t)Sq("B9")};
    bool found = false;
    for (int i = 0; i < 44; i++) found |= std::memcmp(&list[i].mv, &take, sizeof take) == 0;
    EXPECT_TRUE(found);

    // Looking for king captures only: nothing stored, checkmate still found.
    GamePtr open = GameAt("4k4/9/9/9/9/4R4/9/9/9/3K5 w - - 0 1");
    GenerateInto(open.get(), list, kRed, 1);
    EXPECT_EQ(xqnt_total_move, 0);
    EXPECT_EQ(node_gp, list);
    EXPECT_EQ(checkmate, 1);
    // node_gp still points at list, so black's moves have room there. checkmate must fall back to
    // 0, which shows that each generation sets it afresh and does not keep red's result.
    xqnt_deep = 0;
    XQNTGenerateMove(kBlack);
    EXPECT_EQ(checkmate, 0);
}

// The filter as the rules first state it: make each candidate and generate every reply.
int FilterByReplies(NODE *list, int n, int s) {
    int kept = 0;
    xqnt_deep = 1;
    for (int i = 0; i < n; i++) {
        MOVE c = list[i].mv;
        // For a move to an empty square t_pce is 0, so slot 0 of posit is overwritten and put back
        // like any other, and no special case is needed.
        uint8_t keep_f = posit[c.f_pce], keep_t = posit[c.t_pce];
        posit[c.f_pce] = c.t_pos;
        sta[c.f_pos] = 0;
        posit[c.t_pce] = kNoSquare;
        sta[c.t_pos] = c.f_pce;
        // With xqnt_deep at 1 the replies are not stored, so node_gp stays where it is and the
        // list being filtered is not overwritten. Only checkmate comes back.
        XQNTGenerateMove(1 - s);
        sta[c.f_pos] = c.f_pce;
        sta[c.t_pos] = c.t_pce;
        posit[c.t_pce] = keep_t;
        posit[c.f_pce] = keep_f;
        // kept never runs ahead of i, so no candidate is overwritten before it has been tried.
        if (!checkmate) list[kept++] = list[i];
    }
    xqnt_deep = 0;
    return kept;
}

// Compares the filter with the reply generation in sta for side s; false on a difference.
bool FiltersAgree(int s, int *moves) {
    FillPosit();
    NODE fast[kMaxNode], slow[kMaxNode];
    node_gp = fast;
    xqnt_deep = 0;
    XQNTGenerateMove(s);
    // The side to move can already take the king, so there is nothing to filter. moves is left
    // untouched here, which is why the caller starts its count at 0.
    if (checkmate) return true;
    int n = xqnt_total_move;
    // The copy has to be made before the first filter runs, because filtering packs the list in
    // place.
    std::memcpy(slow, fast, sizeof fast);
    int a = XQNTFilterMove(fast, n, s);
    int b = FilterByReplies(slow, n, s);
    if (moves) *moves = a;
    if (a != b) return false;
    // The kept moves must agree in order as well as in number. Only mv is compared, not the rest
    // of the node.
    for (int i = 0; i < a; i++)
        if (std::memcmp(&fast[i].mv, &slow[i].mv, sizeof(MOVE)) != 0) return false;
    return true;
}

TEST(Legal, FilterAgreesWithEveryReplyAlongPlayedGames) {
    // A fixed seed replays the same games on every run, so a reported game and ply can be found
    // again.
    std::mt19937 rng(20240611);
    int positions = 0;
    for (int game = 0; game < 120; game++) {
        GamePtr gp = GameAt(kStart);
        sta = gp->state;
        for (int ply = 0; ply < 160; ply++) {
            int s = SideToMove(gp.get());
            int n = 0;
            ASSERT_TRUE(FiltersAgree(s, &n)) << "game " << game << " ply " << ply;
            positions++;
            // A side without a legal move ends the game. The break also keeps n from being 0 in
            // the remainder below.
            if (n == 0) break;
            NODE list[kMaxNode];
            // FiltersAgree left node_gp pointing into its own local array, which is gone by now,
            // so it must be set again before generating.
            node_gp = list;
            XQNTGenerateMove(s);
            n = XQNTFilterMove(list, xqnt_total_move, s);
            MOVE mv = list[rng() % n].mv;
            // Only the board is changed here, through the same memory sta points to. posit is out
            // of date until FiltersAgree calls FillPosit at the next ply.
            gp->state[mv.f_pos] = 0;
            gp->state[mv.t_pos] = mv.f_pce;
            gp->hand_no++;
        }
    }
    // Games may end early, so this guards against a run that tests almost nothing; the most
    // possible is 120 * 160 = 19200.
    EXPECT_GT(positions, 5000);
}

TEST(Legal, FilterAgreesWithEveryReplyOnScatteredPieces) {
    // Pieces anywhere, even where no game could bring them (in every other round the kings
    // too), so that every kind of reply is exercised.
    std::mt19937 rng(77);
    // These are the top three ranks of files D to F. Adding 63, seven ranks of nine, gives red's
    // palace: 3 (D9) becomes 66 (D2).
    const int black_palace[] = {3, 4, 5, 12, 13, 14, 21, 22, 23};
    for (int round = 0; round < 6000; round++) {
        uint8_t board[kSquares] = {};
        int bk = black_palace[rng() % 9], rk = black_palace[rng() % 9] + 63;
        // In odd rounds the kings may stand anywhere. Red's square is drawn again while it equals
        // black's, or the second king would replace the first.
        if (round % 2) {
            bk = (int)(rng() % kSquares);
            do rk = (int)(rng() % kSquares);
            while (rk == bk);
        }
        board[bk] = 1;
        board[rk] = 17;
        // The kings, 1 and 17, are already placed. About a third of the others are left out, and
        // one that draws an occupied square is dropped, so no king is ever overwritten.
        for (int p = 2; p <= kPieces; p++) {
            if (p == 17 || rng() % 3 == 0) continue;
            int q = (int)(rng() % kSquares);
            if (board[q] == 0) board[q] = (uint8_t)p;
        }
        sta = board;
        // Both sides are tested on one board, so the first pass has to leave it as it found it.
        for (int s = 0; s < 2; s++) ASSERT_TRUE(FiltersAgree(s, nullptr)) << round;
    }
}

} // namespace

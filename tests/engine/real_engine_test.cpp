// With the real fairy-stockfish (skipped where it is not installed): the start position
// analysed to depth 10, and games against the computer whose every move the client's own
// rules allow.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/engine_uci.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "support_engine.h"

namespace {

// Runs the client against the installed engine and judges its moves by LegalMoves, the client's
// own rules. The first test drives an ENGINE of its own and must poll it; the other two switch on
// analysis or the computer player and watch the history or the game while ServeUntil runs. The
// fixture resets the shared state around each test.
class RealEngine : public ::testing::Test {
  protected:
    // The reset comes before the skip because TearDown runs for skipped tests as well.
    void SetUp() override {
        ResetEngineTests();
        if (FairyStockfish().empty())
            GTEST_SKIP() << "fairy-stockfish is not installed (Debian package fairy-stockfish): "
                            "the tests with the real engine are skipped";
    }
    void TearDown() override { LeaveEngineTests(); }
};

// Looks the move up in the full list for the side to move. A count of zero or less gives false.
bool IsLegal(const uint8_t *board, int stm, int from, int to) {
    NODE list[kMaxNode];
    const int n = LegalMoves(board, stm, list);
    for (int i = 0; i < n; i++)
        if (list[i].mv.f_pos == from && list[i].mv.t_pos == to) return true;
    return false;
}

TEST_F(RealEngine, TheStartPositionToDepthTenGivesALegalMove) {
    ENGINE e{};
    ASSERT_EQ(EngineStart(&e, "fairy-stockfish", nullptr, 0, 10000), 1) << e.error;
    GAME *gp = OpenLocalGame();
    char position[kUciCommandMax];
    ASSERT_GT(UciPositionCommand(gp, position, sizeof position), 0);
    ASSERT_EQ(EngineSearch(&e, position, "go depth 10", 0), 1);
    int deepest = 0;
    ASSERT_TRUE(ServeUntil(
        [&] {
            // This engine belongs to the test, so it is polled here. A failure ends the wait too,
            // and the state check below then reports it instead of a time-out after 60 s.
            EnginePoll(&e);
            if (e.info.depth > deepest) deepest = e.info.depth;
            return e.best >= 0 || e.state == kUciFailed;
        },
        60))
        << "no answer";
    EXPECT_EQ(e.state, kUciReady) << e.error;
    EXPECT_EQ(deepest, 10);
    EXPECT_EQ(e.info.score_kind, kUciCentipawn);
    ASSERT_EQ(e.best, 1);
    EXPECT_TRUE(IsLegal(gp->state, kRed, e.best_from, e.best_to));
    EXPECT_TRUE(std::strstr(e.name, "Stockfish")) << e.name;
    EngineEnd(&e);
}

TEST_F(RealEngine, AnalysisOfABoardHalfShowsTheBestLine) {
    OpenLocalGame();
    ASSERT_EQ(SetAnalysis(1, 1), 1);
    // Depth 12 may come and go between two looks at the newest line, so a depth 13 line in the
    // history also ends the wait.
    ASSERT_TRUE(
        ServeUntil([] { return Newest().rfind("R d12 ", 0) == 0 || HistoryHas("R d13 "); }, 60))
        << Newest();
    // Depth, a score and at least four moves of Chinese text (six bytes each).
    EXPECT_GE(Newest().size(), std::string("R d12 +10").size() + 4 * 6) << Newest();
    SetAnalysis(1, 0);
}

TEST_F(RealEngine, TwentyComputerMovesAllLegal) {
    WriteFile("engine.cfg", "movetime = 30\n");
    // A fixed seed repeats the same sequence of random numbers in each run.
    std::mt19937 rng(15);
    int computer_moves = 0, games = 0;
    while (computer_moves < 20) {
        // Five games may begin; a sixth fails the test, so early mates cannot keep the loop going
        // forever.
        ASSERT_LT(games++, 5) << "the games keep ending at once";
        GAME *gp = OpenLocalGame();
        ASSERT_NE(gp, nullptr);
        ASSERT_EQ(SetComputer(gp, kBlack), 1);
        while (computer_moves < 20) {
            // The user (red): any legal move.
            NODE list[kMaxNode];
            int n = LegalMoves(gp->state, kRed, list);
            if (n <= 0) break; // mated: a new game
            ForwardMove(gp, list[rng() % (unsigned)n].mv, 0);
            // The computer's move changes gp->state, so its legality has to be checked on a copy
            // taken after red's move.
            uint8_t before[kSquares];
            std::memcpy(before, gp->state, kSquares);
            const int hand = gp->hand_no;
            if (LegalMoves(gp->state, kBlack, list) <= 0) break;
            // The wait also ends when the computer player is switched off; the next check tells
            // that apart from a move made.
            ASSERT_TRUE(
                ServeUntil([&] { return gp->hand_no == hand + 1 || ComputerSide(gp) < 0; }, 20))
                << "no computer move";
            ASSERT_EQ(ComputerSide(gp), kBlack) << Newest();
            const MOVE m = gp->entry[gp->entry_now].move;
            EXPECT_TRUE(IsLegal(before, kBlack, m.f_pos, m.t_pos))
                << "move " << computer_moves << " " << (int)m.f_pos << "-" << (int)m.t_pos;
            EXPECT_EQ(m.f_pce, before[m.f_pos]);
            computer_moves++;
        }
        // The computer player is taken off the game before the game is freed.
        SetComputer(gp, -1);
        FreeGame(gp);
    }
    EXPECT_EQ(computer_moves, 20);
}

} // namespace

// With the real fairy-stockfish (skipped where it is not installed): the start position
// analysed to depth 10, and games against the computer whose every move the client's own
// rules allow.
#include <gtest/gtest.h>

#include <cstdlib>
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
    EXPECT_TRUE(IsLegalMove(gp->state, kRed, e.best_from, e.best_to));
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
    std::mt19937 rng(15);
    int computer_moves = 0, games = 0;
    while (computer_moves < 20) {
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
            uint8_t before[kSquares];
            std::memcpy(before, gp->state, kSquares);
            const int hand = gp->hand_no;
            if (LegalMoves(gp->state, kBlack, list) <= 0) break;
            ASSERT_TRUE(
                ServeUntil([&] { return gp->hand_no == hand + 1 || ComputerSide(gp) < 0; }, 20))
                << "no computer move";
            ASSERT_EQ(ComputerSide(gp), kBlack) << Newest();
            const MOVE m = gp->entry[gp->entry_now].move;
            EXPECT_TRUE(IsLegalMove(before, kBlack, m.f_pos, m.t_pos))
                << "move " << computer_moves << " " << (int)m.f_pos << "-" << (int)m.t_pos;
            EXPECT_EQ(m.f_pce, before[m.f_pos]);
            computer_moves++;
        }
        SetComputer(gp, -1);
        FreeGame(gp);
    }
    EXPECT_EQ(computer_moves, 20);
}

TEST_F(RealEngine, OnlyExactScoresWithTheirWholeLines) {
    // Every best line taken is an exact score; a bound never replaces it, and the deeper lines
    // are whole lines, not the one move of a fail high or low.
    ENGINE e{};
    ASSERT_EQ(EngineStart(&e, "fairy-stockfish", nullptr, 0, 10000), 1) << e.error;
    GAME *gp =
        OpenFenGame("2bakab2/9/2n1c1n2/p1p1p1p1p/9/9/P1P1P1P1P/1CN1C1N2/9/R1BAKAB1R w - - 0 1");
    char position[kUciCommandMax];
    ASSERT_GT(UciPositionCommand(gp, position, sizeof position), 0);
    ASSERT_EQ(EngineSearch(&e, position, "go movetime 2000", 0), 1);
    int taken = 0, seen = 0;
    ASSERT_TRUE(ServeUntil(
        [&] {
            EnginePoll(&e);
            if (e.info_count != seen) {
                seen = e.info_count;
                EXPECT_EQ(e.info.bound, 0);
                if (e.info.depth >= 8) {
                    EXPECT_GE(e.info.pv_count, 3) << e.info.depth;
                }
                EXPECT_TRUE(IsLegalMove(gp->state, kRed, e.info.pv[0][0], e.info.pv[0][1]));
                taken++;
            }
            return e.best >= 0 || e.state == kUciFailed;
        },
        30));
    EXPECT_GT(taken, 5);
    EXPECT_EQ(e.state, kUciReady) << e.error;
    EngineEnd(&e);
}

TEST_F(RealEngine, OptionsAsWrittenAndItsComplaintShown) {
    WriteFile("engine.cfg", "option.Skill Level = 3\noption.Bogus Thing = 1\n");
    OpenLocalGame();
    ASSERT_EQ(SetAnalysis(1, 1), 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d"); }, 20)) << Newest();
    // Its answer to an option it does not have is shown; Skill Level it knows.
    EXPECT_TRUE(HistoryHas("Right analysis engine: No such option: Bogus Thing"));
    EXPECT_FALSE(HistoryHas("No such option: Skill Level"));
    EXPECT_FALSE(HistoryHas("No such option: skill level"));
    SetAnalysis(1, 0);
}

TEST_F(RealEngine, ThreeLinesEachWithItsScore) {
    WriteFile("engine.cfg", "lines = 3\n");
    OpenLocalGame();
    ASSERT_EQ(SetAnalysis(1, 1), 1);
    // The three lines at the bottom of the history, the third one at depth 8 or more.
    const auto line = [](int k) { return std::string(output_history[kHistoryLines - 4 + k].s); };
    ASSERT_TRUE(ServeUntil(
        [&] { return line(3).rfind("R3 d", 0) == 0 && std::atoi(line(3).c_str() + 4) >= 8; }, 30))
        << Newest();
    EXPECT_EQ(line(1).rfind("R1 d", 0), 0u) << line(1);
    EXPECT_EQ(line(2).rfind("R2 d", 0), 0u) << line(2);
    EXPECT_EQ(HistoryCount("R1 d"), 1);
    EXPECT_EQ(HistoryCount("R2 d"), 1);
    EXPECT_EQ(HistoryCount("R3 d"), 1);
    SetAnalysis(1, 0);
}

TEST_F(RealEngine, AGameOnClocksAtALevelEndsWithItsResult) {
    // At a level, on clocks of 3 s: the weakened engine mates, stalemates, or black (the user,
    // who does not move) runs out of time.
    WriteFile("engine.cfg", "level = 12\ntime = 0.05 1\n");
    GAME *gp = OpenFenGame("4k4/9/R8/9/9/9/9/9/9/3K1R3 w - - 0 1");
    ASSERT_EQ(SetComputer(gp, kRed), 1);
    ASSERT_TRUE(ServeUntil([&] { return std::strcmp(gp->result, "Unknown") != 0; }, 20))
        << Newest();
    EXPECT_EQ(std::string(gp->result).rfind("Red wins: Black ", 0), 0u) << gp->result;
    SetComputer(gp, -1);
}

} // namespace

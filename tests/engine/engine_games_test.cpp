// The engine on the open games, with the scripted engine: the analysis line and its marks,
// following the steps, positions that cannot be analysed, the computer's moves and refusals,
// failures reported, the settings file and the keys.
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_shortcuts.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "support_engine.h"

namespace {

class EngineGames : public ::testing::Test {
  protected:
    void SetUp() override { ResetEngineTests(); }
    void TearDown() override { LeaveEngineTests(); }
};

const std::string kStart = "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/"
                           "RNBAKABNR w - - 0 1";
// The Chinese move text of red's cannon H2-E2 and black's horse H9-G7.
const std::string kCannon25 = "\xAC\xB6"
                              "2=5",
                  kHorse87 = "\xB0\xA8"
                             "8+7";

// Pixels of the best move's colour on the right half's board.
int MarkPixels() {
    return CountColour(320, kBoardTop, 320 + 296, kBoardTop + 300, kBestMoveColour);
}
// Pixels of the best move's colour in the mark area (top-left corner) of square s's cell.
int MarkedCorner(const GAME *gp, int s) {
    int j, k;
    SquareCell(gp, s, &j, &k);
    const int x = HalfX(gp) + kCellWidth * k, y = kBoardTop + kCellHeight * j;
    return CountColour(x, y, x + 4, y + 1, kBestMoveColour);
}

TEST_F(EngineGames, TheAnalysisLineAndTheBestMoveOnTheBoard) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    ASSERT_EQ(SetAnalysis(1, 1), 1);
    const std::string want = "R d2 +15 " + kCannon25 + " " + kHorse87;
    ASSERT_TRUE(ServeUntil([&] { return Newest() == want; }, 5)) << Newest();
    EXPECT_EQ(output_history[kHistoryLines - 1].c, kAnalysisColour);
    EXPECT_TRUE(HistoryHas("Right analysis: Fake Engine 1.0 (F9 stops it)"));
    // One line, redrawn in place as the search goes deeper.
    EXPECT_EQ(HistoryCount("R d"), 1);
    EXPECT_NE(EngineLog().find(kStart + "\ngo infinite\n"), std::string::npos) << EngineLog();
    // The best move's two squares bear the mark; no other.
    EXPECT_GT(MarkedCorner(gp, 70), 0);
    EXPECT_GT(MarkedCorner(gp, 67), 0);
    const int marked = MarkPixels();
    EXPECT_GT(marked, 0);
    int j, k;
    SquareCell(gp, 70, &j, &k);
    EXPECT_EQ(marked, 2 * CountColour(320 + 33 * k, kBoardTop + 30 * j, 320 + 33 * k + 32,
                                      kBoardTop + 30 * j + 29, kBestMoveColour));
}

TEST_F(EngineGames, TheAnalysisFollowsTheStepsAndTheScoreIsRedsView) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([&] { return MarkPixels() > 0; }, 5));
    ForwardMove(gp, MoveOf(gp, "H2-E2"), 0); // the user's move
    // Black to move: the engine's +15 is black's, -15 for red; its line (h3e3 first) is no
    // line of this position, so none is written and no move is marked.
    ASSERT_TRUE(ServeUntil([&] { return Newest() == "R d2 -15"; }, 5)) << Newest();
    EXPECT_EQ(MarkPixels(), 0);
    EXPECT_EQ(HistoryCount("R d"), 1);
    EXPECT_NE(EngineLog().find("stop\n" + kStart + " moves h3e3\ngo infinite\n"), std::string::npos)
        << EngineLog();
    // Stepping back: the start position is asked about again.
    BackwardMove(gp, -1);
    ASSERT_TRUE(ServeUntil([&] { return Newest().rfind("R d2 +15 ", 0) == 0; }, 5)) << Newest();
    EXPECT_NE(EngineLog().find(" moves h3e3\ngo infinite\nstop\n" + kStart + "\ngo infinite\n"),
              std::string::npos);
    // Another line in between: the next analysis line is a new one.
    InsertHistory("hello", 7);
    ForwardMove(gp, MoveOf(gp, "B2-E2"), 0);
    ASSERT_TRUE(ServeUntil([&] { return Newest() == "R d2 -15"; }, 5)) << Newest();
    EXPECT_EQ(HistoryCount("R d"), 2);
}

// The last position command the engine was sent.
std::string LastPosition() {
    const std::string log = EngineLog();
    const size_t at = log.rfind("position ");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

TEST_F(EngineGames, TheAnalysisFollowsAServerGameAsTheUserWatchesIt) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    gp->type = 0; // observed on the server
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 +15"); }, 5));
    ForwardMove(gp, MoveOf(gp, "H2-E2"), 1); // the server's move
    ASSERT_TRUE(ServeUntil([] { return LastPosition() == kStart + " moves h3e3"; }, 5))
        << LastPosition();
    // The user steps back; the server moves meanwhile: the shown position is analysed.
    BackwardMove(gp, -1);
    ASSERT_TRUE(ServeUntil([] { return LastPosition() == kStart; }, 5)) << LastPosition();
    MOVE horse{gp->xqnt_state[7], 7, 0, 24};
    ForwardMove(gp, horse, 1);
    Serve(0.3);
    EXPECT_EQ(LastPosition(), kStart);
    // Back at the server's position.
    ToHere(gp, gp->xqnt_entry_now);
    ASSERT_TRUE(ServeUntil([] { return LastPosition() == kStart + " moves h3e3 h10g8"; }, 5))
        << LastPosition();
}

TEST_F(EngineGames, PositionsWithoutAMoveOrWithoutAKing) {
    UseFakeEngine("normal");
    // Black is mated: the client says so without asking the engine.
    OpenFenGame("4k4/9/4R4/9/9/9/9/9/9/3K1R3 b - - 0 1");
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return Newest() == "R: black has no move: red wins."; }, 5))
        << Newest();
    EXPECT_EQ(EngineLog().find("go"), std::string::npos) << EngineLog();
    // A position without black's king (as the editor may leave it) is not sent.
    GAME *gp = rg;
    gp->state[4] = 0;
    ASSERT_TRUE(ServeUntil([] { return Newest() == "R: this position cannot be analysed."; }, 5))
        << Newest();
    EXPECT_EQ(EngineLog().find("go"), std::string::npos) << EngineLog();
}

TEST_F(EngineGames, BothHalvesAndTheHalfFollowsItsGame) {
    UseFakeEngine("normal");
    GAME *right = OpenLocalGame();
    GAME *left = OpenLocalGame();
    ASSERT_EQ(left->use, 3);
    ForwardMove(left, MoveOf(left, "C3-C4"), 0);
    SetAnalysis(0, 1);
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil(
        [] { return HistoryCount("L d2 -15") == 1 && HistoryCount("R d2 +15") == 1; }, 5));
    // Each half keeps one line at the bottom, redrawn in place.
    EXPECT_EQ(HistoryCount("L d"), 1);
    EXPECT_EQ(HistoryCount("R d"), 1);
    // The right half shows another game: its analysis follows.
    ForwardMove(right, MoveOf(right, "H0-G2"), 0);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 -15"); }, 5));
    FreeGame(right); // the half is empty: nothing to analyse, the engine stays
    Serve(0.2);
    EXPECT_TRUE(AnalysisOn(1));
    SetAnalysis(0, 0);
    SetAnalysis(1, 0);
    EXPECT_FALSE(AnalysisOn(0));
    EXPECT_EQ(engine_f, nullptr);
}

TEST_F(EngineGames, AnAnnouncementBelowAHalfsLineLeavesItInPlace) {
    UseFakeEngine("normal");
    GAME *right = OpenLocalGame();
    GAME *left = OpenLocalGame();
    ASSERT_EQ(left->use, 3);
    SetAnalysis(0, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryCount("L d2 +15") == 1; }, 5));
    // The right half's engine starts later: its announcement and its line come below.
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryCount("R d2 +15") == 1; }, 5));
    ASSERT_TRUE(HistoryHas("Right analysis: Fake Engine 1.0 (F9 stops it)"));
    ForwardMove(left, MoveOf(left, "H2-E2"), 0);
    ASSERT_TRUE(ServeUntil([] { return HistoryCount("L d2 -15") == 1; }, 5));
    EXPECT_EQ(HistoryCount("L d"), 1);
    EXPECT_EQ(HistoryCount("R d"), 1);
    (void)right;
    SetAnalysis(0, 0);
    SetAnalysis(1, 0);
}

TEST_F(EngineGames, FailuresAreReportedAndTheAnalysisStops) {
    struct Case {
        const char *mode, *message;
    } cases[] = {
        {"crash-on-go", "Right analysis: The engine stopped (exit status 3)."},
        {"no-xiangqi", "Right analysis: The engine does not play xiangqi."},
        {"hang-on-go", "Right analysis: The engine does not answer: it was stopped."},
        {"garbage", "Right analysis: The engine did not answer as a UCI engine in 1 s."},
    };
    OpenLocalGame();
    for (const Case &c : cases) {
        UseFakeEngine(c.mode, "timeout = 1\n");
        ASSERT_EQ(SetAnalysis(1, 1), 1) << c.mode;
        ASSERT_TRUE(ServeUntil([] { return !AnalysisOn(1); }, 5)) << c.mode;
        EXPECT_TRUE(HistoryHas(c.message)) << c.mode << ": " << Newest();
        EXPECT_EQ(engine_f, nullptr);
    }
    // A missing engine: the message says what to do.
    WriteFile("engine.cfg", "engine = /no/such/engine -x\n");
    EXPECT_EQ(SetAnalysis(1, 1), 0);
    EXPECT_TRUE(HistoryHas("Right analysis: Engine not found: /no/such/engine"));
    std::remove("engine.cfg");
    const std::string path = plat::FindProgram("fairy-stockfish");
    if (path.empty()) {
        EXPECT_EQ(SetAnalysis(1, 1), 0);
        EXPECT_EQ(Newest(),
                  "Install the package fairy-stockfish, or name an engine in engine.cfg.");
    }
}

TEST_F(EngineGames, TheComputerMovesAndStopsAtAnIllegalMove) {
    UseFakeEngine("normal", "movetime = 200\n");
    GAME *gp = OpenLocalGame();
    ASSERT_EQ(SetComputer(gp, 1), 1); // red, which is to move
    EXPECT_EQ(gp->type, 4);
    EXPECT_EQ(ComputerSide(gp), 1);
    EXPECT_EQ(Newest(), "Game 1: the computer plays red (F10 stops it).");
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 1; }, 5));
    EXPECT_EQ(gp->entry[gp->entry_now].move.f_pos, 70);
    EXPECT_EQ(gp->entry[gp->entry_now].move.t_pos, 67);
    EXPECT_EQ(gp->change, 1);
    EXPECT_NE(EngineLog().find(kStart + "\ngo movetime 200\n"), std::string::npos);
    // The user answers; the scripted engine's h3e3 is no move now.
    ForwardMove(gp, MoveOf(gp, "H9-G7"), 0);
    ASSERT_TRUE(ServeUntil([&] { return ComputerSide(gp) < 0; }, 5));
    EXPECT_TRUE(HistoryHas("Game 1: the engine's move h3e3 is not legal here."));
    EXPECT_EQ(Newest(), "Game 1: the computer stops playing.");
    EXPECT_EQ(gp->type, 3);
    EXPECT_EQ(gp->hand_no, 2);
    EXPECT_EQ(engine_f, nullptr);
}

TEST_F(EngineGames, TheComputerWaitsForItsTurnAtTheEndOfTheLine) {
    UseFakeEngine("normal", "depth = 5\n");
    GAME *gp = OpenLocalGame();
    ASSERT_EQ(SetComputer(gp, 0), 1); // black; red (the user) is to move
    Serve(0.3);
    EXPECT_EQ(EngineLog().find("go"), std::string::npos);
    ForwardMove(gp, MoveOf(gp, "H2-E2"), 0);
    ForwardMove(gp, MoveOf(gp, "H9-G7"), 0);
    ForwardMove(gp, MoveOf(gp, "B2-B3"), 0);
    BackwardMove(gp, -1);
    BackwardMove(gp, -1); // black to move, but moves follow: the user looks back
    Serve(0.3);
    EXPECT_EQ(EngineLog().find("go"), std::string::npos);
    // At the end of the line black is to move: the computer thinks, by depth.
    ForwardMove(gp, MoveOf(gp, "H9-G7"), -1);
    ForwardMove(gp, MoveOf(gp, "B2-B3"), -1);
    ASSERT_TRUE(ServeUntil([&] { return EngineLog().find("go depth 5") != std::string::npos; }, 5));
    EXPECT_NE(EngineLog().find(kStart + " moves h3e3 h10g8 b3b4\ngo depth 5\n"), std::string::npos)
        << EngineLog();
    SetComputer(gp, -1);
    EXPECT_EQ(gp->type, 3);
}

TEST_F(EngineGames, TheComputerPlaysOnlyLocalGamesAndReportsACrash) {
    UseFakeEngine("crash-on-go");
    GAME *gp = OpenLocalGame();
    gp->type = 0; // an observed server game
    EXPECT_EQ(SetComputer(gp, 0), 0);
    EXPECT_EQ(Newest(), "The computer plays only in a local game (a game button opens one).");
    EXPECT_EQ(ComputerSide(gp), -1);
    gp->type = 3;
    ASSERT_EQ(SetComputer(gp, 1), 1);
    ASSERT_TRUE(ServeUntil([&] { return ComputerSide(gp) < 0; }, 5));
    EXPECT_TRUE(HistoryHas("Game 1: The engine stopped (exit status 3)."));
    EXPECT_EQ(gp->type, 3);
    // A game closed while the computer plays ends its engine.
    UseFakeEngine("normal");
    ASSERT_EQ(SetComputer(gp, 0), 1);
    FreeGame(gp);
    ASSERT_TRUE(ServeUntil([] { return engine_f == nullptr; }, 5));
}

TEST_F(EngineGames, TheKeysF9F10AndShiftF10) {
    UseFakeEngine("normal", "movetime = 50\n");
    GAME *gp = OpenLocalGame();
    SetXY(100, 200); // over the empty left half: the only board shown is taken
    EXPECT_EQ(BoardShortcut(kF9Key), 1);
    EXPECT_TRUE(AnalysisOn(1));
    EXPECT_EQ(BoardShortcut(kF9Key), 1);
    EXPECT_FALSE(AnalysisOn(1));
    EXPECT_EQ(Newest(), "Right analysis off.");
    SetXY(500, 200);
    EXPECT_EQ(BoardShortcut(kF10Key), 1); // the side not to move: black
    EXPECT_EQ(ComputerSide(gp), 0);
    EXPECT_EQ(BoardShortcut(kShiftF10Key), 1); // the side to move: red, at once
    EXPECT_EQ(ComputerSide(gp), 1);
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 1; }, 5));
    EXPECT_EQ(BoardShortcut(kF10Key), 1);
    EXPECT_EQ(ComputerSide(gp), -1);
    FreeGame(gp);
    EXPECT_EQ(BoardShortcut(kF9Key), 1);
    EXPECT_EQ(Newest(), "No board to analyse.");
    EXPECT_EQ(BoardShortcut(kF10Key), 1);
    EXPECT_EQ(Newest(), "No board for the computer to play on.");
    EXPECT_EQ(BoardShortcut(0x4500), 0);
}

TEST_F(EngineGames, TheSettingsFile) {
    ENGINE_SETUP s;
    ReadEngineSetup(&s); // no file: the defaults
    EXPECT_STREQ(s.command, "fairy-stockfish");
    EXPECT_EQ(s.movetime_ms, 1000);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.timeout_ms, 10000);
    EXPECT_EQ(s.option_count, 0);
    WriteFile("engine.cfg", "# mine\nEngine = /opt/pikafish --x \nMoveTime=250\ndepth = 7\n"
                            "timeout = 3\noption.Hash = 64\noption.skill level = 5\n");
    ReadEngineSetup(&s);
    EXPECT_STREQ(s.command, "/opt/pikafish --x");
    EXPECT_EQ(s.movetime_ms, 250);
    EXPECT_EQ(s.depth, 7);
    EXPECT_EQ(s.timeout_ms, 3000);
    ASSERT_EQ(s.option_count, 2);
    EXPECT_STREQ(s.options[0].name, "hash");
    EXPECT_STREQ(s.options[0].value, "64");
    EXPECT_STREQ(s.options[1].name, "skill level");
    // Wrong values keep the defaults and say so.
    WriteFile("engine.cfg", "movetime = -5\ndepth = many\ntimeout = 0\njunk\noption.x =\n");
    ReadEngineSetup(&s);
    EXPECT_EQ(s.movetime_ms, 1000);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.timeout_ms, 10000);
    EXPECT_EQ(s.option_count, 0);
    EXPECT_TRUE(HistoryHas("engine.cfg: line 4 is not key = value."));
    EXPECT_TRUE(HistoryHas("engine.cfg: movetime must be a number from 1 to 3600000."));
    EXPECT_TRUE(HistoryHas("engine.cfg: depth must be a number from 0 to 99."));
    EXPECT_TRUE(HistoryHas("engine.cfg: the option \"x\" is left out."));
}

TEST_F(EngineGames, TheAnalysisTextOfScoresAndLines) {
    struct Case {
        int stm, kind, score;
        const char *pv, *want;
    } cases[] = {
        {kRed, kUciCentipawn, 35, "", "L d9 +35"}, {kBlack, kUciCentipawn, 35, "", "L d9 -35"},
        {kRed, kUciMate, 3, "", "L d9 +M3"},       {kRed, kUciMate, -2, "", "L d9 -M2"},
        {kBlack, kUciMate, 4, "", "L d9 -M4"},     {kBlack, kUciMate, 0, "", "L d9 +M0"},
        {kRed, kUciNoScore, 0, "", "L d9 ?"},
    };
    for (const Case &c : cases) {
        UCI_INFO info{};
        info.depth = 9;
        info.score_kind = c.kind;
        info.score = c.score;
        char out[80];
        AnalysisText('L', info, &init_state[0][0], c.stm, out);
        EXPECT_STREQ(out, c.want);
    }
    // A long line stops before 78 bytes, at a whole move.
    UCI_INFO info{};
    ParseUciInfo("info depth 20 score cp 1 pv a1a2 a10a9 a2a1 a9a10 a1a2 a10a9 a2a1 a9a10 a1a2 "
                 "a10a9 a2a1 a9a10 a1a2 a10a9 a2a1",
                 &info);
    char out[80];
    AnalysisText('R', info, &init_state[0][0], kRed, out);
    EXPECT_LE(std::strlen(out), 78u);
    const std::string rook1 = "\xA8\xAE"
                              "9+1";
    EXPECT_EQ(std::string(out).rfind("R d20 +1 " + rook1, 0), 0u) << out;
    EXPECT_EQ((std::strlen(out) - std::strlen("R d20 +1")) % 6, 0u);
}

TEST_F(EngineGames, AComputerGameIsAnOrdinaryLocalGame) {
    UseFakeEngine("normal", "movetime = 20\n");
    GAME *gp = OpenLocalGame();
    SetComputer(gp, 1);
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 1; }, 5));
    ListGame(gp, 1);
    EXPECT_TRUE(HistoryHas("SUBJECT tester.tester.1."));
    SetComputer(gp, -1);
}

} // namespace

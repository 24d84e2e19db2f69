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

// A line of the left half's analysis as it stands in the history: beside a board on the left
// half the window's upper rows show only their right half, so the line starts at column 41.
std::string Beside(const std::string &text) {
    return std::string(41, ' ') + text;
}

class EngineGames : public ::testing::Test {
  protected:
    void SetUp() override { ResetEngineTests(); }
    void TearDown() override { LeaveEngineTests(); }
};

const std::string kStart = "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/"
                           "RNBAKABNR w - - 0 1";
// The Chinese move text of red's cannon H2-E2, black's horse H9-G7 and red's horse H0-G2.
const std::string kCannon25 = "\xAC\xB6"
                              "2=5",
                  kHorse87 = "\xB0\xA8"
                             "8+7",
                  kHorse28 = "\xD8\x58"
                             "2+3";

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
    const std::string want = "R d2 0.0s 1kn/s +15 " + kCannon25 + " " + kHorse87;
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
    // Black to move: the engine's +15 is black's, -15 for red; black's horse is marked.
    ASSERT_TRUE(ServeUntil(
        [&] { return Newest() == "R d2 0.0s 1kn/s -15 " + kHorse87 + " " + kHorse28; }, 5))
        << Newest();
    EXPECT_GT(MarkedCorner(gp, 7), 0);
    EXPECT_EQ(MarkedCorner(gp, 70), 0);
    EXPECT_EQ(HistoryCount("R d"), 1);
    EXPECT_NE(EngineLog().find("stop\n" + kStart + " moves h3e3\ngo infinite\n"), std::string::npos)
        << EngineLog();
    // Stepping back: the start position is asked about again.
    BackwardMove(gp, -1);
    ASSERT_TRUE(ServeUntil([&] { return Newest().rfind("R d2 0.0s 1kn/s +15 ", 0) == 0; }, 5))
        << Newest();
    EXPECT_NE(EngineLog().find(" moves h3e3\ngo infinite\nstop\n" + kStart + "\ngo infinite\n"),
              std::string::npos);
    // Another line in between: the next analysis line is a new one.
    InsertHistory("hello", 7);
    ForwardMove(gp, MoveOf(gp, "B2-E2"), 0);
    ASSERT_TRUE(ServeUntil([&] { return Newest().rfind("R d2 0.0s 1kn/s -15 ", 0) == 0; }, 5))
        << Newest();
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
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 0.0s 1kn/s +15"); }, 5));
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
        [] {
            return HistoryCount(Beside("L d2 0.0s 1kn/s -15")) == 1 &&
                   HistoryCount("R d2 0.0s 1kn/s +15") == 1;
        },
        5));
    // Each half keeps one line at the bottom, redrawn in place.
    EXPECT_EQ(HistoryCount(Beside("L d")), 1);
    EXPECT_EQ(HistoryCount("R d"), 1);
    // The right half shows another game: its analysis follows.
    ForwardMove(right, MoveOf(right, "H0-G2"), 0);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 0.0s 1kn/s -15"); }, 5));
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
    ASSERT_TRUE(ServeUntil([] { return HistoryCount(Beside("L d2 0.0s 1kn/s +15")) == 1; }, 5));
    // The right half's engine starts later: its announcement and its line come below.
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryCount("R d2 0.0s 1kn/s +15") == 1; }, 5));
    ASSERT_TRUE(HistoryHas("Right analysis: Fake Engine 1.0 (F9 stops it)"));
    ForwardMove(left, MoveOf(left, "H2-E2"), 0);
    ASSERT_TRUE(ServeUntil([] { return HistoryCount(Beside("L d2 0.0s 1kn/s -15")) == 1; }, 5));
    EXPECT_EQ(HistoryCount(Beside("L d")), 1);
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
    // The user answers; the scripted engine's h10g8 (black's) is no move for red.
    ForwardMove(gp, MoveOf(gp, "H9-G7"), 0);
    ASSERT_TRUE(ServeUntil([&] { return ComputerSide(gp) < 0; }, 5));
    EXPECT_TRUE(HistoryHas(
        "Game 1: the engine does not fit the position: its move h10g8 is not legal here."));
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
    EXPECT_EQ(Newest(), "Game 1: the computer stops playing: the game was closed.");
    // Editing the position makes a new game of the record: the computer says it stops.
    gp = OpenLocalGame();
    ASSERT_EQ(SetComputer(gp, 0), 1);
    const int slot = gp->board_no;
    FreeGame(gp);
    GAME *edited = CreateEditGame(0);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(edited->board_no, slot);
    ShowGame(edited);
    ASSERT_TRUE(ServeUntil([] { return engine_f == nullptr; }, 5));
    EXPECT_EQ(Newest(), "Game 1: the computer stops playing: the game was edited.");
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
                            "timeout = 3\noption.Hash = 64\noption.Skill Level = 5\n"
                            "RANKS = 0\nlines = 3\n");
    ReadEngineSetup(&s);
    EXPECT_STREQ(s.command, "/opt/pikafish --x");
    EXPECT_EQ(s.movetime_ms, 250);
    EXPECT_EQ(s.depth, 7);
    EXPECT_EQ(s.timeout_ms, 3000);
    EXPECT_EQ(s.ranks, 0);
    EXPECT_EQ(s.lines, 3);
    // Option names as written: engines look them up as they are spelt.
    ASSERT_EQ(s.option_count, 2);
    EXPECT_STREQ(s.options[0].name, "Hash");
    EXPECT_STREQ(s.options[0].value, "64");
    EXPECT_STREQ(s.options[1].name, "Skill Level");
    // Wrong values keep the defaults and say so.
    WriteFile("engine.cfg", "movetime = -5\ndepth = many\ntimeout = 0\njunk\noption.x =\n"
                            "ranks = 10\nlines = 6\n");
    ReadEngineSetup(&s);
    EXPECT_EQ(s.movetime_ms, 1000);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.timeout_ms, 10000);
    EXPECT_EQ(s.option_count, 0);
    EXPECT_EQ(s.ranks, -1);
    EXPECT_EQ(s.lines, 1);
    EXPECT_TRUE(HistoryHas("engine.cfg: ranks must be a number from 0 to 1."));
    EXPECT_TRUE(HistoryHas("engine.cfg: lines must be a number from 1 to 5."));
    EXPECT_TRUE(HistoryHas("engine.cfg: line 4 is not key = value."));
    EXPECT_TRUE(HistoryHas("engine.cfg: movetime must be a number from 1 to 3600000."));
    EXPECT_TRUE(HistoryHas("engine.cfg: depth must be a number from 0 to 99."));
    EXPECT_TRUE(HistoryHas("engine.cfg: the option \"x\" is left out."));
}

TEST_F(EngineGames, TheAnalysisTextOfScoresAndLines) {
    // A mate's depth is left out (engines give their deepest); a bound stands beside the score,
    // at least or at most from red's side; the stats are compact.
    const std::string at_least = "\xA1\xD9", at_most = "\xA1\xD8";
    struct Case {
        int stm, kind, score, bound_kind, bound_score, bound, time_ms, nps;
        std::string want;
    } cases[] = {
        {kRed, kUciCentipawn, 35, 0, 0, 0, -1, 0, "L d9 +35"},
        {kBlack, kUciCentipawn, 35, 0, 0, 0, -1, 0, "L d9 -35"},
        {kRed, kUciMate, 3, 0, 0, 0, -1, 0, "L +M3"},
        {kRed, kUciMate, -2, 0, 0, 0, -1, 0, "L -M2"},
        {kBlack, kUciMate, 4, 0, 0, 0, -1, 0, "L -M4"},
        {kBlack, kUciMate, 0, 0, 0, 0, -1, 0, "L +M0"},
        {kRed, kUciNoScore, 0, 0, 0, 0, -1, 0, "L d9 ?"},
        {kRed, kUciCentipawn, 35, kUciCentipawn, 60, 1, -1, 0, "L d9 +35 " + at_least + "+60"},
        {kBlack, kUciCentipawn, 35, kUciCentipawn, 60, 1, -1, 0, "L d9 -35 " + at_most + "-60"},
        {kRed, kUciCentipawn, 35, kUciCentipawn, 10, -1, -1, 0, "L d9 +35 " + at_most + "+10"},
        {kRed, kUciCentipawn, 35, 0, 0, 0, 1234, 604321, "L d9 1.2s 604kn/s +35"},
        {kRed, kUciCentipawn, 35, 0, 0, 0, 75000, 2500000, "L d9 75s 2.5Mn/s +35"},
        {kRed, kUciMate, 3, 0, 0, 0, 900000, 999, "L 15m 999n/s +M3"},
    };
    for (const Case &c : cases) {
        UCI_INFO info{}, bound{};
        info.depth = 9;
        info.score_kind = c.kind;
        info.score = c.score;
        info.time_ms = c.time_ms;
        info.nps = c.nps;
        bound.score_kind = c.bound_kind;
        bound.score = c.bound_score;
        bound.bound = c.bound;
        char out[80];
        AnalysisText("L", info, c.bound ? &bound : nullptr, 1, &init_state[0][0], c.stm, out);
        EXPECT_EQ(out, c.want);
    }
    // A long line stops before 78 bytes, at a whole move.
    UCI_INFO info{};
    ParseUciInfo("info depth 20 score cp 1 pv a1a2 a10a9 a2a1 a9a10 a1a2 a10a9 a2a1 a9a10 a1a2 "
                 "a10a9 a2a1 a9a10 a1a2 a10a9 a2a1",
                 &info);
    char out[80];
    AnalysisText("R", info, nullptr, 1, &init_state[0][0], kRed, out);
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

TEST_F(EngineGames, BoundsAreNoScoresTheExactLineStaysShown) {
    // The engine gives +12 (exact), a fail high of +50 with one move, +20 exact, then a fail
    // low at most +5 with one move: the line shows +20 with its whole line and the bound
    // beside it; the marks are the exact line's.
    UseFakeEngine("bounds");
    GAME *gp = OpenLocalGame();
    SetAnalysis(1, 1);
    const std::string want = "R d2 0.0s 1kn/s +20 \xA1\xD8+5 " + kCannon25 + " " + kHorse87;
    ASSERT_TRUE(ServeUntil([&] { return Newest() == want; }, 5)) << Newest();
    EXPECT_FALSE(HistoryHas("+50"));
    EXPECT_GT(MarkedCorner(gp, 70), 0);
}

TEST_F(EngineGames, ANativeEngineCountsRanksFromZero) {
    // No UCI_Variant: ranks 0-9 both ways, the analysis and the computer without a setting.
    UseFakeEngine("native", "movetime = 50\n", "h2e2 h9g7|h9g7|h0g2");
    GAME *gp = OpenLocalGame();
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil(
        [&] { return Newest() == "R d2 0.0s 1kn/s +15 " + kCannon25 + " " + kHorse87; }, 5))
        << Newest();
    EXPECT_EQ(EngineLog().find("UCI_Variant"), std::string::npos);
    SetAnalysis(1, 0);
    ASSERT_EQ(SetComputer(gp, 1), 1);
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 1; }, 5)) << Newest();
    EXPECT_EQ(gp->entry[gp->entry_now].move.f_pos, 70);
    EXPECT_EQ(gp->entry[gp->entry_now].move.t_pos, 67);
    ForwardMove(gp, MoveOf(gp, "H9-G7"), 0);
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 3; }, 5)) << Newest();
    EXPECT_NE(EngineLog().find(kStart + " moves h2e2 h9g7\n"), std::string::npos) << EngineLog();
    EXPECT_EQ(gp->entry[gp->entry_now].move.f_pos, 88); // h0g2: red's horse H0-G2
    SetComputer(gp, -1);
}

TEST_F(EngineGames, AnEngineThatDoesNotFitThePositionShowsNoScore) {
    // A native engine said to count from 1: its h2e2 is no move here, no score is shown.
    UseFakeEngine("native", "ranks = 1\nmovetime = 50\n");
    GAME *gp = OpenLocalGame();
    SetAnalysis(1, 1);
    const std::string unfit =
        "R: the engine does not fit the position: its move h2e2 is not legal here.";
    ASSERT_TRUE(ServeUntil([&] { return Newest() == unfit; }, 5)) << Newest();
    Serve(0.3);
    EXPECT_EQ(HistoryCount("R d"), 0);
    EXPECT_EQ(MarkPixels(), 0);
    SetAnalysis(1, 0);
    ASSERT_EQ(SetComputer(gp, 1), 1);
    ASSERT_TRUE(ServeUntil([&] { return ComputerSide(gp) < 0; }, 5));
    EXPECT_TRUE(HistoryHas(
        "Game 1: the engine does not fit the position: its move h2e2 is not legal here."));
    EXPECT_EQ(gp->hand_no, 0);
}

TEST_F(EngineGames, OptionsAsWrittenAndTheEnginesOwnWords) {
    UseFakeEngine("complain", "option.Skill Level = 5\noption.Contempt = 3\n");
    OpenLocalGame();
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return !AnalysisOn(1); }, 5));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("setoption name Skill Level value 5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("setoption name Contempt value 3\n"), std::string::npos) << log;
    // Its complaint and its standard error while it runs; its last words when it stops; its
    // banner and its "info string" lines only then.
    EXPECT_TRUE(HistoryHas("Right analysis engine: No such option: Contempt"));
    EXPECT_TRUE(HistoryHas("Right analysis engine: warming up the tables"));
    EXPECT_TRUE(HistoryHas("Right analysis: The engine stopped (exit status 4)."));
    EXPECT_TRUE(HistoryHas("Right analysis engine: the hash table is gone"));
    EXPECT_EQ(Newest(), "Right analysis engine: fatal: giving up");
}

TEST_F(EngineGames, TheMarksAreDrawnAgainOnlyWhenTheBoardLostThem) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([&] { return MarkedCorner(gp, 70) > 0; }, 5));
    // A mark pixel other than the one looked at: while the board is left alone nothing is
    // drawn again, so it stays as it is.
    int j, k;
    SquareCell(gp, 70, &j, &k);
    const int x = HalfX(gp) + kCellWidth * k, y = kBoardTop + kCellHeight * j;
    ASSERT_EQ(getpixel(x + 1, y), kBestMoveColour);
    putpixel(x + 1, y, 0);
    Serve(1.2);
    EXPECT_EQ(getpixel(x + 1, y), 0);
    // The board redrawn: the marks come back.
    DrawGame(gp);
    ASSERT_EQ(MarkedCorner(gp, 70), 0);
    ASSERT_TRUE(ServeUntil([&] { return MarkedCorner(gp, 70) > 0; }, 2));
    EXPECT_EQ(getpixel(x + 1, y), kBestMoveColour);
}

TEST_F(EngineGames, AGameAgainstTheComputerEndsWithItsResult) {
    // Red to move mates with the rook (a8e8), whether the computer or the user moves it.
    const char *before = "4k4/9/R8/9/9/9/9/9/9/3K1R3 w - - 0 1";
    struct Case {
        int computer; // the side the computer plays
    } cases[] = {{kRed}, {kBlack}};
    for (const Case &c : cases) {
        UseFakeEngine("normal", "movetime = 50\n", "a8e8");
        GAME *gp = OpenFenGame(before);
        ASSERT_NE(gp, nullptr);
        ASSERT_EQ(SetComputer(gp, c.computer), 1);
        if (c.computer == kBlack) ForwardMove(gp, MoveOf(gp, "A7-E7"), 0);
        ASSERT_TRUE(ServeUntil(
            [&] { return gp->hand_no == 1 && std::strcmp(gp->result, "Unknown") != 0; }, 5))
            << c.computer << " " << Newest();
        EXPECT_STREQ(gp->result, "Red wins: Black checkmated.");
        EXPECT_EQ(Newest(), "Game 1: Red wins: Black checkmated.");
        EXPECT_EQ(gp->change, 1);
        SetComputer(gp, -1);
        FreeGame(gp);
    }
    // Stalemate is a loss too.
    UseFakeEngine("normal", "movetime = 50\n", "a1a2");
    GAME *gp = OpenFenGame("3k5/4R4/9/9/9/9/9/9/9/R3K4 w - - 0 1");
    ASSERT_EQ(SetComputer(gp, kRed), 1);
    ASSERT_TRUE(ServeUntil([&] { return std::strcmp(gp->result, "Unknown") != 0; }, 5)) << Newest();
    EXPECT_STREQ(gp->result, "Red wins: Black stalemated.");
    SetComputer(gp, -1);
}

TEST_F(EngineGames, NoEngineHelpInAGameTheUserPlaysOnTheServer) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    gp->type = 1; // the user plays it on the server
    for (unsigned key : {kF9Key, kShiftF9Key, kCtrlF9Key, kF10Key, kShiftF10Key}) {
        EXPECT_EQ(BoardShortcut(key), 1);
        EXPECT_EQ(Newest(), "No engine help in a game you play on the server.") << key;
        EXPECT_FALSE(AnalysisOn(1));
        EXPECT_EQ(ComputerSide(gp), -1);
    }
    // The analysis of an observed game stops while the half shows the user's own game.
    gp->type = 0;
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 "); }, 5));
    gp->type = 1;
    ASSERT_TRUE(ServeUntil(
        [] { return Newest() == "R: No engine help in a game you play on the server."; }, 5));
    const size_t searches = EngineLog().size();
    ForwardMove(gp, MoveOf(gp, "H2-E2"), 1);
    Serve(0.3);
    EXPECT_EQ(EngineLog().find("go", searches), std::string::npos) << EngineLog();
    EXPECT_EQ(MarkPixels(), 0);
    // The game over (looked at): the analysis goes on.
    gp->type = 2;
    ASSERT_TRUE(ServeUntil([] { return LastPosition() == kStart + " moves h3e3"; }, 5));
    SetAnalysis(1, 0);
}

TEST_F(EngineGames, SeveralLinesEachWithItsScore) {
    UseFakeEngine("normal", "lines = 3\n");
    OpenLocalGame();
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R3 d2 +13 "); }, 5)) << Newest();
    EXPECT_NE(EngineLog().find("setoption name MultiPV value 3\n"), std::string::npos);
    const std::string line = " " + kCannon25 + " " + kHorse87;
    EXPECT_EQ(output_history[kHistoryLines - 3].s, "R1 d2 0.0s 1kn/s +15" + line);
    EXPECT_EQ(output_history[kHistoryLines - 2].s, "R2 d2 +14" + line);
    EXPECT_EQ(output_history[kHistoryLines - 1].s, "R3 d2 +13" + line);
    // One history line each, redrawn in place.
    EXPECT_EQ(HistoryCount("R1 "), 1);
    EXPECT_EQ(HistoryCount("R2 "), 1);
    EXPECT_EQ(HistoryCount("R3 "), 1);
    SetAnalysis(1, 0);
}

// Pixels of the hint's colour on the right half's board.
int HintPixels() {
    return CountColour(320, kBoardTop, 320 + 296, kBoardTop + 300, kHintColour);
}

TEST_F(EngineGames, AHintMarksTheBestMoveForAMoment) {
    UseFakeEngine("normal", "movetime = 100\n");
    GAME *gp = OpenLocalGame();
    // Without the analysis: a short search of its own.
    EXPECT_EQ(BoardShortcut(kShiftF9Key), 1);
    ASSERT_TRUE(ServeUntil([] { return HintPixels() > 0; }, 5)) << Newest();
    EXPECT_EQ(Newest(), "R hint: " + kCannon25);
    EXPECT_NE(EngineLog().find(kStart + "\ngo movetime 100\n"), std::string::npos);
    int j, k;
    SquareCell(gp, 67, &j, &k);
    const int x = HalfX(gp) + kCellWidth * k, y = kBoardTop + kCellHeight * j;
    EXPECT_EQ(getpixel(x, y), kHintColour);
    // A moment later the marks are gone and its engine ended.
    ASSERT_TRUE(ServeUntil([] { return HintPixels() == 0; }, 3));
    EXPECT_EQ(engine_f, nullptr);
    // With the analysis on, its best move at once (no second engine), its marks kept.
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([&] { return MarkedCorner(gp, 70) > 0; }, 5));
    const size_t logged = EngineLog().size();
    BoardShortcut(kShiftF9Key);
    EXPECT_GT(HintPixels(), 0);
    EXPECT_EQ(Newest(), "R hint: " + kCannon25);
    EXPECT_EQ(EngineLog().find("uci\n", logged), std::string::npos);
    ASSERT_TRUE(ServeUntil([] { return HintPixels() == 0; }, 3));
    EXPECT_GT(MarkedCorner(gp, 70), 0);
    SetAnalysis(1, 0);
    // A move made while the hint's engine thinks: the hint is dropped.
    UseFakeEngine("slow", "movetime = 400\n");
    BoardShortcut(kShiftF9Key);
    ASSERT_TRUE(
        ServeUntil([] { return EngineLog().find("go movetime 400") != std::string::npos; }, 5));
    ForwardMove(gp, MoveOf(gp, "H2-E2"), 0);
    ASSERT_TRUE(ServeUntil([] { return engine_f == nullptr; }, 3));
    EXPECT_EQ(HintPixels(), 0);
    EXPECT_EQ(HistoryCount("R hint"), 2);
}

TEST_F(EngineGames, TheAnalysisLineAddedAsAVariation) {
    UseFakeEngine("normal");
    GAME *gp = OpenLocalGame();
    ForwardMove(gp, MoveOf(gp, "C3-C4"), 0); // the game's own move
    BackwardMove(gp, -1);
    EXPECT_EQ(BoardShortcut(kCtrlF9Key), 1);
    EXPECT_EQ(Newest(), "No analysis line to add: F9 starts the analysis of the board.");
    SetAnalysis(1, 1);
    ASSERT_TRUE(ServeUntil([] { return HistoryHas("R d2 "); }, 5));
    BoardShortcut(kCtrlF9Key);
    EXPECT_EQ(Newest(), "R: the engine's line of 2 moves added to the game.");
    // The board stays at the start; the line is a variation beside the game's move.
    EXPECT_EQ(gp->hand_no, 0);
    EXPECT_EQ(gp->entry_now, 0);
    ASSERT_TRUE(IsBegin(gp->entry[1]));
    EXPECT_EQ(gp->entry[2].move.f_pos, 56);            // C3-C4 in the first group
    const int second = gp->entry[1].branch.offset + 1; // the second group
    ASSERT_TRUE(IsBegin(gp->entry[second]));
    EXPECT_EQ(gp->entry[second + 1].move.f_pos, 70); // H2-E2
    EXPECT_EQ(gp->entry[second + 2].move.f_pos, 7);  // H9-G7
    EXPECT_EQ(gp->change, 1);
    SetAnalysis(1, 0);
}

TEST_F(EngineGames, LevelsAndClocks) {
    struct Case {
        const char *cfg;
        int red_ms, black_ms;
        const char *go;
        int limit, skill;
    } cases[] = {
        {"", 0, 0, "go movetime 1000", 1000, -1},
        {"depth = 7\n", 0, 0, "go depth 7", 0, -1},
        {"level = 1\n", 0, 0, "go movetime 100 depth 1", 100, 0},
        {"level = 10\n", 0, 0, "go movetime 1000 depth 10", 1000, 9},
        {"level = 20\n", 0, 0, "go movetime 2000", 2000, 20},
        {"time = 5 3\n", 250000, 290000, "go wtime 250000 btime 290000 winc 3000 binc 3000", 293000,
         -1},
        {"time = 0.5\nlevel = 4\n", 30000, 20000,
         "go wtime 30000 btime 20000 winc 0 binc 0 "
         "depth 4",
         30000, 3},
    };
    for (const Case &c : cases) {
        WriteFile("engine.cfg", c.cfg);
        ENGINE_SETUP s;
        ReadEngineSetup(&s);
        char go[96];
        int limit = -1;
        ComputerGo(s, c.red_ms, c.black_ms, go, &limit);
        EXPECT_STREQ(go, c.go) << c.cfg;
        EXPECT_EQ(limit, c.limit) << c.cfg;
        if (c.skill >= 0) {
            EXPECT_EQ(LevelSkill(s.level), c.skill) << c.cfg;
        }
    }
    for (const char *bad : {"level = 21\n", "time = 0\n", "time = 5 x\n", "time = 5 3 1\n"}) {
        WriteFile("engine.cfg", bad);
        ENGINE_SETUP s;
        ReadEngineSetup(&s);
        EXPECT_EQ(s.level, 0) << bad;
        EXPECT_EQ(s.clock_ms, 0) << bad;
    }
    EXPECT_TRUE(HistoryHas("engine.cfg: level must be a number from 1 to 20."));
    EXPECT_TRUE(HistoryHas(
        "engine.cfg: time must be MINUTES (0.01 to 600) and maybe INCREMENT (0 to 600 s)."));
}

TEST_F(EngineGames, AGameOnClocksAtALevel) {
    // 0.02 minutes (1.2 s) each: the computer (red) answers at once, the user lets black's
    // clock run out.
    UseFakeEngine("normal", "time = 0.02 1\nlevel = 5\n");
    GAME *gp = OpenLocalGame();
    ASSERT_EQ(SetComputer(gp, kRed), 1);
    EXPECT_EQ(gp->red_time, 2);
    ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 1; }, 5));
    const std::string log = EngineLog();
    EXPECT_NE(log.find("setoption name Skill Level value 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("go wtime 1"), std::string::npos) << log;
    EXPECT_NE(log.find(" winc 1000 binc 1000 depth 5\n"), std::string::npos) << log;
    // Red's clock got its second; black's counts down to nothing.
    ASSERT_TRUE(ServeUntil([&] { return gp->red_time == 3; }, 1)) << gp->red_time;
    ASSERT_TRUE(ServeUntil([&] { return std::strcmp(gp->result, "Unknown") != 0; }, 5));
    EXPECT_STREQ(gp->result, "Red wins: Black ran out of time.");
    EXPECT_EQ(gp->black_time, 0);
    EXPECT_EQ(Newest(), "Game 1: Red wins: Black ran out of time.");
    // The game is over: the computer moves no more.
    ForwardMove(gp, MoveOf(gp, "H9-G7"), 0);
    Serve(0.3);
    EXPECT_EQ(gp->hand_no, 2);
    SetComputer(gp, -1);
}

TEST_F(EngineGames, ARepetitionEndsTheGame) {
    // Red's rook goes back and forth, black's king answers: the start position the third time
    // ends the game, a draw, unless red checked with every move (then red loses).
    struct Case {
        const char *fen, *pv, *king1, *king2, *result;
    } cases[] = {
        {"4k4/R8/9/9/9/9/9/9/9/3K5 w - - 0 1", "a9a8|-|a8a9|-|a9a8|-|a8a9|-|a9a8", "E9-F9", "F9-E9",
         "Draw: the position was repeated three times."},
        {"4k4/R8/9/9/9/9/9/9/9/3K5 w - - 0 1", "a9a10|-|a10a9|-|a9a10|-|a10a9|-|a9a10", "E9-E8",
         "E8-E9", "Black wins: Red checked with every move of the repetition."},
    };
    for (const Case &c : cases) {
        UseFakeEngine("normal", "movetime = 20\n", c.pv);
        GAME *gp = OpenFenGame(c.fen);
        ASSERT_NE(gp, nullptr);
        ASSERT_EQ(SetComputer(gp, kRed), 1);
        for (int round = 0; round < 4; round++) {
            ASSERT_TRUE(ServeUntil([&] { return gp->hand_no == 2 * round + 1; }, 5))
                << round << " " << Newest();
            ForwardMove(gp, MoveOf(gp, round % 2 ? c.king2 : c.king1), 0);
            if (round < 3) {
                Serve(0.05);
                ASSERT_STREQ(gp->result, "Unknown") << round;
            }
        }
        ASSERT_TRUE(ServeUntil([&] { return std::strcmp(gp->result, "Unknown") != 0; }, 5));
        EXPECT_STREQ(gp->result, c.result);
        EXPECT_EQ(Newest(), std::string("Game 1: ") + c.result);
        Serve(0.2);
        EXPECT_EQ(gp->hand_no, 8); // no move after the end
        SetComputer(gp, -1);
        FreeGame(gp);
    }
}

} // namespace

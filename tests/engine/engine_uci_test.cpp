// The UCI client: coordinates, info and bestmove lines, position commands, and sessions with
// the scripted engine: the handshake, searches replaced and stopped, crashes, hangs, garbage.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/engine_uci.h"
#include "gamemodel/fen.h"
#include "gamemodel/game_record.h"
#include "gamemodel/position.h"
#include "support_engine.h"

namespace {

constexpr const char *kStartFen =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

TEST(UciCoordinates, SquaresAndMovesBothWays) {
    // Ranks 1..10 (engines of many games) or 0..9 (native xiangqi engines: the central cannon
    // is h2e2).
    struct Case {
        const char *text;
        int base, used, square;
    } cases[] = {
        {"a10", 1, 3, 0}, {"i10", 1, 3, 8},    {"e1", 1, 2, 85},  {"i1", 1, 2, 89},
        {"h3", 1, 2, 70}, {"a1a10", 1, 2, 81}, {"j1", 1, 0, -1},  {"a0", 1, 0, -1},
        {"A1", 1, 0, -1}, {"a", 1, 0, -1},     {"a9", 0, 2, 0},   {"i9", 0, 2, 8},
        {"e0", 0, 2, 85}, {"h2", 0, 2, 70},    {"a10", 0, 2, 72}, {"j0", 0, 0, -1},
    };
    for (const Case &c : cases) {
        int s = -1;
        EXPECT_EQ(UciSquare(c.text, (int)std::strlen(c.text), &s, c.base), c.used) << c.text;
        if (c.used) {
            EXPECT_EQ(s, c.square) << c.text;
        }
    }
    // Every pair of squares goes to text and back, either way of counting.
    for (int base : {0, 1})
        for (int f = 0; f < kSquares; f++)
            for (int t = 0; t < kSquares; t++) {
                if (f == t) continue;
                char text[8];
                UciMoveText(f, t, text, base);
                if (base == 0) {
                    ASSERT_EQ(std::strlen(text), 4u) << text;
                }
                int a = -1, b = -1;
                ASSERT_EQ(ParseUciMove(text, (int)std::strlen(text), &a, &b, base), 1) << text;
                ASSERT_EQ(a, f);
                ASSERT_EQ(b, t);
            }
    for (const char *bad : {"a1a1", "h3e3q", "a11e1", "h3", "h3e", "", "e1e0"}) {
        int a, b;
        EXPECT_EQ(ParseUciMove(bad, (int)std::strlen(bad), &a, &b), 0) << bad;
    }
    int from, to;
    EXPECT_EQ(ParseUciBestMove("bestmove h2e2 ponder h9g7", &from, &to, 0), 1);
    EXPECT_EQ(from, 70);
    EXPECT_EQ(to, 67);
    EXPECT_EQ(ParseUciMove("h3e3", 4, &from, &to, 0), 1); // a move of other squares
    EXPECT_EQ(from, 61);
    UCI_INFO info;
    ParseUciInfo("info depth 1 score cp 5 pv h2e2 h9g7 h0g2", &info, 0);
    ASSERT_EQ(info.pv_count, 3);
    EXPECT_EQ(info.pv[2][0], 88);
    EXPECT_EQ(info.pv[2][1], 69);
}

TEST(UciLines, InfoLinesAsTheClientReadsThem) {
    struct Case {
        const char *line;
        int ok, depth, multipv, kind, score, bound, pv_count;
    } cases[] = {
        {"info depth 10 seldepth 11 multipv 1 score cp 89 nodes 29922 nps 167162 tbhits 0 "
         "time 179 pv h1g3 b10c8 c4c5",
         1, 10, 1, kUciCentipawn, 89, 0, 3},
        {"info depth 7 score mate -3 pv a10a9", 1, 7, 1, kUciMate, -3, 0, 1},
        {"info depth 12 score cp 30 lowerbound nodes 5", 1, 12, 1, kUciCentipawn, 30, 1, 0},
        {"info depth 12 score cp -30 upperbound", 1, 12, 1, kUciCentipawn, -30, -1, 0},
        {"info depth 5 multipv 2 score cp 3 pv h3e3", 1, 5, 2, kUciCentipawn, 3, 0, 1},
        {"info nodes 100 currmove h3e3 currmovenumber 1", 1, -1, 1, kUciNoScore, 0, 0, 0},
        {"info depth 15 multipv 1 score cp 46 upperbound nodes 907400 nps 604127 time 1502 pv "
         "g4g5 c7c6",
         1, 15, 1, kUciCentipawn, 46, -1, 2},
        // The best line stops at the first word that is no move.
        {"info depth 3 score cp 1 pv h3e3 zz99 h10g8", 1, 3, 1, kUciCentipawn, 1, 0, 1},
        {"info string depth 99 score cp 5 pv h3e3", 1, -1, 1, kUciNoScore, 0, 0, 0},
        // Huge numbers are clamped, missing or bad values leave the defaults.
        {"info depth 99999999999999999 score cp -99999999999999", 1, 1000000, 1, kUciCentipawn,
         -100000, 0, 0},
        {"info depth", 1, -1, 1, kUciNoScore, 0, 0, 0},
        {"info depth x score mate", 1, -1, 1, kUciNoScore, 0, 0, 0},
        {"info score cp", 1, -1, 1, kUciNoScore, 0, 0, 0},
        {"infos depth 3", 0, 0, 0, 0, 0, 0, 0},
        {"bestmove h3e3", 0, 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        UCI_INFO info;
        ASSERT_EQ(ParseUciInfo(c.line, &info), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(info.depth, c.depth) << c.line;
        EXPECT_EQ(info.multipv, c.multipv) << c.line;
        EXPECT_EQ(info.score_kind, c.kind) << c.line;
        if (c.kind) {
            EXPECT_EQ(info.score, c.score) << c.line;
        }
        EXPECT_EQ(info.bound, c.bound) << c.line;
        EXPECT_EQ(info.pv_count, c.pv_count) << c.line;
    }
    UCI_INFO info;
    ParseUciInfo("info depth 1 score cp 5 pv h1g3 b10c8", &info);
    EXPECT_EQ(info.pv[0][0], 88);
    EXPECT_EQ(info.pv[0][1], 69);
    EXPECT_EQ(info.pv[1][0], 1);
    EXPECT_EQ(info.pv[1][1], 20);
    // Nodes a second and time.
    ParseUciInfo("info depth 3 nps 604127 time 1502 score cp 1", &info);
    EXPECT_EQ(info.nps, 604127);
    EXPECT_EQ(info.time_ms, 1502);
    ParseUciInfo("info depth 3 nps -5 time x", &info);
    EXPECT_EQ(info.nps, 0);
    EXPECT_EQ(info.time_ms, -1);
    // A line longer than the kept best line keeps its first moves.
    std::string line = "info depth 2 score cp 0 pv";
    for (int i = 0; i < 40; i++) line += i % 2 ? " e2e1" : " e1e2";
    ParseUciInfo(line.c_str(), &info);
    EXPECT_EQ(info.pv_count, kUciPvMax);
}

TEST(UciLines, BestMoveLines) {
    struct Case {
        const char *line;
        int result, from, to;
    } cases[] = {
        {"bestmove h3e3 ponder h10g8", 1, 70, 67},
        {"bestmove a10a9", 1, 0, 9},
        {"bestmove (none)", 0, 0, 0},
        {"bestmove 0000", 0, 0, 0},
        {"bestmove", -1, 0, 0},
        {"bestmove zz99", -1, 0, 0},
        {"bestmoves h3e3", -1, 0, 0},
        {"info bestmove h3e3", -1, 0, 0},
    };
    for (const Case &c : cases) {
        int f = 0, t = 0;
        EXPECT_EQ(ParseUciBestMove(c.line, &f, &t), c.result) << c.line;
        if (c.result == 1) {
            EXPECT_EQ(f, c.from) << c.line;
            EXPECT_EQ(t, c.to) << c.line;
        }
    }
}

class UciPosition : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&g, 0, sizeof g);
        std::strcpy(g.result, "Unknown");
        InsertBeginEnd(&g, 0, 1);
        StartPosition(&g, 1);
    }
    void Play(const char *text) {
        const int f = 9 * ('9' - text[1]) + (text[0] - 'A');
        const int t = 9 * ('9' - text[4]) + (text[3] - 'A');
        const MOVE m{g.state[f], (uint8_t)f, g.state[t], (uint8_t)t};
        ASSERT_EQ(InsertMove(&g, MakeMoveEntry(m), g.entry_now + 1, g.state), 1);
        g.state[t] = g.state[f];
        g.state[f] = 0;
        g.entry_now++;
        g.hand_no++;
    }
    std::string Command() {
        char out[kUciCommandMax];
        EXPECT_GT(UciPositionCommand(&g, out, sizeof out), 0);
        return out;
    }
    GAME g;
};

TEST_F(UciPosition, TheStartFenAndTheMovesToTheCursor) {
    EXPECT_EQ(Command(), std::string("position fen ") + kStartFen);
    Play("H2-E2");
    Play("H9-G7");
    EXPECT_EQ(Command(), std::string("position fen ") + kStartFen + " moves h3e3 h10g8");
    // A variation: the second move replaced; the cursor in it sees only its own line.
    g.entry_now = 1;
    g.hand_no = 1;
    std::memcpy(g.state, init_state, kSquares);
    g.state[67] = g.state[70];
    g.state[70] = 0;
    ASSERT_EQ(InsertBranch(&g, 0), 1);
    Play("B9-C7");
    EXPECT_EQ(Command(), std::string("position fen ") + kStartFen + " moves h3e3 b10c8");
    // Stepped back to the start of the game.
    g.entry_now = 0;
    g.hand_no = 0;
    std::memcpy(g.state, init_state, kSquares);
    EXPECT_EQ(Command(), std::string("position fen ") + kStartFen);
}

TEST_F(UciPosition, ASetUpGameAndAPositionTheMovesDoNotLeadTo) {
    ASSERT_EQ(ReadFen(&g, "4k4/9/4R4/9/9/9/9/9/9/3K1R3 b - - 0 1"), 1);
    EXPECT_EQ(Command(), "position fen 4k4/9/4R4/9/9/9/9/9/9/3K1R3 b - - 0 1");
    Play("E9-D9"); // black's king steps aside
    EXPECT_EQ(Command(), "position fen 4k4/9/4R4/9/9/9/9/9/9/3K1R3 b - - 0 1 moves e10d10");
    // The shown position changed by hand: it is sent alone.
    g.state[22] = 0;
    char fen[kFenMax];
    WriteFen(&g, fen);
    EXPECT_EQ(Command(), std::string("position fen ") + fen);
    char small[20];
    EXPECT_EQ(UciPositionCommand(&g, small, sizeof small), 0);
}

// ---- Sessions with the scripted engine ----

class UciSession : public ::testing::Test {
  protected:
    void SetUp() override { dir = EnterTempDir(); }
    void TearDown() override {
        EngineEnd(&e);
        LeaveTempDir();
    }
    bool Start(const std::string &mode, int timeout_ms = 5000, const UCI_OPTION *o = nullptr,
               int n = 0) {
        return EngineStart(&e, FakeEngineCommand(mode, dir + "/engine.log").c_str(), o, n,
                           timeout_ms) == 1;
    }
    bool Until(const std::function<bool()> &done, double seconds) {
        using Clock = std::chrono::steady_clock;
        const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() >= give_up) return false;
            EnginePoll(&e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string Log() { return ReadFile(dir + "/engine.log"); }
    static bool Gone(int pid) { return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH; }
    ENGINE e{};
    std::string dir;
    const std::string start = std::string("position fen ") + kStartFen;
};

TEST_F(UciSession, HandshakeSetsTheVariantAndTheOptions) {
    UCI_OPTION hash{"Hash", "32"};
    ASSERT_TRUE(Start("normal", 5000, &hash, 1));
    ASSERT_TRUE(Until([&] { return e.state == kUciReady; }, 5)) << e.error;
    EXPECT_STREQ(e.name, "Fake Engine 1.0");
    EXPECT_EQ(Log(), "uci\nsetoption name UCI_Variant value xiangqi\nsetoption name Hash value "
                     "32\nucinewgame\nisready\n");
}

TEST_F(UciSession, AnEngineWithoutVariantsIsTakenForAXiangqiEngine) {
    ASSERT_TRUE(Start("no-variant"));
    ASSERT_TRUE(Until([&] { return e.state == kUciReady; }, 5)) << e.error;
    EXPECT_EQ(Log(), "uci\nucinewgame\nisready\n");
}

TEST_F(UciSession, AnEngineThatPlaysNoXiangqiIsRefused) {
    ASSERT_TRUE(Start("no-xiangqi"));
    const int pid = e.child.pid;
    ASSERT_TRUE(Until([&] { return e.state == kUciFailed; }, 5));
    EXPECT_STREQ(e.error, "The engine does not play xiangqi.");
    EXPECT_TRUE(Gone(pid));
}

TEST_F(UciSession, ASearchIsAnsweredAndAReplacedOneIgnored) {
    ASSERT_TRUE(Start("normal"));
    // Asked before the engine is ready: written once it is.
    ASSERT_EQ(EngineSearch(&e, start.c_str(), "go infinite", 0), 1);
    EXPECT_TRUE(EngineSearching(&e));
    ASSERT_TRUE(Until([&] { return e.info_count >= 2; }, 5)) << e.error;
    EXPECT_EQ(e.info.depth, 2);
    EXPECT_EQ(e.info.score_kind, kUciCentipawn);
    EXPECT_EQ(e.info.score, 15);
    ASSERT_EQ(e.info.pv_count, 2);
    EXPECT_EQ(e.best, -1); // an infinite search answers when stopped
    const std::string next = start + " moves h3e3";
    ASSERT_EQ(EngineSearch(&e, next.c_str(), "go depth 3", 0), 1);
    ASSERT_TRUE(Until([&] { return e.best >= 0; }, 5)) << e.error;
    EXPECT_EQ(e.answered, 2);
    EXPECT_EQ(e.best, 1);
    EXPECT_EQ(e.best_from, 7); // h10g8, black's horse
    EXPECT_EQ(e.best_to, 24);
    EXPECT_FALSE(EngineSearching(&e));
    EXPECT_NE(Log().find(start + "\ngo infinite\nstop\n" + next + "\ngo depth 3\n"),
              std::string::npos)
        << Log();
    const int pid = e.child.pid;
    EngineEnd(&e);
    EXPECT_TRUE(Gone(pid));
    EXPECT_NE(Log().find("quit\n"), std::string::npos);
}

// The lines of a stopped search, fed in by hand: only the current search's count.
TEST_F(UciSession, LinesOfAStoppedSearchAreIgnored) {
    e.state = kUciReady;
    e.timeout_ms = 5000;
    e.best = -1;
    e.child.to_fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(e.child.to_fd, 0);
    ASSERT_EQ(EngineSearch(&e, "position startpos", "go infinite", 0), 1);
    ASSERT_EQ(EngineSearch(&e, "position startpos moves h3e3", "go infinite", 0), 1);
    const char *old = "info depth 9 score cp 1 pv h3e3\nbestmove h3e3\n";
    EngineFeed(&e, old, std::strlen(old));
    EXPECT_EQ(e.info_count, 0);
    EXPECT_EQ(e.best, -1);
    const char *now = "info depth 3 score mate 2 pv b3e3\ninfo depth 4 multipv 2 score cp 9\n";
    EngineFeed(&e, now, std::strlen(now));
    EXPECT_EQ(e.info_count, 1);
    EXPECT_EQ(e.info.depth, 3);
    EXPECT_EQ(e.info.score_kind, kUciMate);
    EngineStopSearch(&e);
    const char *answer = "bestmove b3e3\r\nbestmove a10a9\n";
    EngineFeed(&e, answer, std::strlen(answer));
    EXPECT_EQ(e.best, -1); // the search was stopped: its answer is nobody's
    EXPECT_EQ(e.answered, 2);
    EXPECT_FALSE(EngineSearching(&e));
    // A line too long is dropped whole; the line after it counts.
    ASSERT_EQ(EngineSearch(&e, "position startpos", "go depth 2", 0), 1);
    std::string flood = "bestmove a10a9 " + std::string(kUciLineMax * 3, 'x') + "\nbestmove h3e3\n";
    EngineFeed(&e, flood.data(), flood.size());
    EXPECT_EQ(e.best, 1);
    EXPECT_EQ(e.best_from, 70);
    close(e.child.to_fd);
    e = ENGINE{};
}

// Bounds, several lines, the engine's own words, fed in by hand.
TEST_F(UciSession, ExactLinesBoundsAndTheEnginesOwnWords) {
    e.state = kUciReady;
    e.timeout_ms = 5000;
    e.best = -1;
    e.multipv = 2;
    e.child.to_fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(e.child.to_fd, 0);
    ASSERT_EQ(EngineSearch(&e, "position startpos", "go infinite", 0), 1);
    const char *lines = "info depth 5 multipv 1 score cp 30 pv h3e3 h10g8 h1g3\n"
                        "info depth 5 multipv 2 score cp 20 pv b3e3 h10g8\n"
                        "info depth 6 multipv 1 score cp 60 lowerbound pv h3e3\n"
                        "info depth 6 multipv 3 score cp 10 pv c4c5\n"
                        "info depth 6 nodes 5 currmove h3e3\n"
                        "No such option: Foo\n"
                        "info string NNUE evaluation used\n";
    EngineFeed(&e, lines, std::strlen(lines));
    // The exact line stays the best line; the bound stands beside it; a third line was not
    // asked for.
    EXPECT_EQ(e.info.depth, 5);
    EXPECT_EQ(e.info.score, 30);
    EXPECT_EQ(e.info.pv_count, 3);
    EXPECT_EQ(e.line_count, 2);
    EXPECT_EQ(e.lines[1].score, 20);
    EXPECT_EQ(e.bounds[0].score, 60);
    EXPECT_EQ(e.bounds[0].bound, 1);
    EXPECT_EQ(e.bounds[1].score_kind, kUciNoScore);
    // The exact score of depth 6 replaces the line and its bound.
    const char *exact = "info depth 6 multipv 1 score cp 45 pv b3e3 b10c8\n";
    EngineFeed(&e, exact, std::strlen(exact));
    EXPECT_EQ(e.info.depth, 6);
    EXPECT_EQ(e.info.score, 45);
    EXPECT_EQ(e.bounds[0].score_kind, kUciNoScore);
    // Its own words are kept, "info string" lines to be shown only when it fails.
    ASSERT_EQ(e.note_total, 2);
    int quiet = -1;
    EXPECT_STREQ(EngineNote(&e, 0, &quiet), "No such option: Foo");
    EXPECT_EQ(quiet, 0);
    EXPECT_STREQ(EngineNote(&e, 1, &quiet), "NNUE evaluation used");
    EXPECT_EQ(quiet, 1);
    // Only the last few are kept, printable and cut.
    for (int i = 0; i < 6; i++) {
        const std::string l = "\x1b[31m" + std::string(200, 'a' + i) + "\n";
        EngineFeed(&e, l.data(), l.size());
    }
    EXPECT_EQ(EngineNote(&e, 1, nullptr), nullptr);
    const char *last = EngineNote(&e, e.note_total - 1, &quiet);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last), "[31m" + std::string(kUciNoteMax - 5, 'f'));
    // A new search starts without lines.
    ASSERT_EQ(EngineSearch(&e, "position startpos moves h3e3", "go infinite", 0), 1);
    EXPECT_EQ(e.line_count, 0);
    EXPECT_EQ(e.lines[1].score_kind, kUciNoScore);
    close(e.child.to_fd);
    e = ENGINE{};
}

TEST_F(UciSession, ANativeEngineAndTheRanksSetting) {
    // No UCI_Variant: ranks from 0, unless the setting says otherwise; MultiPV only when
    // offered (the scripted engine offers it).
    struct Case {
        const char *mode;
        int ranks, base;
        bool variant;
    } cases[] = {
        {"native", -1, 0, false},
        {"native", 1, 1, false},
        {"normal", -1, 1, true},
        {"normal", 0, 0, true},
    };
    for (const Case &c : cases) {
        std::remove((dir + "/engine.log").c_str());
        ASSERT_EQ(EngineStart(&e, FakeEngineCommand(c.mode, dir + "/engine.log").c_str(), nullptr,
                              0, 5000, c.ranks, 3),
                  1);
        ASSERT_TRUE(Until([&] { return e.state == kUciReady; }, 5)) << e.error;
        EXPECT_EQ(e.rank_base, c.base) << c.mode << " " << c.ranks;
        EXPECT_EQ(Log().find("UCI_Variant") != std::string::npos, c.variant);
        EXPECT_NE(Log().find("setoption name MultiPV value 3\n"), std::string::npos);
        EngineEnd(&e);
    }
}

TEST_F(UciSession, ACrashIsReportedWithItsStatus) {
    struct Case {
        const char *mode, *error;
    } cases[] = {
        {"crash-on-go", "The engine stopped (exit status 3)."},
        {"abort-on-go", "The engine stopped (signal 6)."},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Start(c.mode));
        EngineSearch(&e, start.c_str(), "go infinite", 0);
        const int pid = e.child.pid;
        ASSERT_TRUE(Until([&] { return e.state == kUciFailed; }, 5)) << c.mode;
        EXPECT_STREQ(e.error, c.error);
        EXPECT_TRUE(Gone(pid));
        EngineEnd(&e);
    }
}

TEST_F(UciSession, HangsAreNoticedWithinTheTimeOut) {
    struct Case {
        const char *mode, *error;
        bool search;
    } cases[] = {
        {"silent", "The engine did not answer as a UCI engine in 1 s.", false},
        {"garbage", "The engine did not answer as a UCI engine in 1 s.", false},
        {"hang-on-go", "The engine does not answer: it was stopped.", true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Start(c.mode, 1000));
        if (c.search) EngineSearch(&e, start.c_str(), "go infinite", 0);
        const int pid = e.child.pid;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(Until([&] { return e.state == kUciFailed; }, 5)) << c.mode;
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(took, 0.9) << c.mode;
        EXPECT_LE(took, 2.5) << c.mode;
        EXPECT_STREQ(e.error, c.error) << c.mode;
        for (const char *p = e.name; *p; p++) EXPECT_TRUE(*p >= 0x20 && *p < 0x7F) << c.mode;
        EXPECT_TRUE(Gone(pid)) << c.mode;
        EngineEnd(&e);
    }
}

TEST_F(UciSession, AHungEngineIsEndedByEngineEnd) {
    ASSERT_TRUE(Start("hang-on-go"));
    ASSERT_TRUE(Until([&] { return e.state == kUciReady; }, 5));
    EngineSearch(&e, start.c_str(), "go infinite", 0);
    const int pid = e.child.pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EngineEnd(&e);
    EXPECT_TRUE(Gone(pid));
    EXPECT_EQ(e.state, kUciOff);
}

TEST_F(UciSession, AFloodingEngineStaysReadable) {
    ASSERT_TRUE(Start("flood"));
    EngineSearch(&e, start.c_str(), "go infinite", 0);
    ASSERT_TRUE(Until([&] { return e.info_count > 1000; }, 10)) << e.error;
    EngineStopSearch(&e);
    ASSERT_TRUE(Until([&] { return !EngineSearching(&e); }, 10)) << e.error;
    EXPECT_EQ(e.state, kUciReady);
    EXPECT_GE(e.info.depth, 1);
    EXPECT_LE(e.info.depth, 30);
}

TEST_F(UciSession, TheEngineGetsOnlyItsPipes) {
    // A descriptor of ours (the server connection, say) is not the engine's.
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(EngineStart(&e, (std::string(XQ_FAKE_ENGINE) + " normal").c_str(), nullptr, 0, 5000),
              1);
    // Its descriptors (the engine's own start-up may open and close some meanwhile).
    std::set<std::string> links;
    std::string fd012;
    for (const auto &d :
         std::filesystem::directory_iterator("/proc/" + std::to_string(e.child.pid) + "/fd")) {
        std::error_code ec;
        const std::string link = std::filesystem::read_symlink(d.path(), ec).string();
        links.insert(link);
        const std::string name = d.path().filename().string();
        if (name.size() == 1 && name[0] <= '2') fd012 += name + "=" + link.substr(0, 5) + " ";
    }
    for (int fd : sv) {
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        EXPECT_EQ(links.count("socket:[" + std::to_string(st.st_ino) + "]"), 0u);
    }
    EXPECT_EQ(fd012, "0=pipe: 1=pipe: 2=pipe: ");
    close(sv[0]);
    close(sv[1]);
}

TEST_F(UciSession, AMissingEngineAndAnEmptyCommand) {
    EXPECT_EQ(EngineStart(&e, "no-such-engine-here --x", nullptr, 0, 1000), 0);
    EXPECT_STREQ(e.error, "Engine not found: no-such-engine-here");
    EXPECT_EQ(e.state, kUciFailed);
    EXPECT_EQ(EngineStart(&e, "/etc/passwd", nullptr, 0, 1000), 0); // not executable
    EXPECT_STREQ(e.error, "Engine not found: /etc/passwd");
    EXPECT_EQ(EngineStart(&e, "  ", nullptr, 0, 1000), 0);
    EXPECT_STREQ(e.error, "No engine command.");
    EXPECT_EQ(EngineSearch(&e, "position startpos", "go infinite", 0), 0);
}

} // namespace

// xqbook analyse: scores of a scripted engine written as remarks (the standard remark, the
// score line, mistakes with the engine's move), the game saved and analysed again in place,
// the evaluation picture, a whole book, failures that change nothing, and the real
// fairy-stockfish on a short game.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "platform/platform.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

class XqbookAnalyse : public XqbookDirTest {
  protected:
    void SetUp() override {
        XqbookDirTest::SetUp();
        WriteFile("short.txt", "GAME\r\nSUBJECT short\r\nSTART\r\nH2-E2\r\nH9-G7\r\n# mine\r\n"
                               "H0-G2\r\n");
        ASSERT_EQ(RunXqbook(dir_, "import 3 '" + root_ + "/short.txt'").code, 0);
    }
    // engine.cfg naming the scripted engine in mode with its lines.
    void Engine(const std::string &mode, const std::string &lines) {
        WriteFile(dir_ + "/engine.cfg", std::string("engine = ") + XQ_FAKE_ENGINE + " " + mode +
                                            " " + root_ + "/engine.log " + lines + "\n");
    }
    std::string Game() { return ReadFile(dir_ + "/book.003/game.000"); }
};

// The scripted engine's lines: the best line and the score (for the side to move) of the
// positions after 0, 1, 2 and 3 moves. For red: +20, -30, +200 (black's H9-G7 lost 230: a
// mistake; its best was the rook's i10i9), -10 (red's H0-G2 lost 210: a mistake).
const char kLines[] = "'h3e3 h10g8 =20|i10i9 h1g3 =30|h1g3 =200|i10i9 =10'";
// Black's rook I9-I8 in Chinese text: the mistake's better move.
const std::string kRookMove = "\xA8\xAE"
                              "9+1";

TEST_F(XqbookAnalyse, ScoresRemarksAndMistakesAndTheGameSaved) {
    Engine("normal", kLines);
    const XqbookRun r = RunXqbook(dir_, "analyse 3 0 --depth 2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "003\t000\tshort\t4 positions\t2 mistakes\n");
    const std::string balanced = "@*\xA5\xAD\xC3\xAD", red_better = "@*\xAC\xF5\xC0\x75";
    const std::string want = "START\r\nH2-E2\r\n# " + balanced +
                             "\r\n# score -30 d2\r\nH9-G7\r\n"
                             "# mine\r\n# " +
                             red_better + "\r\n# score +200 d2 mistake -230 best " + kRookMove +
                             "\r\nH0-G2\r\n# " + balanced +
                             "\r\n# score -10 d2 mistake -210 best \xD8\x58"
                             "2+3\r\n";
    EXPECT_NE(Game().find(want), std::string::npos) << Game();
    EXPECT_NE(ReadFile(root_ + "/engine.log").find("go depth 2\n"), std::string::npos);
    // Again, with other scores: the remarks are replaced, the user's own one stays.
    Engine("normal", "'h3e3 =20|i10i9 =30|h1g3 =30|i10i9 =30'");
    ASSERT_EQ(RunXqbook(dir_, "analyse 3 0 --movetime 50").code, 0);
    const std::string again = Game();
    EXPECT_NE(again.find("H9-G7\r\n# mine\r\n# " + balanced + "\r\n# score +30 d2\r\nH0-G2"),
              std::string::npos)
        << again;
    EXPECT_EQ(again.find("mistake"), std::string::npos);
    EXPECT_NE(ReadFile(root_ + "/engine.log").find("go movetime 50\n"), std::string::npos);
}

TEST_F(XqbookAnalyse, TheEvaluationPicture) {
    Engine("normal", kLines);
    const XqbookRun r = RunXqbook(dir_, "analyse 3 0 --graph eval.png");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng("eval.png", rgb, w, h)); // beside the test, not in the books
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 300);
    // Red's advantage above the middle, and the two mistakes marked.
    int red_area = 0, mistake = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        red_area += rgb[i] == 240 && rgb[i + 1] == 170;
        mistake += rgb[i] == 40 && rgb[i + 1] == 80 && rgb[i + 2] == 220;
    }
    EXPECT_GT(red_area, 1000);
    EXPECT_GT(mistake, 50);
}

TEST_F(XqbookAnalyse, EveryGameOfABook) {
    std::mt19937 rng(4);
    WriteFile("random.txt", RandomGameText(rng, 12, "end"));
    ASSERT_EQ(RunXqbook(dir_, "import 3 '" + root_ + "/random.txt'").code, 0);
    // A score without a line for every position.
    Engine("normal", "'=10'");
    const XqbookRun r = RunXqbook(dir_, "analyse 3 --graph all.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("003\t000\tshort\t4 positions\t0 mistakes\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("003\t001\trandom\t13 positions"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists("all-000.png"));
    EXPECT_TRUE(fs::exists("all-001.png"));
    EXPECT_NE(ReadFile(dir_ + "/book.003/game.001").find("# score "), std::string::npos);
}

TEST_F(XqbookAnalyse, FailuresChangeNothing) {
    const std::string before = Game();
    struct Case {
        std::string cfg, args, message;
    } cases[] = {
        {"", "analyse 3 0 --depth", "xqbook: analyse: --depth takes a depth of 1 to 99 plies"},
        {"", "analyse 3 0 --movetime 0",
         "xqbook: analyse: --movetime takes 1 to 3600000 milliseconds"},
        {"", "analyse 3 0 --bogus", "xqbook: analyse: --bogus is no option"},
        {"", "analyse 3 7", "xqbook: no game 7 in book 3"},
        {"", "analyse 9", "xqbook: no book 9"},
        {"engine = /no/such/engine\n", "analyse 3 0",
         "xqbook: the engine: Engine not found: /no/such/engine"},
        {std::string("engine = ") + XQ_FAKE_ENGINE + " crash-on-go\n", "analyse 3 0",
         "xqbook: The engine stopped (exit status 3)."},
        // A native engine's moves are no moves here when it is said to count from 1.
        {std::string("engine = ") + XQ_FAKE_ENGINE + " native\nranks = 1\n", "analyse 3 0",
         "xqbook: the engine does not fit the position: its move h2e2 is not legal here"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        if (c.cfg.empty())
            fs::remove(dir_ + "/engine.cfg");
        else
            WriteFile(dir_ + "/engine.cfg", c.cfg);
        const XqbookRun r = RunXqbook(dir_, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(Game(), before);
    }
}

TEST_F(XqbookAnalyse, WithTheRealEngine) {
    if (plat::FindProgram("fairy-stockfish").empty())
        GTEST_SKIP() << "fairy-stockfish is not installed (Debian package fairy-stockfish)";
    std::mt19937 rng(9);
    WriteFile("random.txt", RandomGameText(rng, 16, "end"));
    ASSERT_EQ(RunXqbook(dir_, "import 3 '" + root_ + "/random.txt'").code, 0);
    const XqbookRun r = RunXqbook(dir_, "analyse 3 1 --depth 6");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("003\t001\trandom\t17 positions\t"), std::string::npos) << r.out;
    const std::string game = ReadFile(dir_ + "/book.003/game.001");
    size_t lines = 0;
    for (size_t at = 0; (at = game.find("\r\n# score ", at)) != std::string::npos; at++) lines++;
    EXPECT_EQ(lines, 16u) << game;
    // Random moves: the engine finds mistakes among them.
    EXPECT_NE(game.find(" mistake -"), std::string::npos) << game;
}

} // namespace

// Move-path counts against an independent engine's counts, and the xqperft tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamemodel/fen.h"
#include "gamemodel/perft.h"
#include "support_game.h"

namespace {

constexpr const char *kStart =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

struct PerftCase {
    const char *fen;
    uint64_t counts[4]; // depths 1..4, as fairy-stockfish counts them
    const char *what;
};

// Small rows can be checked by hand. With the cannon's check only the advisors on D0 and F0 can
// step to E1, hence 2. In the pinned-horse row the horse on D8 may not uncover the rook's file and
// the king on E9 would face the one on E0, hence 0 at every depth.
const PerftCase kCases[] = {
    {kStart, {44, 1920, 79666, 3290240}, "initial position"},
    {"4k4/9/9/9/4c4/9/4P4/9/9/3AKA3 w - - 0 1", {2, 32, 114, 1990}, "cannon check over a screen"},
    {"3k1a3/4a4/9/9/2n1N4/2B6/9/3n5/4A4/4K4 w - - 0 1",
     {3, 38, 476, 6035},
     "horse check, blocked horse legs"},
    {"4k4/9/9/9/4R4/9/9/9/9/4K4 b - - 0 1", {2, 36, 32, 590}, "rook check, facing kings"},
    {"4k4/9/9/9/4C4/9/9/9/9/4K4 w - - 0 1", {10, 27, 420, 837}, "cannon between facing kings"},
    {"3k5/3n5/9/9/9/9/9/9/3R5/4K4 b - - 0 1", {0, 0, 0, 0}, "pinned horse, no move at all"},
    {"3k5/9/4P4/3P1P3/9/2p3p2/9/9/9/4K4 b - - 0 1", {8, 94, 680, 7145}, "pawns across the river"},
    {"2bak4/4a4/4b4/9/2C6/9/9/4C4/9/3K5 w - - 0 1",
     {33, 119, 3704, 26292},
     "cannons and an open king"},
    {"r1ba1a3/4kn3/2n1b4/pNp1p1p1p/4c4/6P2/P1P2R2P/1CcC5/9/2BAKAB2 w - - 0 1",
     {38, 1128, 43929, 1339047},
     "middle game"},
    {"1cbak4/9/n2a5/2p1p3p/5cp2/2n2N3/6PCP/3AB4/2C6/3A1K1N1 w - - 0 1",
     {7, 281, 8620, 326201},
     "middle game in check"},
};

TEST(Perft, CountsAgreeWithAnIndependentEngine) {
    for (const PerftCase &c : kCases) {
        GamePtr gp = NewGame();
        ASSERT_EQ(ReadFen(gp.get(), c.fen), 1) << c.fen;
        uint8_t before[kSquares];
        std::memcpy(before, gp->state, kSquares);
        // Depth 0 counts the position itself as one path.
        EXPECT_EQ(Perft(gp.get(), 0), 1u);
        for (int d = 1; d <= 4; d++)
            EXPECT_EQ(Perft(gp.get(), d), c.counts[d - 1]) << c.what << ", depth " << d;
        EXPECT_EQ(std::memcmp(before, gp->state, kSquares), 0) << c.what;
    }
}

TEST(Perft, DivideSplitsTheTotalByFirstMove) {
    GamePtr gp = NewGame();
    ASSERT_EQ(ReadFen(gp.get(), kStart), 1);
    // The callback is a lambda without captures, so its results travel through the ctx pointer
    // into this struct.
    struct Seen {
        int moves = 0;
        uint64_t sum = 0, cannon = 0;
    } seen;
    uint64_t total = PerftDivide(
        gp.get(), 3,
        [](const MOVE &mv, uint64_t count, void *ctx) {
            Seen *s = static_cast<Seen *>(ctx);
            s->moves++;
            s->sum += count;
            // Square 70 is H2 and 67 is E2: seven full ranks above make 63, plus 7 for file H or 4
            // for file E.
            if (mv.f_pos == 70 && mv.t_pos == 67) s->cannon = count;
        },
        &seen);
    EXPECT_EQ(total, 79666u);
    // One call for each first move, the same 44 as the depth 1 count.
    EXPECT_EQ(seen.moves, 44);
    EXPECT_EQ(seen.sum, total);
    EXPECT_EQ(seen.cannon, 1564u); // H2-E2, as the engine divides it
}

// The arguments go through the shell, so a FEN with blanks must arrive already quoted. Error
// output is sent to the same file as the normal output, which lets a test look for a message.
// status is the raw result of std::system, so tests only compare it with 0.
std::string RunTool(const std::string &args, int *status) {
    std::string out = testing::TempDir() + "xqperft_out.txt";
    std::string cmd = std::string(XQ_BUILD_DIR) + "/xqperft " + args + " >" + out + " 2>&1";
    *status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Perft, ToolPrintsTheCountAndTheDivision) {
    int status = 0;
    std::string out = RunTool(std::string("\"") + kStart + "\" 3", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "79666\n");

    out = RunTool(std::string("--divide \"") + kStart + "\" 2", &status);
    EXPECT_EQ(status, 0);
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    // 44 moves, an empty line and the total. It is an ASSERT because fixed positions up to 45 are
    // read below.
    ASSERT_EQ(all.size(), 46u);
    EXPECT_EQ(all[0], "A0-A1: 44");
    EXPECT_NE(std::find(all.begin(), all.end(), "H2-E2: 45"), all.end());
    // Black's 44 replies lose the horse's 2. The rook gains the capture on B9, and the cannon on
    // B7 gains B2 and B1 but loses its capture on B0, which makes 44 again. The elephant on C9 (2
    // moves) and the advisor on D9 (1) may not move, as one screen would be left before the king:
    // 41.
    EXPECT_NE(std::find(all.begin(), all.end(), "B2-B9: 41"), all.end());
    EXPECT_EQ(all[44], "");
    EXPECT_EQ(all[45], "1920");

    // Three ranks instead of ten: the tool must refuse the text with a message and a nonzero
    // status.
    out = RunTool("\"rnbakabnr/9/9 w\" 2", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("not a position"), std::string::npos);
    RunTool(std::string("\"") + kStart + "\" x", &status);
    EXPECT_NE(status, 0);
}

} // namespace

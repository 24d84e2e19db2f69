// The opening explorer as a user runs it: counts and results of a small library worked out by
// hand (a transposition, a mirrored game, a game without a result, a result from a final
// remark, a set-up position), the games behind a move, and the index kept up by import,
// delete and sort, and made anew when it is stale or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

std::string Game(const std::string &subject, const std::string &result, const std::string &moves) {
    std::string t = "GAME\r\nSUBJECT " + subject + "\r\n";
    if (!result.empty()) t += "RESULT  " + result + "\r\n";
    t += "RED     alice\r\nBLACK   bob\r\nSTART\r\n";
    size_t at = 0;
    while (at < moves.size()) {
        size_t sp = moves.find(' ', at);
        if (sp == std::string::npos) sp = moves.size();
        t += moves.substr(at, sp - at) + "\r\n";
        at = sp + 1;
    }
    return t;
}

constexpr const char *kSetUp = "3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1";

class Explorer : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = EnterTempDir();
        dir_ = root_ + "/work";
        fs::create_directory(dir_);
        WriteFile("open1.txt", Game("open1", "1-0", "H2-E2 H9-G7 H0-G2 B9-C7"));
        WriteFile("open2.txt",
                  Game("open2", "Black wins, red resigned", "H2-E2 B9-C7 H0-G2 H9-G7"));
        // Played from the left-hand files: kept mirrored, as H2-E2 B9-C7.
        WriteFile("mirror.txt", Game("mirror", "draw", "B2-E2 H9-G7"));
        WriteFile("nores.txt", Game("nores", "", "H2-E2 H7-E7"));
        // Red wins by its final standard remark.
        WriteFile("remark.txt", Game("remark", "", "H2-E2 H9-G7") + "# @*\xAC\xF5\xB3\xD3\r\n");
        WriteFile("setup.pgn", std::string("[Event \"setup\"]\n[Result \"1-0\"]\n[FEN \"") +
                                   kSetUp + "\"]\n\n1. a0a1 1-0\n");
        ASSERT_EQ(Run("import 0 open1.txt open2.txt mirror.txt nores.txt").code, 0);
        ASSERT_EQ(Run("import 1 remark.txt setup.pgn").code, 0);
    }
    void TearDown() override { LeaveTempDir(); }
    XqbookRun Run(const std::string &args) { return RunXqbook(dir_, args); }
    // The output without its first column (the position's FEN) on the first line.
    std::string Counts(const std::string &args) {
        XqbookRun r = Run("stats " + args);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.substr(r.out.find('\t') + 1);
    }
    std::string root_, dir_;
};

TEST_F(Explorer, CountsAndResultsOfTheStartAndAfterMoves) {
    XqbookRun r = Run("stats");
    ASSERT_EQ(r.code, 0) << r.err;
    // Five games from the start (not the set-up one): red 2 (1-0, the remark), a draw, black 1
    // (the resigned red), one without a result; every one played H2-E2.
    EXPECT_EQ(r.out, "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                     "\t5\t2\t1\t1\n"
                     "H2-E2\t5\t2\t1\t1\n");
    EXPECT_EQ(Counts("H2-E2"), "5\t2\t1\t1\n"
                               "B9-C7\t2\t0\t1\t1\n"
                               "H9-G7\t2\t2\t0\t0\n"
                               "H7-E7\t1\t0\t0\t0\n");
    // The transposition: both move orders meet, and both games ended there.
    EXPECT_EQ(Counts("H2-E2 H9-G7 H0-G2 B9-C7"), "2\t1\t0\t1\n");
    EXPECT_EQ(Counts("H2-E2 B9-C7 H0-G2 H9-G7"), "2\t1\t0\t1\n");
    // A position no game reached.
    EXPECT_EQ(Counts("H2-D2"), "0\t0\t0\t0\n");
}

TEST_F(Explorer, ASetUpPositionAndBadArguments) {
    EXPECT_EQ(Counts(std::string("--fen '") + kSetUp + "'"), "1\t1\t0\t0\nA0-A1\t1\t1\t0\t0\n");
    XqbookRun bad = Run("stats H2-E3");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("H2-E3 is not a legal move here"), std::string::npos) << bad.err;
    bad = Run("stats --fen 'not a fen'");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("not a position in FEN"), std::string::npos) << bad.err;
    // --fen without its position, or twice, is named as such.
    for (const char *args : {"stats --fen", "stats --fen '4k4/9/9/9/9/9/9/9/9/4K4 w' --fen x"}) {
        bad = Run(args);
        EXPECT_EQ(bad.code, 1);
        EXPECT_NE(bad.err.find("stats: --fen takes one position in FEN"), std::string::npos)
            << bad.err;
    }
}

TEST_F(Explorer, FromAMoveToItsGames) {
    XqbookRun r = Run("stats --games H2-E2 H9-G7 H0-G2 B9-C7");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "000\t000\topen1\talice\tbob\tred\n"
                     "000\t001\topen2\talice\tbob\tblack\n");
    r = Run("stats --games H2-E2 H7-E7");
    EXPECT_EQ(r.out, "000\t003\tnores\talice\tbob\t-\n");
}

TEST_F(Explorer, TheIndexFollowsImportDeleteAndSort) {
    ASSERT_EQ(Run("index").code, 0);
    EXPECT_EQ(Run("index --check").code, 0);
    ASSERT_EQ(Run("import 0 --keep-duplicates open1.txt").code, 0); // the game a second time
    EXPECT_EQ(Run("index --check").code, 0) << "import brings the index up to date";
    EXPECT_EQ(Counts("H2-E2 H9-G7 H0-G2 B9-C7"), "3\t2\t0\t1\n");
    ASSERT_EQ(Run("sort 0 name").code, 0);
    EXPECT_EQ(Run("index --check").code, 0);
    // By name: mirror, nores, open1, open1, open2.
    EXPECT_EQ(Run("stats --games H2-E2 H9-G7 H0-G2 B9-C7").out,
              "000\t002\topen1\talice\tbob\tred\n"
              "000\t003\topen1\talice\tbob\tred\n"
              "000\t004\topen2\talice\tbob\tblack\n");
    ASSERT_EQ(Run("delete 0 4").code, 0);
    EXPECT_EQ(Run("index --check").code, 0);
    EXPECT_EQ(Counts("H2-E2 H9-G7 H0-G2 B9-C7"), "2\t2\t0\t0\n");
}

TEST_F(Explorer, AStaleIndexIsNoticedAndMadeAnew) {
    ASSERT_EQ(Run("index").code, 0);
    const std::string old = ReadFile(dir_ + "/explorer/000.idx");
    ASSERT_EQ(Run("import 0 --keep-duplicates open2.txt").code, 0); // the game a second time
    WriteFile(dir_ + "/explorer/000.idx", old); // as if the book had changed behind its back
    XqbookRun check = Run("index --check");
    EXPECT_EQ(check.code, 1);
    EXPECT_EQ(check.out, "book 0: the index is stale\n");
    XqbookRun r = Run("stats H2-E2 H9-G7 H0-G2 B9-C7");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\t') + 1), "3\t1\t0\t2\n");
    EXPECT_EQ(r.err, "xqbook: book 0: the index was stale and is made anew\n");
    EXPECT_EQ(Run("index --check").code, 0);
}

TEST_F(Explorer, TwoProgramsMakingTheIndexAtOnceLeaveOneSoundFile) {
    // Four queries at once on books without an index: each makes the files, none sees
    // another's half-written file, and what stays is sound.
    const std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir_ + "' stats H2-E2";
    std::vector<FILE *> runs;
    for (int i = 0; i < 4; i++) runs.push_back(popen(cmd.c_str(), "r"));
    std::vector<std::string> outs;
    for (FILE *fp : runs) {
        ASSERT_NE(fp, nullptr);
        std::string out;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) out.append(buf, n);
        EXPECT_EQ(pclose(fp), 0);
        outs.push_back(out);
    }
    for (const std::string &out : outs) EXPECT_EQ(out, outs[0]);
    EXPECT_EQ(outs[0].substr(outs[0].find('\t') + 1).substr(0, 8), "5\t2\t1\t1\n");
    XqbookRun check = Run("index --check");
    EXPECT_EQ(check.code, 0) << check.out;
    for (const auto &e : fs::directory_iterator(dir_ + "/explorer"))
        EXPECT_EQ(e.path().extension(), ".idx") << "a temporary file was left: " << e.path();
}

TEST_F(Explorer, ADamagedIndexIsNeverTrusted) {
    ASSERT_EQ(Run("index").code, 0);
    const std::string want = Counts("H2-E2");
    const std::string path = dir_ + "/explorer/000.idx";
    std::string bytes = ReadFile(path);
    // A bit of an entry turned over (the entries come last), and a cut file.
    for (const std::string &damaged : {[&] {
                                           std::string b = bytes;
                                           b[b.size() - 5] ^= 0x10;
                                           return b;
                                       }(),
                                       bytes.substr(0, bytes.size() - 3)}) {
        WriteFile(path, damaged);
        EXPECT_EQ(Run("index --check").out, "book 0: the index is damaged\n");
        XqbookRun r = Run("stats H2-E2");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(r.out.find('\t') + 1), want);
        EXPECT_EQ(r.err, "xqbook: book 0: the index was damaged and is made anew\n");
        EXPECT_EQ(ReadFile(path), bytes);
    }
}

} // namespace

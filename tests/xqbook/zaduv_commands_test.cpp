// xqbook's opening-book commands run as a user runs them: a book merged into Z-Aduv.dat without
// questions (skipped games listed, RESULT texts with --result), the tree shown from a position,
// failures that make nothing, and a merge killed half way that loses nothing merged before it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/board_tables.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

// One 18-byte record, fields in the file's order.
std::string Rec(int from, int to, int hand, int32_t parent, int32_t son, int32_t sibling, int score,
                int flag) {
    uint8_t r[18];
    GBITEM gi{(uint8_t)from, (uint8_t)to, (uint8_t)hand,  parent,
              son,           sibling,     (int16_t)score, (uint8_t)flag};
    PackGbItem(gi, r);
    return std::string(reinterpret_cast<char *>(r), 18);
}

const char kRedWins[] = "@*\xAC\xF5\xB3\xD3", kRedBetter[] = "@*\xAC\xF5\xC0\x75",
           kBlackBetter[] = "@*\xB6\xC2\xC0\x75";

class ZaduvCommands : public XqbookDirTest {
  protected:
    // A game text file of the moves, its RESULT, and the body lines after START.
    void Game(const std::string &file, const std::string &result, const std::string &body) {
        WriteFile(file,
                  "GAME\r\nSUBJECT " + file + "\r\nRESULT  " + result + "\r\nSTART\r\n" + body);
    }
    std::string Book() { return ReadFile(dir_ + "/Z-Aduv.dat"); }
};

TEST_F(ZaduvCommands, ABookIsMergedAndItsTreeShown) {
    Game("a.txt", "Unknown", "H2-E2\r\nH9-G7\r\nH0-G2\r\n# " + std::string(kRedWins) + "\r\n");
    Game("b.txt", "0-1", "H2-E2\r\nH9-G7\r\nB0-C2\r\n");
    Game("c.txt", "Unknown", "G3-G4\r\nH9-G7\r\n");
    // A variation with remarks of its own: the main line's known already with another remark.
    Game("d.txt", "Unknown",
         "H2-E2\r\nH9-G7\r\nBB\r\nH0-G2\r\n# " + std::string(kRedBetter) +
             "\r\nBE\r\nBB\r\nB0-C2\r\n# " + kBlackBetter + "\r\nBE\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt b.txt c.txt d.txt").code, 0);
    XqbookRun r = RunXqbook(dir_, "merge 0");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "skipped 000/001 b.txt: no final remark\n"
                     "skipped 000/002 c.txt: no final remark\n"
                     "2 games merged, 2 skipped, 4 records added\n"
                     "1 line of the book kept the remark it had\n");
    const std::string after = Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, 100, 0) +
                              Rec(7, 24, 1, 18, 54, 0, -100, 0) +
                              Rec(88, 69, 2, 36, 0, 72, 100, 2) + Rec(82, 65, 2, 36, 0, 0, -30, 2);
    EXPECT_EQ(Book(), after);
    // Again, with the results: b's line is known (it keeps its remark), c has none.
    r = RunXqbook(dir_, "merge 0 --result");
    EXPECT_EQ(r.out, "skipped 000/002 c.txt: no final remark, and the result \"Unknown\" does not "
                     "say who won\n"
                     "3 games merged, 1 skipped, 0 records added\n"
                     "2 lines of the book kept the remark they had\n");
    EXPECT_EQ(Book(), after);
    // Only the games given.
    r = RunXqbook(dir_, "merge 0 2 1");
    EXPECT_EQ(r.out, "skipped 000/002 c.txt: no final remark\n"
                     "skipped 000/001 b.txt: no final remark\n"
                     "0 games merged, 2 skipped, 0 records added\n");

    // The tree: move, score, remark, records under it, on or off.
    EXPECT_EQ(RunXqbook(dir_, "tree").out, "H2-E2\t100\t\xE7\xB4\x85\xE5\x8B\x9D\t4\ton\n");
    EXPECT_EQ(RunXqbook(dir_, "tree H2-E2 H9-G7").out,
              "H0-G2\t100\t\xE7\xB4\x85\xE5\x8B\x9D\t1\ton\n"
              "B0-C2\t-30\t\xE9\xBB\x91\xE5\x84\xAA\t1\ton\n");
    // A line from the left-hand files is the book's mirrored line.
    EXPECT_EQ(RunXqbook(dir_, "tree B2-E2").out, RunXqbook(dir_, "tree H2-E2").out);
    r = RunXqbook(dir_, "tree H2-E2 H9-G7 H0-G2");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    r = RunXqbook(dir_, "tree H2-E2 B9-C7");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "xqbook: not in the opening book: H2-E2 B9-C7\n");
}

// With --result a game without a final remark is valued by its RESULT, read by a table of
// words: a win for red as red wins, a win for black as black wins, a draw as the draw remark;
// a text the table does not settle (a negation, an unfinished game, no winner named, clauses
// that disagree) is skipped and listed, never guessed.
TEST_F(ZaduvCommands, ResultTextsValueGamesWithoutARemark) {
    struct Case {
        const char *move, *result;
        int score; // of the move's record (red's); 1: skipped
    } cases[] = {
        {"H2-E2", "1-0", 100},
        {"H2-F2", "0-1", -100},
        {"H2-G2", "1/2-1/2", 0},
        {"H2-H3", "Red wins", 100},
        {"H2-H4", "Black wins", -100},
        {"H2-H5", "Draw", 0},
        {"G3-G4", "\xAC\xF5\xB3\xD3", 100},  // red wins
        {"E3-E4", "\xB6\xC2\xB3\xD3", -100}, // black wins
        {"H2-H6", "Black wins, red resigned", -100},
        {"H0-G2", "Black won", -100},
        {"H0-I2", "Red lost on time", -100},
        {"G0-E2", "Red wins by resignation", 100},
        {"I0-I1", "\xAC\xF5\xB6\x57\xAE\xC9\xAD\x74", -100}, // red over time, loses
        {"I0-I2", "\xB6\xC2\xA4\xE8\xBB\x7B\xBF\xE9", 100},  // black's side resigns
        {"E0-E1", "\xA9\x4D\xB4\xD1", 0},                    // drawn game
        {"I3-I4", "Unknown", 1},
        {"G0-I2", "Red did not win", 1},
        {"F0-E1", "Incomplete: Red wins", 1},
        {"H2-I2", "Resigned", 1},
        {"H2-D2", "Red wins; black wins", 1},
        {"H2-C2", "\xAC\xF5\xA5\xBC\xB3\xD3", 1}, // red not yet won
    };
    auto shown = [](const char *big5) { // as the listing shows it, in UTF-8
        return std::string(big5) == "\xAC\xF5\xA5\xBC\xB3\xD3"
                   ? "\xE7\xB4\x85\xE6\x9C\xAA\xE5\x8B\x9D"
                   : big5;
    };
    std::string files;
    for (const Case &c : cases) {
        const std::string f = std::string(c.move) + ".txt";
        Game(f, c.result, std::string(c.move) + "\r\n");
        files += " " + f;
    }
    ASSERT_EQ(RunXqbook(dir_, "import 0" + files).code, 0);
    XqbookRun r = RunXqbook(dir_, "merge 0 --result");
    std::string skipped;
    int merged = 0, n = 0;
    for (const Case &c : cases) {
        if (c.score == 1) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "skipped 000/%03d %s.txt: no final remark, and the result \"%s\" does "
                          "not say who won\n",
                          n, c.move, shown(c.result));
            skipped += line;
        } else {
            merged++;
        }
        n++;
    }
    EXPECT_EQ(r.out, skipped + std::to_string(merged) + " games merged, " +
                         std::to_string(n - merged) + " skipped, " + std::to_string(merged) +
                         " records added\n");
    const std::string book = Book();
    ASSERT_EQ(book.size(), 18u * (size_t)(merged + 1));
    int k = 0;
    for (const Case &c : cases) {
        if (c.score == 1) continue;
        SCOPED_TRACE(c.result);
        GBITEM gi;
        UnpackGbItem(reinterpret_cast<const uint8_t *>(book.data()) + 18 * (++k), gi);
        EXPECT_EQ(+gi.score, c.score);
    }
}

// A game file without a subject (written into the book's directory by another program) is
// named as the game reader names it: from its players, its number and its date.
TEST_F(ZaduvCommands, AGameWithoutASubjectIsNamedAsTheReaderNamesIt) {
    Game("a.txt", "Unknown", "H2-E2\r\n");
    Game("b.txt", "Unknown", "H2-E2\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt b.txt").code, 0);
    WriteFile(dir_ + "/book.000/game.000",
              "GAME\r\nRED a; 3\r\nBLACK b; 4\r\nDATE d\r\nSTART\r\nH2-E2\r\n");
    WriteFile(dir_ + "/book.000/game.001",
              "GAME\r\nDATE d\r\nSUBJECT\r\nSTART\r\nH2-E2\r\n# " + std::string(kRedWins) + "\r\n");
    XqbookRun r = RunXqbook(dir_, "merge 0");
    EXPECT_EQ(r.out, "skipped 000/000 a.b.1.d: no final remark\n"
                     "1 game merged, 1 skipped, 1 record added\n");
    EXPECT_EQ(RunXqbook(dir_, "tree").out, "H2-E2\t100\t\xE7\xB4\x85\xE5\x8B\x9D\t1\ton\n");
}

TEST_F(ZaduvCommands, FailuresMakeNothing) {
    Game("a.txt", "1-0", "H2-E2\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt").code, 0);
    struct Case {
        const char *args, *err;
    } cases[] = {
        {"merge", "xqbook: merge: give a book number (or all), maybe game numbers and --result\n"},
        {"merge x",
         "xqbook: merge: give a book number (or all), maybe game numbers and --result\n"},
        {"merge all 0",
         "xqbook: merge: give a book number (or all), maybe game numbers and --result\n"},
        {"merge 0 --step 0",
         "xqbook: merge: --step needs a number of records from 1 to 16777215\n"},
        {"merge 0 --step", "xqbook: merge: --step needs a number of records from 1 to 16777215\n"},
        {"merge 3", "xqbook: no book 3\n"},
        {"merge 0 1", "xqbook: no game 1 in book 0\n"},
        {"merge 0 y", "xqbook: merge: no game y\n"},
        {"tree", "xqbook: no opening book here (Z-Aduv.dat)\n"},
        {"tree H2", "xqbook: tree: not a move in square text: H2\n"},
        {"tree Z2-E2", "xqbook: tree: not a move in square text: Z2-E2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        XqbookRun r = RunXqbook(dir_, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(dir_ + "/Z-Aduv.dat"));
    }
}

// merge all: every book in its number order, in one run; a game from a set-up position has no
// place in the tree of the start position and is skipped.
TEST_F(ZaduvCommands, MergeAllTakesEveryBookAndSkipsSetUpPositions) {
    Game("a.txt", "Unknown", "H2-E2\r\nH9-G7\r\n# " + std::string(kBlackBetter) + "\r\n");
    Game("v.txt", "Unknown",
         "H2-E2\r\nH9-G7\r\nBB\r\nH0-G2\r\n# " + std::string(kRedBetter) +
             "\r\nBE\r\nBB\r\nB0-C2\r\n# " + kRedWins + "\r\nBE\r\n");
    // The initial position with red's right horse (on H0) taken off: its moves are no moves
    // of the start position.
    std::string squares(32, '{');
    for (int q = 0; q < 90; q++)
        if (const int p = init_state[q / 9][q % 9]; p && q != 88)
            squares[(size_t)(p - 1)] = (char)(q + 33);
    WriteFile("s.txt", "GAME\r\nSUBJECT s.txt\r\nPOSITION R" + squares +
                           "\r\nSTART\r\nH2-E2\r\n# " + kRedWins + "\r\n");
    Game("m.txt", "Unknown", "B2-E2\r\nB9-C7\r\n# " + std::string(kRedWins) + "\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt v.txt").code, 0);
    ASSERT_EQ(RunXqbook(dir_, "import 2 s.txt m.txt").code, 0);
    XqbookRun r = RunXqbook(dir_, "merge all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "skipped 002/000 s.txt: it starts from a set-up position\n"
                     "3 games merged, 1 skipped, 4 records added\n");
    // H2-E2 H9-G7 with its two alternatives (red wins with the second, carried up over a's
    // black better); m.txt mirrored is a's line, and its red wins is what the line holds now.
    EXPECT_EQ(RunXqbook(dir_, "tree").out, "H2-E2\t100\t\xE7\xB4\x85\xE5\x8B\x9D\t4\ton\n");
    EXPECT_EQ(RunXqbook(dir_, "tree H2-E2 H9-G7").out,
              "H0-G2\t30\t\xE7\xB4\x85\xE5\x84\xAA\t1\ton\n"
              "B0-C2\t100\t\xE7\xB4\x85\xE5\x8B\x9D\t1\ton\n");
    // The same as book by book, into a fresh tree.
    const std::string whole = Book();
    fs::remove(dir_ + "/Z-Aduv.dat");
    EXPECT_EQ(RunXqbook(dir_, "merge 0").code, 0);
    EXPECT_EQ(RunXqbook(dir_, "merge 2").out,
              "skipped 002/000 s.txt: it starts from a set-up position\n"
              "1 game merged, 1 skipped, 0 records added\n");
    EXPECT_EQ(Book(), whole);
}

// Another program writing the book (the client in a G-Save): the merge waits for it, saying so.
TEST_F(ZaduvCommands, AMergeWaitsWhileAnotherProgramWritesTheBook) {
    Game("a.txt", "1-0", "H2-E2\r\n# " + std::string(kRedWins) + "\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt").code, 0);
    const int holder = HoldLock(dir_ + "/Z-Aduv.lck");
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string bin = std::string(XQ_BUILD_DIR) + "/xqbook";
        if (!freopen((root_ + "/out").c_str(), "w", stdout) ||
            !freopen((root_ + "/err").c_str(), "w", stderr))
            _exit(3);
        execl(bin.c_str(), bin.c_str(), "-C", dir_.c_str(), "merge", "0", (char *)nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0); // still waiting
    EXPECT_FALSE(fs::exists(dir_ + "/Z-Aduv.dat"));
    ReleaseLock(holder);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(root_ + "/err"),
              "xqbook: waiting for Z-Aduv.dat: another program is writing it\n");
    EXPECT_EQ(ReadFile(root_ + "/out"), "1 game merged, 0 skipped, 1 record added\n");
}

// Starts xqbook merging every book in dir, 3000 records written at a time; returns its
// process id.
pid_t StartMerge(const std::string &dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string bin = std::string(XQ_BUILD_DIR) + "/xqbook";
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(3);
        execl(bin.c_str(), bin.c_str(), "-C", dir.c_str(), "merge", "all", "--step", "3000",
              (char *)nullptr);
        _exit(127);
    }
    return pid;
}

// A merge killed at any moment: the book opens with all it had (at most a record cut short at
// its end is taken off), and merging the book again gives the tree a merge without the kill
// gives.
TEST_F(ZaduvCommands, AKilledMergeLosesNothingMergedBefore) {
    std::mt19937 rng(20261224);
    const char *remarks[] = {kRedWins, kRedBetter, kBlackBetter};
    for (int b = 0; b < 3; b++) {
        std::string files;
        for (int g = 0; g < 300; g++) {
            const std::string f = std::string("g").append(std::to_string(g)).append(".txt");
            WriteFile(f, RandomGameText(rng, 60, remarks[g % 3]));
            files += " " + f;
        }
        ASSERT_EQ(RunXqbook(dir_, "import " + std::to_string(b) + files).code, 0);
    }
    // The whole merge, timed, in a copy of the directory.
    const std::string whole = root_ + "/whole";
    fs::copy(dir_, whole, fs::copy_options::recursive);
    const auto t0 = std::chrono::steady_clock::now();
    XqbookRun r = RunXqbook(whole, "merge all --step 3000");
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_EQ(r.code, 0) << r.err;
    const auto want = TreeOf(ReadFile(whole + "/Z-Aduv.dat"));
    ASSERT_GT(want.size(), 30000u);
    // The same tree as merging book by book.
    const std::string each = root_ + "/each";
    fs::copy(dir_, each, fs::copy_options::recursive);
    for (const char *b : {"merge 0", "merge 1", "merge 2"}) ASSERT_EQ(RunXqbook(each, b).code, 0);
    EXPECT_EQ(ReadFile(each + "/Z-Aduv.dat"), ReadFile(whole + "/Z-Aduv.dat"));
    for (int part : {1, 2, 3}) {
        SCOPED_TRACE(part);
        const std::string cut = root_ + "/cut" + std::to_string(part);
        fs::copy(dir_, cut, fs::copy_options::recursive);
        const pid_t pid = StartMerge(cut);
        std::this_thread::sleep_for(took * part / 8); // well before the end, even loaded
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // What the killed merge left is sound: every link leads to a record.
        const std::string left = ReadFile(cut + "/Z-Aduv.dat");
        GbRepair repair;
        std::vector<GBITEM> items =
            CheckGbImage(reinterpret_cast<const uint8_t *>(left.data()), left.size(), &repair);
        EXPECT_EQ(repair.past_end + repair.bad_links + repair.parents, 0);
        EXPECT_FALSE(repair.too_short);
        // The tree it holds is a part of the whole one (the kill came before the end).
        const auto part_tree = TreeOf(left.substr(0, left.size() / 18 * 18));
        EXPECT_LT(part_tree.size(), want.size());
        for (const auto &[path, value] : part_tree) ASSERT_EQ(want.count(path), 1u) << path;
        // The records the kill left unreached are taken out by the next merge: the file ends
        // as the merge without the kill left it, the same tree and not a record more.
        r = RunXqbook(cut, "merge all");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(TreeOf(ReadFile(cut + "/Z-Aduv.dat")) == want);
        EXPECT_EQ(ReadFile(cut + "/Z-Aduv.dat").size(), ReadFile(whole + "/Z-Aduv.dat").size());
        EXPECT_EQ(RunXqbook(cut, "check Z-Aduv").out,
                  "Z-Aduv.dat is sound: " + std::to_string(want.size()) + " moves\n");
    }
}

// A damaged opening book: tree and check tell it (exit status 1) and change nothing; repair
// mends it, the damaged file kept; compact takes out what no line reaches.
TEST_F(ZaduvCommands, ADamagedBookIsToldByTreeAndCheckAndMendedByRepair) {
    // H2-E2 with two replies; H9-G7's son leads into H7-E7's line (its child names H7-E7).
    const std::string root = Rec(0, 0, 0, 0, 18, 0, 0, 0);
    const std::string damaged =
        root + Rec(70, 67, 0, 0, 36, 0, kGbNoScore, 0) +
        Rec(7, 24, 1, 18, 72, 54, kGbNoScore, 2) + Rec(25, 22, 1, 18, 72, 0, kGbNoScore, 2) +
        Rec(82, 65, 2, 54, 0, 0, kGbNoScore, 0);
    WriteFile(dir_ + "/Z-Aduv.dat", damaged);
    XqbookRun r = RunXqbook(dir_, "tree H2-E2");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "xqbook: Z-Aduv.dat is damaged (1 link into another line): xqbook repair "
                     "Z-Aduv mends it\n");
    r = RunXqbook(dir_, "check Z-Aduv");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "Z-Aduv.dat is damaged (1 link into another line): xqbook repair Z-Aduv mends it\n");
    EXPECT_EQ(Book(), damaged);
    EXPECT_FALSE(fs::exists(dir_ + "/Z-Aduv.d01"));
    r = RunXqbook(dir_, "repair Z-Aduv");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("kept as Z-Aduv.d01"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("goes on with the 4 moves its root reaches (of 4)"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(dir_ + "/Z-Aduv.d01"), damaged);
    // B0-C2 stays H7-E7's child; H9-G7 has none.
    EXPECT_EQ(RunXqbook(dir_, "tree H2-E2 H9-G7").out, "");
    EXPECT_EQ(RunXqbook(dir_, "tree H2-E2 H7-E7").out,
              "B0-C2\t-30000\t" + std::string(kNotValuedNote) + "\t1\ton\n");
    EXPECT_EQ(RunXqbook(dir_, "check Z-Aduv").out, "Z-Aduv.dat is sound: 4 moves\n");
    EXPECT_EQ(RunXqbook(dir_, "repair Z-Aduv").out, "Z-Aduv.dat is sound: nothing to mend\n");
    // A record no line reaches (a merge stopped before its link): told, and taken out.
    const std::string mended = Book();
    WriteFile(dir_ + "/Z-Aduv.dat", mended + Rec(64, 67, 2, 36, 0, 0, kGbNoScore, 0));
    EXPECT_EQ(RunXqbook(dir_, "check Z-Aduv").out,
              "Z-Aduv.dat is sound: 4 moves, and 1 records no line reaches (xqbook compact "
              "Z-Aduv takes them out)\n");
    r = RunXqbook(dir_, "compact Z-Aduv");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 record taken out\n");
    EXPECT_EQ(Book(), mended);
    // The next merge takes such records out first.
    WriteFile(dir_ + "/Z-Aduv.dat", mended + Rec(64, 67, 2, 36, 0, 0, kGbNoScore, 0));
    Game("a.txt", "1-0", "H2-E2\r\nH9-G7\r\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 a.txt").code, 0);
    r = RunXqbook(dir_, "merge 0 --result");
    EXPECT_EQ(r.out, "1 record no line reached (left by a merge stopped half way) taken out\n"
                     "1 game merged, 0 skipped, 0 records added\n");
    EXPECT_EQ(RunXqbook(dir_, "check Z-Aduv").out, "Z-Aduv.dat is sound: 4 moves\n");
}

} // namespace

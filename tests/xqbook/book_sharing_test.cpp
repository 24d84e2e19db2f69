// Two programs on one working directory's books: two xqbook imports into one book at once, an
// import waiting for the lock another program holds, and the client's book manager saving
// while xqbook imports (or holds the lock), or deleting after xqbook sorted: nothing either
// writes is lost, and what each prints is what the book holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "common/client_programs.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

// A PGN file of n games named "<prefix> <i>".
std::string PgnGames(const std::string &prefix, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += "[Event \"" + prefix + " " + std::to_string(i) + "\"]\n1. h2e2 h9g7 2. h0g2 *\n\n";
    return s;
}

// The names of the games of book b as xqbook lists them.
std::vector<std::string> Names(const std::string &dir, int b) {
    XqbookRun r = RunXqbook(dir, "list " + std::to_string(b));
    std::vector<std::string> names;
    for (size_t at = 0; at < r.out.size();) {
        size_t end = r.out.find('\n', at);
        std::string line = r.out.substr(at, end - at);
        size_t tab = line.find('\t');
        names.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        at = end + 1;
    }
    return names;
}

// The SUBJECT line of a game file.
std::string Subject(const std::string &path) {
    const std::string text = ReadFile(path);
    const size_t at = text.find("SUBJECT ");
    if (at == std::string::npos) return "";
    return text.substr(at + 8, text.find('\r', at) - at - 8);
}

// Waits (at most 60 s) until the file exists.
bool AppearsSoon(const std::string &path) {
    for (int i = 0; i < 6000 && !fs::exists(path); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

class BookSharing : public XqbookDirTest {};

TEST_F(BookSharing, TwoImportsIntoOneBookAtOnceKeepEveryGame) {
    WriteFile("a.pgn", PgnGames("a", 120));
    WriteFile("b.pgn", PgnGames("b", 120));
    const std::string xqbook = std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir_ + "' import 0 ";
    const std::string cmd = xqbook + "a.pgn >a.out 2>a.err & " + xqbook + "b.pgn >b.out 2>b.err; wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Each says where its games went, and the two ranges follow each other.
    const std::set<std::string> said = {ReadFile("a.out"), ReadFile("b.out")};
    const std::set<std::string> either[] = {
        {root_ + "/a.pgn: 120 games stored from 000\n", root_ + "/b.pgn: 120 games stored from 120\n"},
        {root_ + "/b.pgn: 120 games stored from 000\n", root_ + "/a.pgn: 120 games stored from 120\n"}};
    EXPECT_TRUE(said == either[0] || said == either[1]) << ReadFile("a.out") << ReadFile("b.out");
    const std::vector<std::string> names = Names(dir_, 0);
    ASSERT_EQ(names.size(), 240u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 240u);
    for (size_t k = 0; k < names.size(); k++) {
        char path[40];
        std::snprintf(path, sizeof path, "/book.000/game.%03u", (unsigned)k);
        ASSERT_EQ(Subject(dir_ + path), names[k]) << k;
    }
}

TEST_F(BookSharing, AnImportWaitsForTheLockAndSaysSo) {
    WriteFile("a.pgn", PgnGames("a", 3));
    const int holder = HoldLock(dir_ + "/book.lck");
    const std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir_ +
                            "' import 0 a.pgn >a.out 2>a.err & echo $! >pid";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 3000 && ReadFile("a.err").empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile("a.err"), "xqbook: waiting for the books: another program is writing them\n");
    EXPECT_FALSE(fs::exists(dir_ + "/book.000/name")) << "nothing is written while it waits";
    ReleaseLock(holder);
    for (int i = 0; i < 3000 && ReadFile("a.out").empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ReadFile("a.out"), root_ + "/a.pgn: 3 games stored from 000\n");
    EXPECT_EQ(Names(dir_, 0).size(), 3u);
}

// The client's working directory: fonts, and book 0 with two games.
void PrepareClient(const std::string &dir) {
    fs::create_symlink(XQ_SHARE_DIR "/font.24", dir + "/font.24");
    fs::create_symlink(XQ_SHARE_DIR "/fonts", dir + "/fonts");
    WriteFile(dir + "/path.et", "fonts\n");
}

// The script that plays H2-E2 on a new board, opens the book manager (the shot marks the
// moment), waits about five seconds and saves into the row given (a double click).
std::string SaveLater(const std::string &shot, int row) {
    const std::string y = std::to_string(70 + 20 * row + 10);
    return "waitfor Drive\nwait 5\nclick 317 470\nwait 5\n"
           "move 567 303\ndown 1\nwait 2\nmove 468 303\nwait 2\nup\nwait 5\n"
           "click 490 9\nwait 5\nshot " +
           shot + "\nwait 90\nclick 100 " + y + "\nclick 100 " + y + "\nwait 10\nend\n";
}

TEST_F(BookSharing, TheManagersSaveAfterAnImportGoesAfterTheImportedGames) {
    PrepareClient(dir_);
    WriteFile("two.pgn", PgnGames("old", 2));
    WriteFile("three.pgn", PgnGames("imported", 3));
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/two.pgn").code, 0);
    const std::string shot = root_ + "/open.png";
    ClientRun run;
    fs::current_path(dir_);
    // Row 2 is the empty slot the manager shows: the book had two games when it opened.
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", WriteScript(dir_, SaveLater(shot, 2))}});
    ASSERT_TRUE(AppearsSoon(shot)) << run.out();
    XqbookRun imported = RunXqbook(dir_, "import 0 " + root_ + "/three.pgn");
    EXPECT_EQ(imported.out, root_ + "/three.pgn: 3 games stored from 002\n") << imported.err;
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    const std::vector<std::string> names = Names(dir_, 0);
    ASSERT_EQ(names.size(), 6u) << run.out();
    for (int k = 2; k < 5; k++) {
        EXPECT_EQ(names[(size_t)k], "imported " + std::to_string(k - 2));
        EXPECT_EQ(Subject(dir_ + "/book.000/game.00" + std::to_string(k)), names[(size_t)k]);
    }
    EXPECT_NE(ReadFile(dir_ + "/book.000/game.005").find("START\r\nH2-E2\r\n"), std::string::npos);
    EXPECT_EQ(Subject(dir_ + "/book.000/game.005"), names[5]);
}

TEST_F(BookSharing, TheManagerChangesNothingWhileAnotherProgramWritesTheBooks) {
    PrepareClient(dir_);
    WriteFile("two.pgn", PgnGames("old", 2));
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/two.pgn").code, 0);
    const std::string index = ReadFile(dir_ + "/book.000/name");
    const int holder = HoldLock(dir_ + "/book.lck");
    fs::current_path(dir_);
    ClientRun run;
    run.Start("xqclient", {"-tester"},
              {{"XQ_EVENTS", WriteScript(dir_, SaveLater(root_ + "/open.png", 2))}});
    const int status = run.Wait(60);
    ReleaseLock(holder);
    ASSERT_EQ(status, 0) << run.err();
    EXPECT_NE(run.out().find("The game was not saved: The books are being written by another "),
              std::string::npos)
        << run.out();
    EXPECT_EQ(ReadFile(dir_ + "/book.000/name"), index);
    EXPECT_FALSE(fs::exists(dir_ + "/book.000/game.002"));
}

// The manager open while xqbook sorts the book: its Delete of the game it shows as chosen is
// refused (the book changed otherwise than by games added), the list is read again, and no
// game is deleted.
TEST_F(BookSharing, TheManagerRefusesADeletionWhenAnotherProgramSortedTheBook) {
    PrepareClient(dir_);
    WriteFile("three.pgn", PgnGames("c", 1) + PgnGames("b", 1) + PgnGames("a", 1));
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/three.pgn").code, 0);
    const std::string shot = root_ + "/open.png";
    // Load Game (the manager without a board game), row 0 chosen, and after a while Delete
    // with its question answered.
    const std::string script = "waitfor Drive\nwait 5\nclick 200 470\nwait 5\nclick 100 80\n"
                               "wait 5\nshot " +
                               shot + "\nwait 90\nclick 566 295\nwait 5\nkey 0x1579\nwait 10\n"
                               "click 17 18\nwait 5\nend\n";
    fs::current_path(dir_);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", WriteScript(dir_, script)}});
    ASSERT_TRUE(AppearsSoon(shot)) << run.out();
    ASSERT_EQ(RunXqbook(dir_, "sort 0 name").code, 0);
    const std::string index = ReadFile(dir_ + "/book.000/name");
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    EXPECT_EQ(ReadFile(dir_ + "/book.000/name"), index) << "nothing deleted";
    const std::vector<std::string> names = Names(dir_, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a 0", "b 0", "c 0"}));
}

} // namespace

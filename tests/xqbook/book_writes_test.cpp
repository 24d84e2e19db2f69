// What xqbook import and the client's book manager do when a book or the disk can not take
// everything: a full book goes on in the next books, games that are cut or incomplete are
// said, a full disk (a small tmpfs) leaves no half file and an index for every game kept; an
// index with a record cut short is read and mended (check, repair).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/client_programs.h"
#include "common/small_disk.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

// A PGN game named name; remark: a comment of that many bytes after its first move.
std::string PgnGame(const std::string &name, size_t remark = 0) {
    std::string s = "[Event \"";
    s += name;
    s += "\"]\n1. h2e2 ";
    if (remark) {
        s += '{';
        s.append(remark, 'r');
        s += "} ";
    }
    s += "h9g7 *\n\n";
    return s;
}

// The number of games book b lists.
size_t GamesOf(const std::string &dir, int b) {
    const std::string out = RunXqbook(dir, "list " + std::to_string(b)).out;
    return (size_t)std::count(out.begin(), out.end(), '\n');
}

// Every game of book 0's index has its file, no game file is outside it, no file is empty,
// and nothing of a write is left over.
void ExpectSoundBook(const std::string &dir) {
    const size_t games = GamesOf(dir, 0);
    for (auto &e : fs::directory_iterator(dir + "/book.000")) {
        const std::string file = e.path().filename().string();
        EXPECT_GT(fs::file_size(e.path()), 0u) << file;
        if (file == "name") continue;
        ASSERT_EQ(file.rfind("game.", 0), 0u) << file;
        EXPECT_LT((size_t)std::stoi(file.substr(5)), games) << file;
    }
    for (size_t k = 0; k < games; k++) {
        char path[40];
        std::snprintf(path, sizeof path, "/book.000/game.%03u", (unsigned)k);
        EXPECT_TRUE(fs::exists(dir + path)) << path;
    }
}

class BookWrites : public XqbookDirTest {
  protected:
    void TearDown() override {
        disk_.reset(); // unmounted before the directory goes
        XqbookDirTest::TearDown();
    }
    // dir_ becomes a tmpfs of the given size; false (the test is to be skipped) when mounting
    // is not permitted here.
    bool SmallDisk(long bytes) {
        disk_.emplace();
        return disk_->Mount(dir_, bytes);
    }
    // Fills the disk of dir_, then frees the given number of its 4 KB pages again.
    void FillLeaving(int pages) {
        disk_->Fill();
        const std::string filler = dir_ + "/filler";
        fs::resize_file(filler, fs::file_size(filler) - 4096u * (unsigned)pages);
    }
    std::optional<::SmallDisk> disk_;
};

TEST_F(BookWrites, AFullBookGoesOnInTheNextBooks) {
    std::string first, many, last;
    for (int i = 0; i < 30; i++) first += PgnGame("old " + std::to_string(i));
    for (int i = 0; i < 520; i++) many += PgnGame("new " + std::to_string(i));
    for (int i = 0; i < 30; i++) last += PgnGame("last " + std::to_string(i));
    WriteFile("first.pgn", first);
    WriteFile("many.pgn", many);
    WriteFile("last.pgn", last);
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/first.pgn").code, 0);
    XqbookRun r = RunXqbook(dir_, "import 0 " + root_ + "/many.pgn " + root_ + "/last.pgn");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, root_ +
                         "/many.pgn: 470 games stored from 030; 50 games stored in book 001 from "
                         "000\n" +
                         root_ + "/last.pgn: 30 games stored in book 001 from 050\n");
    EXPECT_EQ(GamesOf(dir_, 0), 500u);
    EXPECT_EQ(GamesOf(dir_, 1), 80u);
    EXPECT_NE(RunXqbook(dir_, "list 1").out.find("000\tnew 470\t"), std::string::npos);
}

// What import says of games it can not store as the file has them.
TEST_F(BookWrites, WhatImportChangesOrRefusesIsSaidWithTheFileAndLine) {
    std::string long_game = "GAME\r\nSUBJECT long\r\nSTART\r\n";
    for (int i = 0; i < 200; i++) long_game += "H0-G2\r\nH9-G7\r\nG2-H0\r\nG7-H9\r\n";
    const struct {
        const char *what, *file;
        std::string text;
        std::vector<std::string> said; // lines after the file's name and ": "
        size_t stored;
        int code;
        std::string exported; // in the last game stored, exported
    } cases[] = {
        {"a PGN cut off", "cut.pgn",
         PgnGame("whole") + "[Event \"cut\"]\n[Result \"1-0\"]\n1. h2e2 h9g7 2. h0g2",
         {"2 games stored from 000",
          "PGN game 2, line 4: its moves stop without a result (the file is cut off?): game 001 "
          "is stored with \"Incomplete\" in its result."},
         2, 0, "RESULT  Incomplete: 1-0\r\n"},
        {"a game longer than a record", "long.txt", long_game,
         {"1 game stored from 000",
          "game 000 keeps its first 698 moves, as many as a game holds: the 102 after them are "
          "left out."},
         1, 0, "\r\nG7-H9\r\nH0-G2\r\nH9-G7\r\n"},
        {"a second game", "two.txt",
         "GAME\r\nSUBJECT one\r\nSTART\r\nH2-E2\r\nGAME\r\nSUBJECT two\r\nSTART\r\nH2-E2\r\n",
         {"1 game stored from 000",
          "line 5: a second game: a game text file holds one game, so it is not stored."},
         1, 1, "SUBJECT one\r\n"},
        {"a move from an empty square", "empty.txt",
         "GAME\r\nSUBJECT bad\r\nSTART\r\nH2-E2\r\nE5-E4\r\nH9-G7\r\n",
         {"line 5: \"E5-E4\" is no move of the game there: the game is not stored."}, 0, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        WriteFile(c.file, c.text);
        XqbookRun r = RunXqbook(dir_, std::string("import 0 ") + root_ + "/" + c.file);
        std::string want;
        for (const std::string &line : c.said) want += root_ + "/" + c.file + ": " + line + "\n";
        EXPECT_EQ(r.out, want);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(fs::exists(dir_ + "/book.000") ? GamesOf(dir_, 0) : 0u, c.stored);
        if (c.stored == 0) continue;
        const std::string text = RunXqbook(dir_, "export 0 " + std::to_string(c.stored - 1)).out;
        EXPECT_NE(text.find(c.exported), std::string::npos) << text;
    }
}

// A full disk in the middle of an import: the game that does not fit leaves no file; when the
// index still fits it holds every game stored, else the games stored go again. What is said
// is what the book holds.
TEST_F(BookWrites, AnImportOntoAFullDiskKeepsOnlyWhatItsIndexHolds) {
    std::string pgn = PgnGame("small 1") + PgnGame("small 2") + PgnGame("big", 12000);
    WriteFile("games.pgn", pgn);
    WriteFile("three.pgn", PgnGame("a") + PgnGame("b") + PgnGame("c"));
    if (!SmallDisk(256L << 10)) GTEST_SKIP() << "mount -t tmpfs is not permitted here";
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/three.pgn").code, 0);
    const std::string index = ReadFile(dir_ + "/book.000/name");
    const std::string file = root_ + "/games.pgn";
    const struct {
        int free_pages;
        std::string said;
        size_t games;
    } cases[] = {
        // Room for the two small games and the index: they stay.
        {3,
         file + ": 2 games stored from 003\n" + file + ": Can not write book.000/game.005.\n" +
             root_ + "/three.pgn: not imported: the import stopped at a write that failed\n",
         5},
        // Room for the two small games only: the index does not fit, and they go again.
        {2,
         file + ": 2 games removed again: the index of book.000 could not be written\n" + file +
             ": Can not write book.000/game.005.\n" + root_ +
             "/three.pgn: not imported: the import stopped at a write that failed\n",
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.free_pages) + " pages free");
        WriteFile(dir_ + "/book.000/name", index);
        for (int k = 3; k < 6; k++) fs::remove(dir_ + "/book.000/game.00" + std::to_string(k));
        fs::remove(dir_ + "/filler");
        FillLeaving(c.free_pages);
        XqbookRun r = RunXqbook(dir_, "import 0 " + file + " " + root_ + "/three.pgn");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, c.said);
        fs::remove(dir_ + "/filler");
        EXPECT_EQ(GamesOf(dir_, 0), c.games);
        ExpectSoundBook(dir_);
    }
}

// The book manager's Save onto a full disk: told in the output window as well, and no file
// left of it.
TEST_F(BookWrites, TheManagersSaveOntoAFullDiskIsToldAndLeavesNoFile) {
    WriteFile("two.pgn", PgnGame("a") + PgnGame("b"));
    if (!SmallDisk(1L << 20)) GTEST_SKIP() << "mount -t tmpfs is not permitted here";
    fs::create_symlink(XQ_SHARE_DIR "/font.24", dir_ + "/font.24");
    fs::create_symlink(XQ_SHARE_DIR "/fonts", dir_ + "/fonts");
    WriteFile(dir_ + "/path.et", "fonts\n");
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/two.pgn").code, 0);
    const std::string index = ReadFile(dir_ + "/book.000/name");
    const std::string open = root_ + "/open.png", saved = root_ + "/saved.png";
    // H2-E2 on a new board, the manager, and after a while a double click on the empty slot.
    const std::string script = "waitfor Drive\nwait 5\nclick 317 470\nwait 5\n"
                               "move 567 303\ndown 1\nwait 2\nmove 468 303\nwait 2\nup\nwait 5\n"
                               "click 490 9\nwait 5\nshot " +
                               open + "\nwait 60\nclick 100 120\nclick 100 120\nwait 10\nshot " +
                               saved + "\nwait 40\nend\n";
    fs::current_path(dir_);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", WriteScript(root_, script)}});
    for (int i = 0; i < 3000 && !fs::exists(open); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FillLeaving(0);
    for (int i = 0; i < 3000 && !fs::exists(saved); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fs::remove(dir_ + "/filler"); // room again for what the client writes as it ends
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    EXPECT_NE(run.out().find("The game was not saved: Can not write book.000/game.002."),
              std::string::npos)
        << run.out();
    EXPECT_EQ(ReadFile(dir_ + "/book.000/name"), index);
    EXPECT_FALSE(fs::exists(dir_ + "/book.000/game.002"));
    ExpectSoundBook(dir_);
    fs::current_path(root_);
}

// An index of 51 + 62 x 3 + 10 bytes: its three games are listed (the cut said), check says
// what is damaged, repair makes the index sound and keeps the old one.
TEST_F(BookWrites, ARecordCutShortIsReadCheckedAndRepaired) {
    WriteFile("g.pgn", PgnGame("a") + PgnGame("b") + PgnGame("c"));
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/g.pgn").code, 0);
    const std::string whole = ReadFile(dir_ + "/book.000/name");
    WriteFile(dir_ + "/book.000/name", whole + std::string(10, '\x7F'));
    const std::string note = "xqbook: book.000/name ends in 10 bytes of a record cut short: its "
                             "3 whole records are read (xqbook repair mends it).\n";
    XqbookRun list = RunXqbook(dir_, "list 0");
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.err, note);
    EXPECT_EQ(list.out.substr(0, 6), "000\ta\t");
    EXPECT_EQ(GamesOf(dir_, 0), 3u);
    EXPECT_EQ(RunXqbook(dir_, "export 0 2").code, 0);
    // check: the cut, a game file without its record, a record without its file.
    fs::copy_file(dir_ + "/book.000/game.002", dir_ + "/book.000/game.004");
    fs::rename(dir_ + "/book.000/game.001", dir_ + "/book.000/lost");
    XqbookRun check = RunXqbook(dir_, "check");
    EXPECT_EQ(check.code, 1);
    EXPECT_EQ(check.out, note.substr(8) +
                             "book.000/game.001 is missing: game 1 of the index has no file.\n"
                             "book.000/game.004 is no game of the index.\n");
    EXPECT_EQ(check.err, "xqbook: 3 problems found (xqbook repair BOOK mends a book)\n");
    XqbookRun repair = RunXqbook(dir_, "repair 0");
    EXPECT_EQ(repair.code, 0) << repair.err;
    EXPECT_EQ(repair.out, "game 1 (b) has no file: its record is taken out.\n"
                          "book.000/game.004 (c) is taken into the index.\n"
                          "book.000: 3 games; the old index is kept as book.000/name.d01\n");
    EXPECT_EQ(ReadFile(dir_ + "/book.000/name.d01"), whole + std::string(10, '\x7F'));
    XqbookRun again = RunXqbook(dir_, "check 0");
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, "book.000: 3 games, sound\n");
    const std::string listed = RunXqbook(dir_, "list 0").out;
    EXPECT_EQ(listed.substr(0, 6), "000\ta\t");
    EXPECT_NE(listed.find("001\tc\t"), std::string::npos);
    EXPECT_NE(listed.find("002\tc\t"), std::string::npos);
}

} // namespace

// The book manager replayed in the client as a user works it (headless, event scripts): a
// game saved from the board into a new book, saved again, renamed, sorted, deleted and loaded;
// scrolling a long book; choosing books; deleting moves; translating files. The shots are kept
// in the build tree for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/child_process.h"
#include "common/client_programs.h"
#include "common/event_script.h"
#include "connection/server_move.h"
#include "gamelibrary/book_manager.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

const std::string kShots = std::string(XQ_BUILD_DIR) + "/shots/book_manager";

// A pointer drag from one square to another of the board on the right half.
std::string Drag(const char *from, const char *to) {
    auto at = [](const char *sq) {
        int col = sq[0] - 'A', row = 9 - (sq[1] - '0');
        return std::to_string(320 + 33 * col + 16) + " " + std::to_string(78 + 30 * row + 15);
    };
    return "move " + at(from) + "\ndown 1\nwait 2\nmove " + at(to) + "\nwait 2\nup\nwait 5\n";
}

TEST(BookManager, SaveBrowseRenameSortDeleteAndLoad) {
    std::string dir = EnterTempDir();
    fs::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    fs::create_symlink(XQ_SHARE_DIR "/fonts", "fonts");
    WriteFile("path.et", "fonts\n");
    fs::create_directories(kShots);
    const std::string s = kShots + "/";
    std::string script =
        "waitfor Drive\nwait 5\nclick 317 470\nwait 5\n" + Drag("H2", "E2") +
        // File: the new book is opened; a double click on the empty slot saves
        "click 490 9\nwait 5\nshot " + s +
        "1-save.png\n"
        "click 100 80\nclick 100 80\nwait 10\n" +
        Drag("H9", "G7") +
        // Saved again, into the slot after it.
        "click 490 9\nwait 5\nclick 100 100\nclick 100 100\nwait 10\n"
        // Load Game: the manager without a game; both renamed by typing.
        "click 200 470\nwait 5\nclick 100 100\nwait 8\nesc\ntype zebra game\n"
        "enter\nwait 5\nclick 100 80\nwait 8\nesc\ntype apple game\nenter\nwait 5\n"
        "shot " +
        s +
        "2-renamed.png\n"
        // A name another game has is refused.
        "click 100 100\nwait 8\nesc\ntype apple game\nenter\nwait 5\n"
        "shot " +
        s +
        "3-same-name.png\n"
        "click 566 225\nwait 5\nshot " +
        s +
        "4-sorted.png\n"
        // Delete the zebra game, after the question.
        "click 100 100\nwait 8\nclick 566 295\nwait 5\nkey 0x1579\nwait 5\n"
        "shot " +
        s +
        "5-deleted.png\n"
        // Load the apple game onto a board.
        "click 100 80\nwait 8\nclick 566 190\nwait 10\nshot " +
        s +
        "6-loaded.png\n"
        "end\n";
    std::string path = WriteScript(dir, script);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    EXPECT_NE(run.out().find("End of script."), std::string::npos) << run.out();
    // One game left: the apple game, the first one saved (H2-E2 only).
    std::string index = IndexBytes(0);
    ASSERT_EQ(index.size(), 51u + 62u);
    EXPECT_EQ(index.substr(51, 11), std::string("apple game\0", 11));
    std::string text = ReadFile("book.000/game.000");
    EXPECT_NE(text.find("START\r\nH2-E2\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("H9-G7"), std::string::npos);
    EXPECT_FALSE(fs::exists("book.000/game.001"));
    // The refused rename left its message; the loaded game is listed.
    EXPECT_NE(run.out().find("0: apple game"), std::string::npos) << run.out();
    for (const char *shot :
         {"1-save", "2-renamed", "3-same-name", "4-sorted", "5-deleted", "6-loaded"})
        EXPECT_TRUE(fs::exists(s + shot + ".png")) << shot;
    LeaveTempDir();
}

// Translate: the files of a pattern appended to the book; a file that is no game text stops
// the translation there with its message.
TEST(BookManager, TranslateStopsAtTheFirstFileThatIsNoGame) {
    EnterTempDir();
    fs::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    fs::create_symlink(XQ_SHARE_DIR "/fonts", "fonts");
    WriteFile("path.et", "fonts\n");
    fs::create_directory("in");
    WriteFile("in/a.txt", TextOf({"GAME", "SUBJECT first", "START", "H2-E2"}));
    WriteFile("in/b.txt", "this is no game\r\n");
    WriteFile("in/c.txt", TextOf({"GAME", "SUBJECT third", "START", "H2-E2"}));
    fs::create_directories(kShots);
    const std::string shot = kShots + "/7-translated.png";
    std::string path = WriteScript(fs::current_path().string(),
                                   "waitfor Drive\nwait 5\nclick 200 470\nwait 5\n"
                                   "click 566 365\nwait 5\ntype in/*.txt\nenter\nwait 5\n"
                                   "key 0x1579\nwait 10\nshot " +
                                       shot + "\nclick 17 18\nwait 5\nend\n");
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    std::string index = IndexBytes(0);
    ASSERT_EQ(index.size(), 51u + 62u) << "one game: the one before the bad file";
    EXPECT_EQ(index.substr(51, 6), std::string("first\0", 6));
    EXPECT_NE(run.out().find("in/a.txt"), std::string::npos) << run.out();
    EXPECT_TRUE(fs::exists(shot));
    LeaveTempDir();
}

// Files and links a client's working directory needs for a headless run.
void PrepareClientDir() {
    fs::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    fs::create_symlink(XQ_SHARE_DIR "/fonts", "fonts");
    WriteFile("path.et", "fonts\n");
    fs::create_directories(kShots);
}

// The name of game k in the index bytes of a book.
std::string GameName(const std::string &index, int k) {
    std::string s = index.substr(51 + 62 * (size_t)k, 51);
    return s.substr(0, s.find('\0'));
}

// Scrolling a book of 40 games (41 rows with the empty slot, 15 shown): the arrows with each
// mouse button, a click on the track and a drag of the bar. After each step the first row
// shown is clicked and renamed, so the index tells which game stood there.
TEST(BookManager, ArrowsTrackAndBarScrollTheList) {
    EnterTempDir();
    PrepareClientDir();
    MakeBook(0, IndexOf("forty", 40));
    const std::string s = kShots + "/scroll-";
    // Renames the game in the first row shown to text.
    auto mark = [](const std::string &text) {
        return "click 100 80\nwait 8\nesc\ntype " + text + "\nenter\nwait 3\n";
    };
    std::string drag = "move 485 99\ndown 1\nwait 2\n";
    for (int y = 109; y <= 209; y += 10) drag += "move 485 " + std::to_string(y) + "\nwait 1\n";
    std::string script =
        "waitfor Drive\nwait 5\nclick 200 470\nwait 5\n"
        // down arrow: left one row, right 14 rows, middle to the end
        "click 485 360\nwait 3\n" +
        mark("a1") + "click 485 360 2\nwait 3\n" + mark("a15") + "click 485 360 4\nwait 3\n" +
        mark("a39") + "shot " + s +
        "1-end.png\n"
        // up arrow: right 14 rows, left one, middle to the top
        "click 485 80 2\nwait 3\n" +
        mark("a25") + "click 485 80\nwait 3\n" + mark("a24") + "click 485 80 4\nwait 3\n" +
        mark("a0") +
        // the track below the bar: (200 - 90) x 41 / 259 = 17
        "click 485 200\nwait 3\n" + mark("a17") + "shot " + s + "2-track.png\n" +
        // the bar back to the top, then dragged 110 pixels down: 110 x 41 / 241 = 18
        "click 485 80 4\nwait 3\n" + drag + "shot " + s + "3-dragging.png\n" + "up\nwait 3\n" +
        mark("a18") + "shot " + s + "4-dragged.png\n" + "click 17 18\nwait 5\nend\n";
    std::string path = WriteScript(fs::current_path().string(), script);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    std::string index = IndexBytes(0);
    ASSERT_EQ(index.size(), 51u + 62u * 40u);
    const struct {
        int first_row;
        const char *name;
    } steps[] = {{1, "a1"},   {15, "a15"}, {39, "a39"}, {25, "a25"},
                 {24, "a24"}, {0, "a0"},   {17, "a17"}, {18, "a18"}};
    for (const auto &step : steps) EXPECT_EQ(GameName(index, step.first_row), step.name);
    int renamed = 0;
    for (int k = 0; k < 40; k++) renamed += GameName(index, k)[0] == 'a';
    EXPECT_EQ(renamed, 8) << "only the first rows shown were renamed";
    LeaveTempDir();
}

// Choose Book: the book list reached from a book's games, with a gap in the numbers (book 1)
// and a damaged index (book 3, 20 bytes): the damaged book is reported and stays closed, the
// others open, and the gap becomes a new book when it is opened.
TEST(BookManager, ChooseBookSwitchesBooksSkipsADamagedOneAndFillsAGap) {
    EnterTempDir();
    PrepareClientDir();
    MakeBook(0, TitleBytes("first book") + RecordBytes("one") + RecordBytes("two"));
    MakeBook(2, TitleBytes("third book") + RecordBytes("from the third"));
    WriteFile("book.002/game.000",
              TextOf({"GAME", "SUBJECT from the third", "START", "H2-E2", "H9-G7"}));
    const std::string broken = std::string("broken\0", 7) + std::string(13, 'x');
    MakeBook(3, broken);
    const std::string s = kShots + "/choose-";
    std::string script = "waitfor Drive\nwait 5\nclick 200 470\nwait 5\n"
                         "click 566 85\nwait 5\nshot " +
                         s +
                         "1-books.png\n"
                         // the damaged book: its message, the book list stays
                         "click 100 140\nclick 100 140\nwait 10\nshot " +
                         s +
                         "2-damaged.png\n"
                         // the third book: its games; its game loaded onto a board
                         "click 100 120\nclick 100 120\nwait 10\nshot " +
                         s +
                         "3-third.png\n"
                         "click 100 80\nclick 100 80\nwait 10\nshot " +
                         s +
                         "4-loaded.png\n"
                         // the gap: a new book
                         "click 200 470\nwait 5\nclick 566 85\nwait 5\n"
                         "click 100 100\nclick 100 100\nwait 10\nshot " +
                         s + "5-new.png\nclick 17 18\nwait 5\nend\n";
    std::string path = WriteScript(fs::current_path().string(), script);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    EXPECT_NE(run.out().find("0: from the third"), std::string::npos) << run.out();
    EXPECT_NE(run.out().find("damaged"), std::string::npos) << run.out();
    EXPECT_EQ(ReadFile("book.003/name"), broken) << "a damaged book is never written";
    EXPECT_EQ(IndexBytes(1), std::string(51, '\0')) << "the gap became a book";
    EXPECT_EQ(IndexBytes(0).size(), 51u + 62u * 2u);
    EXPECT_EQ(IndexBytes(2).size(), 51u + 62u);
    LeaveTempDir();
}

// Delete Moves on the board's own game: after the question the current move (the last one,
// H9-G7) and the rest of its line go, the manager closes; saved afterwards, the book holds
// the one move left.
TEST(BookManager, DeleteMovesTakesTheCurrentMoveOfALocalGame) {
    EnterTempDir();
    PrepareClientDir();
    const std::string s = kShots + "/delete-moves-";
    std::string script = "waitfor Drive\nwait 5\nclick 317 470\nwait 5\n" + Drag("H2", "E2") +
                         Drag("H9", "G7") + "click 490 9\nwait 5\nclick 566 330\nwait 5\nshot " +
                         s + "1-question.png\nkey 0x1579\nwait 10\nshot " + s +
                         "2-deleted.png\n"
                         // saved into the empty slot of the new book
                         "click 490 9\nwait 5\nclick 100 80\nclick 100 80\nwait 10\nend\n";
    std::string path = WriteScript(fs::current_path().string(), script);
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    std::string text = ReadFile("book.000/game.000");
    EXPECT_NE(text.find("START\r\nH2-E2\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("H9-G7"), std::string::npos) << text;
    LeaveTempDir();
}

// Delete Moves without a board game, or with a game of the server (observed or played), is
// refused with its message; the game keeps its moves and the manager stays open.
TEST(BookManager, DeleteMovesIsRefusedWithoutABoardGameOrOnAServerGame) {
    const struct {
        const char *what;
        int type; // -1: no board game
    } cases[] = {{"none", -1}, {"observed", 0}, {"played", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetGames();
        GAME *gp = nullptr;
        if (c.type >= 0) {
            gp = CreateEditGame(1);
            ASSERT_NE(gp, nullptr);
            XQNTMove(gp, "H2-E2");
            XQNTMove(gp, "H9-G7");
            gp->type = (int8_t)c.type;
            gp->game = 7;
        }
        const int entries = gp ? gp->total_entry : 0;
        last_error[0] = 0;
        fs::create_directories(kShots);
        const std::string shot = kShots + "/delete-moves-refused-" + c.what + ".png";
        // The refusal, then the question must not come: a 'y' would answer it.
        ASSERT_EQ(LoadEvents("wait 2\nclick 566 330\nwait 3\nshot " + shot +
                             "\nkey 0x1579\nwait 3\nclick 17 18\nwait 3\n"),
                  "");
        FileManager(gp, 0);
        EXPECT_STREQ(last_error, "Error: No game board is specified or it is a playing game.");
        if (gp) {
            EXPECT_EQ(gp->total_entry, entries);
        }
        EXPECT_TRUE(fs::exists(shot));
        LeaveTempDir();
    }
}

} // namespace

namespace {

TEST(BookManagerRows, ANameIsFollowedByWhatItDoesNotSay) {
    const std::string big5 = plat::Utf8ToBig5("紅勝");
    const struct {
        const char *name, *red, *black;
        std::string result, note;
    } cases[] = {
        {"alice-bob", "alice", "bob", "1-0", "1-0"},
        {"alice-bob 1-0", "alice", "bob", "1-0", ""},
        {"Spring Cup", "alice", "bob", "0-1", "alice-bob 0-1"},
        {"Spring Cup", "alice", "bob", big5, "alice-bob 1-0"},
        {"Spring Cup", "alice", "bob", "Unknown", "alice-bob"},
        {"Spring Cup", "alice", "", "adjourned", "alice- adjourned"},
        {"Spring Cup", "", "", "Unknown", ""},
        {"Draws", "", "", "1/2-1/2", "1/2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowNote(c.name, c.red, c.black, c.result), c.note);
    }
}

// Translate takes XQF and PGN files as they come; the list then shows players and result.
TEST(BookManager, TranslateTakesXqfAndPgnAndTheListShowsPlayers) {
    EnterTempDir();
    PrepareClientDir();
    fs::create_directory("in");
    // The smallest XQF file: version 10, the initial position, one move h2e2, result 1.
    std::string xqf(0x400, '\0');
    xqf[0] = 'X';
    xqf[1] = 'Q';
    xqf[2] = 10;
    const int points[32] = {0,  10, 20, 30, 40, 50, 60, 70, 80, 12, 72, 3,  23, 43, 63, 83,
                            9,  19, 29, 39, 49, 59, 69, 79, 89, 17, 77, 6,  26, 46, 66, 86};
    for (int i = 0; i < 32; i++) xqf[16 + i] = (char)points[i];
    xqf[0x33] = 1;
    const std::string title = "xqf game";
    xqf[0x50] = (char)title.size();
    xqf.replace(0x51, title.size(), title);
    xqf[0x130] = 5;
    xqf.replace(0x131, 5, "carol");
    xqf[0x140] = 4;
    xqf.replace(0x141, 4, "dave");
    xqf += std::string("\0\0\xF0\0\0\0\0\0", 8);                 // the start, a move follows
    xqf += std::string("\x18\x20\0\0\0\0\0\0", 8);                // then h2e2: 72 -> 42
    xqf[0x400 + 8] = (char)(72 + 0x18);
    xqf[0x400 + 9] = (char)(42 + 0x20);
    WriteFile("in/a.dat", xqf);
    WriteFile("in/b.dat", "[Event \"Spring Cup\"]\n[Red \"alice\"]\n[Black \"bob\"]\n"
                          "[Result \"0-1\"]\n1. h2e2 h9g7 *\n");
    const std::string shot = kShots + "/8-translated-xqf.png";
    std::string path = WriteScript(fs::current_path().string(),
                                   "waitfor Drive\nwait 5\nclick 200 470\nwait 5\n"
                                   "click 566 365\nwait 5\ntype in/*.dat\nenter\nwait 5\n"
                                   "key 0x1579\nwait 10\nshot " +
                                       shot + "\nclick 17 18\nwait 5\nend\n");
    ClientRun run;
    run.Start("xqclient", {"-tester"}, {{"XQ_EVENTS", path}});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    const std::string index = IndexBytes(0);
    ASSERT_EQ(index.size(), 51u + 62u * 2) << run.out();
    EXPECT_NE(ReadFile("book.000/game.000").find("RED     carol; 0\r\n"), std::string::npos);
    EXPECT_NE(ReadFile("book.000/game.001").find("SUBJECT Spring Cup\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(shot));
    LeaveTempDir();
}

} // namespace

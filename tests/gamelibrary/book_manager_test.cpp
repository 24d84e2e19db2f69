// The book manager replayed in the client as a user works it (headless, an event script):
// a game saved from the board into a new book, saved again into the next slot, both renamed
// by typing, sorted, one deleted, the other loaded onto a board. The shots are kept in the
// build tree for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/child_process.h"
#include "common/client_programs.h"
#include "gamelibrary/support_library.h"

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

} // namespace

// Importing files into a book: game text and PGN files into the empty slots, a bad file among
// good ones, the index written once at the end, and a run killed before that end.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "gamelibrary/game_import.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/open_games.h"

namespace {

class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGames();
        std::filesystem::create_directory("in");
        WriteFile("in/a.txt", TextOf({"GAME", "SUBJECT one", "START", "H2-E2"}));
        WriteFile("in/b.txt", "no game here\r\n");
        WriteFile("in/c.pgn", "[Event \"two\"]\n1. h2e2 *\n\n[Event \"three\"]\n1. b0c2 *\n");
        MakeBook(0, IndexOf("Book", 2));
        SearchBook();
        ASSERT_EQ(OpenBook(0), 1);
    }
    void TearDown() override { LeaveTempDir(); }
};

TEST_F(Import, GoodFilesAreStoredAndABadOneIsReported) {
    const std::string index = IndexBytes(0);
    BeginImport();
    ImportResult a = ImportFile("in/a.txt");
    ImportResult b = ImportFile("in/b.txt");
    ImportResult c = ImportFile("in/c.pgn");
    EXPECT_EQ(IndexBytes(0), index); // nothing written before the end
    ASSERT_EQ(EndImport(), 1);
    EXPECT_EQ(a.stored, 1);
    EXPECT_EQ(a.first, 2);
    EXPECT_EQ(b.stored, 0);
    EXPECT_EQ(b.error, "Illegal game mark.");
    EXPECT_EQ(c.stored, 2);
    EXPECT_EQ(c.first, 3);
    EXPECT_EQ(IndexBytes(0).size(), 51u + 62u * 5);
    EXPECT_STREQ(game_name[2].name, "one");
    EXPECT_STREQ(game_name[4].name, "three");
    EXPECT_NE(ReadFile("book.000/game.004").find("H0-G2"), std::string::npos); // mirrored
    EXPECT_EQ(total_game, 0); // every record is free again
}

TEST_F(Import, ARunKilledBeforeItsEndLeavesTheBookAsItWas) {
    const std::string index = IndexBytes(0);
    ChildResult r = RunInChild([] {
        BeginImport();
        ImportFile("in/a.txt");
        ImportFile("in/c.pgn");
        struct rlimit lim = {200, 200}; // the index does not fit any more
        setrlimit(RLIMIT_FSIZE, &lim);
        EndImport();
        std::_Exit(0);
    });
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_EQ(IndexBytes(0), index);
    ResetLibrary();
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_EQ(total_item[0], 2);
}

} // namespace

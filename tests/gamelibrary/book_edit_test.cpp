// Deleting and sorting games of a book, byte for byte: renumbered files and records, the
// empty slot, empty game files, failures undone, a kill between the steps, rename.temp kept.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "chinesetext/history.h"
#include "gamelibrary/book_edit.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/support_game.h"

namespace {

std::string last_error; // the error line's last text

void NoErrorLine(const char *s) {
    last_error = s;
}

class BookEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        AllocateHistory();
        ResetLibrary();
        show_error_hook = NoErrorLine;
        last_error.clear();
    }
    void TearDown() override {
        show_error_hook = nullptr;
        LeaveTempDir();
    }
    // Book 0 with games named and holding the given texts; opened, game list current.
    void Book(const std::vector<std::pair<std::string, std::string>> &games,
              const std::vector<std::initializer_list<int>> &moves = {}) {
        std::filesystem::create_directories("book.000");
        std::string index = TitleBytes("Book");
        for (size_t i = 0; i < games.size(); i++) {
            index += RecordBytes(games[i].first, 0,
                                 i < moves.size() ? moves[i] : std::initializer_list<int>{});
            WriteFile(GameFile(i), games[i].second);
        }
        MakeBook(0, index);
        SearchBook();
        ASSERT_EQ(OpenBook(0), 1);
    }
    static std::string GameFile(size_t i) {
        char s[32];
        std::snprintf(s, sizeof s, "book.000/game.%03u", (unsigned)(i % 1000));
        return s;
    }
    // The names of the book's files, sorted.
    static std::set<std::string> Files() {
        std::set<std::string> s;
        for (auto &e : std::filesystem::directory_iterator("book.000"))
            s.insert(e.path().filename().string());
        return s;
    }
};

TEST_F(BookEdit, DeletingRenumbersTheFilesAndRecordsAfterIt) {
    Book({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    choice[0] = 1;
    ASSERT_EQ(DeleteGame(), 1);
    EXPECT_EQ(IndexBytes(0), TitleBytes("Book") + RecordBytes("a") + RecordBytes("c"));
    EXPECT_EQ(ReadFile(GameFile(0)), "A");
    EXPECT_EQ(ReadFile(GameFile(1)), "C");
    EXPECT_EQ(Files(), (std::set<std::string>{"game.000", "game.001", "name"}));
    EXPECT_EQ(total_item[0], 2);
    EXPECT_STREQ(game_name[1].name, "c");
    EXPECT_EQ(game_name[2].name[0], 0);
}

TEST_F(BookEdit, TheEmptySlotOrAnEmptyBookChangesNothing) {
    Book({{"a", "A"}, {"b", "B"}});
    std::string index = IndexBytes(0);
    choice[0] = 2;
    EXPECT_EQ(DeleteGame(), 0);
    EXPECT_EQ(IndexBytes(0), index);
    EXPECT_EQ(Files(), (std::set<std::string>{"game.000", "game.001", "name"}));
    total_item[0] = 0;
    choice[0] = 0;
    EXPECT_EQ(DeleteGame(), 0);
}

TEST_F(BookEdit, AnEmptyGameFileIsRenumberedLikeAnyOther) {
    Book({{"a", "A"}, {"b", ""}, {"c", "C"}});
    choice[0] = 0;
    ASSERT_EQ(DeleteGame(), 1);
    EXPECT_EQ(ReadFile(GameFile(0)), "");
    EXPECT_TRUE(std::filesystem::exists(GameFile(0)));
    EXPECT_EQ(ReadFile(GameFile(1)), "C");
    EXPECT_FALSE(std::filesystem::exists(GameFile(2)));
}

TEST_F(BookEdit, AFailedDeletionPutsEverythingBack) {
    Book({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    std::string index = IndexBytes(0);
    std::filesystem::create_directory("book.000/write.tmp"); // the index can not be written
    choice[0] = 0;
    EXPECT_EQ(DeleteGame(), 0);
    EXPECT_EQ(IndexBytes(0), index);
    EXPECT_EQ(ReadFile(GameFile(0)), "A");
    EXPECT_EQ(ReadFile(GameFile(1)), "B");
    EXPECT_EQ(ReadFile(GameFile(2)), "C");
    EXPECT_EQ(total_item[0], 3);
    EXPECT_FALSE(last_error.empty());
}

TEST_F(BookEdit, ADeletionKilledBeforeTheIndexIsFinishedAtTheNextOpening) {
    std::vector<std::pair<std::string, std::string>> games;
    for (int i = 0; i < 12; i++) games.push_back({Numbered("g", i), Numbered("G", i)});
    Book(games);
    choice[0] = 3;
    ChildResult r = RunInChild([] {
        struct rlimit lim = {300, 300}; // the renaming works, the index does not fit
        setrlimit(RLIMIT_FSIZE, &lim);
        DeleteGame();
        std::_Exit(0);
    });
    ASSERT_EQ(r.exit_code, -1);
    EXPECT_TRUE(std::filesystem::exists("book.000/del003.012"));
    ResetLibrary();
    MarkHistory();
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_NE(std::string(LastLine()).find("is finished"), std::string::npos) << LastLine();
    EXPECT_EQ(total_item[0], 11);
    std::string want = TitleBytes("Book");
    for (int i = 0; i < 12; i++)
        if (i != 3) want += RecordBytes(Numbered("g", i));
    EXPECT_EQ(IndexBytes(0), want);
    for (int i = 0; i < 11; i++) EXPECT_EQ(ReadFile(GameFile(i)), Numbered("G", i < 3 ? i : i + 1));
    EXPECT_FALSE(std::filesystem::exists("book.000/del003.012"));
    EXPECT_FALSE(std::filesystem::exists(GameFile(11)));
}

TEST_F(BookEdit, SortingByNameAndByMove) {
    Book({{"pear", "P"}, {"apple", "A"}, {"fig", "F"}, {"Zed", "Z"}},
         {{1, 0, 0, 9}, {17, 64, 0, 67, 6, 7, 0, 24}, {17, 64, 0, 67, 6, 7, 0, 25}, {5, 0, 0, 0}});
    ASSERT_EQ(SortBook(kSortByName), 1);
    // Byte order: capitals first.
    EXPECT_EQ(IndexBytes(0), TitleBytes("Book") + RecordBytes("Zed", 0, {5, 0, 0, 0}) +
                                 RecordBytes("apple", 0, {17, 64, 0, 67, 6, 7, 0, 24}) +
                                 RecordBytes("fig", 0, {17, 64, 0, 67, 6, 7, 0, 25}) +
                                 RecordBytes("pear", 0, {1, 0, 0, 9}));
    EXPECT_EQ(ReadFile(GameFile(0)) + ReadFile(GameFile(1)) + ReadFile(GameFile(2)) +
                  ReadFile(GameFile(3)),
              "ZAFP");
    // By move: the largest piece x 128 + target first, the second move deciding a tie.
    ASSERT_EQ(SortBook(kSortByMove), 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(ReadFile(GameFile(i)), std::string(1, "FAZP"[i]));
    EXPECT_STREQ(game_name[0].name, "fig");
    EXPECT_STREQ(game_name[3].name, "pear");
    EXPECT_EQ(IndexBytes(0).substr(51, 62), RecordBytes("fig", 0, {17, 64, 0, 67, 6, 7, 0, 25}));
}

TEST_F(BookEdit, TheScanCoversGamesFromTheInitialPosition) {
    Book({{"b", "B"}, {"c", "C"}, {"a", "A"}}); // middle_end 0 everywhere
    ASSERT_EQ(SortBook(kSortByName), 1);
    EXPECT_STREQ(game_name[0].name, "a");
    EXPECT_EQ(ReadFile(GameFile(0)), "A");
}

TEST_F(BookEdit, ARenameTempLeftBehindIsKeptAndReported) {
    Book({{"b", "B"}, {"a", "A"}});
    WriteFile("book.000/rename.temp", "a game");
    std::string index = IndexBytes(0);
    EXPECT_EQ(SortBook(kSortByName), 0);
    EXPECT_NE(last_error.find("rename.temp"), std::string::npos);
    EXPECT_EQ(ReadFile("book.000/rename.temp"), "a game");
    EXPECT_EQ(IndexBytes(0), index);
    EXPECT_EQ(ReadFile(GameFile(0)), "B");
}

TEST_F(BookEdit, AFailedSortStepPutsTheTwoGamesBack) {
    Book({{"b", "B"}, {"a", "A"}});
    std::string index = IndexBytes(0);
    std::filesystem::create_directory("book.000/write.tmp");
    EXPECT_EQ(SortBook(kSortByName), 0);
    EXPECT_EQ(IndexBytes(0), index);
    EXPECT_EQ(ReadFile(GameFile(0)), "B");
    EXPECT_EQ(ReadFile(GameFile(1)), "A");
    EXPECT_STREQ(game_name[0].name, "b");
    EXPECT_FALSE(std::filesystem::exists("book.000/rename.temp"));
}

TEST_F(BookEdit, ASortKilledBetweenTheStepsLosesNoGame) {
    std::vector<std::pair<std::string, std::string>> games;
    for (int i = 0; i < 12; i++)
        games.push_back({std::string(1, (char)('z' - i)), Numbered("G", i)});
    Book(games);
    ChildResult r = RunInChild([] {
        struct rlimit lim = {300, 300};
        setrlimit(RLIMIT_FSIZE, &lim);
        SortBook(kSortByName);
        std::_Exit(0);
    });
    ASSERT_EQ(r.exit_code, -1);
    std::set<std::string> contents;
    for (int i = 0; i < 12; i++) contents.insert(ReadFile(GameFile(i)));
    EXPECT_EQ(contents.size(), 12u);
    EXPECT_FALSE(std::filesystem::exists("book.000/rename.temp"));
}

} // namespace

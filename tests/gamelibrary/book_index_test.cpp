// Books and their index: searching the books, loading and writing the index byte for byte,
// damaged and read-only books, gaps in the numbers, FindName, and Big5-safe cuts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "chinesetext/history.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/support_game.h"
#include "platform/platform.h"

namespace {

class BookIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        AllocateHistory();
        ResetLibrary();
    }
    void TearDown() override { LeaveTempDir(); }
};

TEST_F(BookIndex, NoBookAtAllCreatesBook000WithAnEmptyTitle) {
    SearchBook();
    EXPECT_EQ(IndexBytes(0), std::string(51, '\0'));
    EXPECT_EQ(total_item[1], 1);
    EXPECT_EQ(choice[1], 0);
    EXPECT_EQ(book_no, 0);
}

TEST_F(BookIndex, SearchReadsTitlesAndChoosesTheHighestBook) {
    for (unsigned b = 0; b < 20; b++) MakeBook(b, IndexOf(Numbered("Book ", b), 1));
    SearchBook();
    EXPECT_EQ(total_item[1], 20);
    EXPECT_EQ(choice[1], 19);
    EXPECT_EQ(begin[1], 4);
    EXPECT_STREQ(book_name[7].name, "Book 7");
}

TEST_F(BookIndex, BooksAfterAGapAreReachedAndTheGapBecomesANewBook) {
    MakeBook(0, IndexOf("first", 0));
    MakeBook(2, IndexOf("third", 2));
    SearchBook();
    EXPECT_EQ(total_item[1], 3);
    EXPECT_EQ(choice[1], 2);
    EXPECT_STREQ(book_name[2].name, "third");
    ASSERT_EQ(OpenBook(2), 1);
    EXPECT_EQ(total_item[0], 2);
    // The missing number 1 opens as a new book with its title written first.
    mode = 1;
    name = book_name;
    std::strcpy(book_name[1].name, "second");
    ASSERT_EQ(OpenBook(1), 1);
    EXPECT_EQ(IndexBytes(1), TitleBytes("second"));
    EXPECT_EQ(total_item[0], 0);
}

TEST_F(BookIndex, NewBookAtTheEmptySlotGrowsTheBookCount) {
    MakeBook(0, IndexOf("only", 1));
    SearchBook();
    ASSERT_EQ(total_item[1], 1);
    std::strcpy(book_name[1].name, "new one");
    ASSERT_EQ(OpenBook(1), 1);
    EXPECT_EQ(total_item[1], 2);
    EXPECT_EQ(IndexBytes(1), TitleBytes("new one"));
}

TEST_F(BookIndex, DamagedAndReadOnlyBooksAreSkippedWithAMessage) {
    struct Case {
        const char *what;
        std::string index;
        bool read_only;
        uint8_t state;
    } cases[] = {
        {"one byte", std::string(1, 'x'), false, kBookDamaged},
        {"50 bytes", std::string(50, 'x'), false, kBookDamaged},
        {"read-only", IndexOf("ro", 2), true, kBookReadOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibrary();
        std::filesystem::remove_all("book.000");
        std::filesystem::remove_all("book.001");
        MakeBook(0, c.index);
        MakeBook(1, IndexOf("good", 1));
        if (c.read_only) chmod("book.000/name", 0444);
        MarkHistory();
        SearchBook();
        EXPECT_EQ(total_item[1], 2);
        EXPECT_EQ(book_state[0], c.state);
        EXPECT_EQ(book_state[1], kBookGood);
        if (c.state == kBookDamaged) {
            EXPECT_NE(std::string(LastLine()).find("book.000/name is damaged"), std::string::npos)
                << LastLine();
            EXPECT_EQ(LastColour(), 12);
            EXPECT_EQ(OpenBook(0), 0); // refused: the list stays empty
            EXPECT_EQ(total_item[0], 0);
        } else {
            ASSERT_EQ(OpenBook(0), 1); // read through a read-only opening
            EXPECT_EQ(total_item[0], 2);
            std::strcpy(game_name[0].name, "renamed");
            EXPECT_EQ(SaveIndex(0), 0);
            EXPECT_EQ(BookWritable(), 0);
        }
        EXPECT_EQ(IndexBytes(0), c.index); // never written
        ASSERT_EQ(OpenBook(1), 1);         // the library goes on
        EXPECT_EQ(total_item[0], 1);
        chmod("book.000/name", 0644);
    }
}

TEST_F(BookIndex, CountIsWholeRecordsAtMost500) {
    MakeBook(0, IndexOf("t", 3));
    MakeBook(1, IndexOf("big", 520));
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_EQ(total_item[0], 3);
    EXPECT_STREQ(game_name[2].name, "g2");
    ASSERT_EQ(OpenBook(1), 1);
    EXPECT_EQ(total_item[0], 500);
    EXPECT_STREQ(game_name[499].name, "g499");
}

// A record cut short at the end (a write stopped half way by another program): the whole
// records are read and the cut is said; the next write leaves it out.
TEST_F(BookIndex, ARecordCutShortAtTheEndIsLeftOutAndSaid) {
    const std::string whole = IndexOf("t", 3);
    MakeBook(0, whole + std::string(10, 'z'));
    MarkHistory();
    SearchBook();
    EXPECT_EQ(book_state[0], kBookGood);
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_EQ(total_item[0], 3);
    EXPECT_STREQ(game_name[2].name, "g2");
    // The note takes two history lines.
    EXPECT_EQ(std::string(output_history[kHistoryLines - 2].s) + LastLine(),
              "book.000/name ends in 10 bytes of a record cut short: its 3 whole records are read "
              "(xqbook repair mends it).");
    std::strcpy(game_name[1].name, "renamed");
    ASSERT_EQ(SaveIndex(1), 1);
    std::string want = whole;
    want.replace(51 + 62, 62, RecordBytes("renamed"));
    EXPECT_EQ(IndexBytes(0), want);
}

TEST_F(BookIndex, SavingWritesOneRecordByteForByte) {
    std::string index = TitleBytes("Openings") + RecordBytes("a", 0, {}, 7, 9) +
                        RecordBytes("b", -1, {17, 64, 0, 67});
    MakeBook(0, index);
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    // Into the empty slot: appended at 51 + 62 x 2, and the count grows.
    MY_FILE &r = game_name[2];
    std::strcpy(r.name, "c");
    r.middle_end = 0;
    r.move[0] = MOVE{17, 64, 0, 67};
    r.move[1] = MOVE{6, 7, 0, 24};
    ASSERT_EQ(SaveIndex(2), 1);
    EXPECT_EQ(total_item[0], 3);
    std::string want = index + RecordBytes("c", 0, {17, 64, 0, 67, 6, 7, 0, 24});
    EXPECT_EQ(IndexBytes(0), want);
    // Rewriting record 0 keeps its reserve bytes as read.
    std::strcpy(game_name[0].name, "renamed");
    ASSERT_EQ(SaveIndex(0), 1);
    want.replace(51, 62, RecordBytes("renamed", 0, {}, 7, 9));
    EXPECT_EQ(IndexBytes(0), want);
    EXPECT_EQ(total_item[0], 3);
    // Slot 500 is never written.
    EXPECT_EQ(SaveIndex(500), 0);
    EXPECT_EQ(IndexBytes(0), want);
}

TEST_F(BookIndex, RenamingABookWritesOnlyItsTitle) {
    std::string index = TitleBytes("old", 'q') + RecordBytes("g");
    MakeBook(0, index);
    SearchBook();
    std::strcpy(book_name[0].name, "new title");
    mode = 1;
    ASSERT_EQ(SaveIndex(0), 1);
    // The bytes after the terminator are what the title record held.
    std::string want = index;
    std::memcpy(want.data(), book_name[0].name, 51);
    EXPECT_EQ(IndexBytes(0), want);
    EXPECT_EQ(want.substr(0, 10), std::string("new title\0", 10));
}

TEST_F(BookIndex, AFailedWriteLeavesTheIndexAsItWas) {
    std::string index = IndexOf("t", 2);
    MakeBook(0, index);
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    // The temporary file can not be made: a directory stands in its place.
    std::filesystem::create_directory("book.000/write.tmp");
    std::strcpy(game_name[1].name, "lost?");
    EXPECT_EQ(SaveIndex(1), 0);
    EXPECT_EQ(IndexBytes(0), index);
    std::strcpy(game_name[2].name, "new");
    EXPECT_EQ(SaveIndex(2), 0);
    EXPECT_EQ(total_item[0], 2);
    EXPECT_EQ(IndexBytes(0), index);
}

TEST_F(BookIndex, OpeningTheBookOfTheSettingsChoosesItsGame) {
    MakeBook(0, IndexOf("a", 40));
    MakeBook(1, IndexOf("b", 40));
    SearchBook();
    setup.book_no = 0;
    setup.game_no = 25;
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_EQ(choice[0], 25);
    EXPECT_EQ(begin[0], 15);
    ASSERT_EQ(OpenBook(1), 1);
    EXPECT_EQ(choice[0], 40);
    EXPECT_EQ(begin[0], 26);
}

TEST_F(BookIndex, FindNameCountsAndPrefersTheChoice) {
    mode = 0;
    name = game_name;
    total_item[0] = 7;
    const char *names[7] = {"x", "y", "same", "z", "w", "same", "Same"};
    for (int i = 0; i < 7; i++) std::strcpy(game_name[i].name, names[i]);
    struct Case {
        uint16_t current;
        const char *text;
        int count;
        uint16_t no;
    } cases[] = {{0, "same", 2, 5}, {2, "same", 2, 2}, {0, "Same", 1, 6}, {0, "none", 0, 0xFFFF}};
    for (const Case &c : cases) {
        choice[0] = c.current;
        uint16_t no = 1234;
        EXPECT_EQ(FindName(c.text, &no), c.count) << c.text;
        EXPECT_EQ(no, c.no) << c.text;
    }
    uint16_t no = 77;
    EXPECT_EQ(FindName("", &no), 0);
    EXPECT_EQ(no, 77);
}

TEST_F(BookIndex, NamesWithoutTerminatorAreCutOnLoad) {
    std::string rec = RecordBytes("");
    std::memset(rec.data(), 'n', 51); // 51 name bytes and no zero
    MakeBook(0, TitleBytes("t") + rec);
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    EXPECT_EQ(std::strlen(game_name[0].name), 50u);
}

TEST(CutText, NeverSplitsABig5Character) {
    struct Case {
        std::string src;
        size_t max;
        std::string want;
    } cases[] = {
        {std::string(49, 'a') + "\xAC\xF5", 50, std::string(49, 'a')},
        {std::string(48, 'a') + "\xAC\xF5", 50, std::string(48, 'a') + "\xAC\xF5"},
        {"\xB6\xC2\xB3\xD3xyz", 3, "\xB6\xC2"},
        {"short", 50, "short"},
        {"abc\xAC", 50, "abc\xAC"}, // a lone lead byte at the end counts as one
    };
    for (const Case &c : cases) {
        char out[64];
        CutText(out, c.src.c_str(), c.max);
        EXPECT_EQ(std::string(out), c.want);
    }
}

} // namespace

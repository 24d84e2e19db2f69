// Writing game text: the book file byte for byte with its index record, POSITION, variations,
// remarks, mirrored openings, the transfer file, the questions before a different game is
// written over, refused and failed saves, and a save killed between the game and the index.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "common/event_script.h"
#include "devices/input.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/board_window.h"
#include "gamemodel/support_game.h"
#include "platform/platform.h"

namespace {

// A local game on the right half with a header.
GamePtr HeaderGame(const char *subject) {
    GamePtr gp = NewGame();
    gp->use = 2;
    gp->type = 3;
    std::strcpy(gp->subject, subject);
    std::strcpy(gp->red, "alice");
    std::strcpy(gp->black, "bob");
    gp->red_rating = 1850;
    std::strcpy(gp->date, "2024-01-02");
    return gp;
}

// Appends a move from the position in board (which follows it).
void Play(GAME *gp, uint8_t *board, const char *text) {
    MOVE m = Mv(board, text);
    ASSERT_EQ(InsertMove(gp, MakeMoveEntry(m), gp->total_entry - 1, board), 1);
    board[m.t_pos] = board[m.f_pos];
    board[m.f_pos] = 0;
}

const char kHeader[] = "GAME\r\nTIME    0\t0\t0\t0\r\n";
const char kNames[] = "SUBJECT Test game\r\nRESULT  Unknown\r\nRED     alice; 1850\r\n"
                      "BLACK   bob; 0\r\nDATE    2024-01-02\r\nPLACE   \r\nSTART\r\n";

class WriteText : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        AllocateHistory();
        MouseReset();
        InitialBoardButtons();
        ResetLibrary();
        no_echo_string = 0;
    }
    void TearDown() override {
        ASSERT_EQ(LoadEvents(""), "");
        LeaveTempDir();
    }
    // Book 3 with twelve games, its empty slot 12 chosen.
    void Book3() {
        MakeBook(3, IndexOf("Book three", 12));
        SearchBook();
        ASSERT_EQ(OpenBook(3), 1);
        choice[0] = 12;
    }
};

TEST_F(WriteText, BookFileAndIndexRecordByteForByte) {
    Book3();
    GamePtr gp = HeaderGame("Test game");
    uint8_t board[90];
    std::memcpy(board, init_state, 90);
    Play(gp.get(), board, "H2-E2");
    Play(gp.get(), board, "H9-G7");
    ASSERT_EQ(SaveSystemGame(gp.get(), 0), 1);
    EXPECT_EQ(ReadFile("book.003/game.012"), std::string(kHeader) + kNames + "H2-E2\r\nH9-G7\r\n");
    const uint8_t *b0 = &init_state[0][0];
    std::string want = IndexOf("Book three", 12) +
                       RecordBytes("Test game", 0, {b0[70], 70, 0, 67, b0[7], 7, 0, 24});
    EXPECT_EQ(IndexBytes(3), want);
    EXPECT_EQ(total_item[0], 13);
    EXPECT_EQ(gp->load_from_book, 1);
    EXPECT_EQ(gp->change, 0);
}

TEST_F(WriteText, SetUpPositionVariationsAndRemarks) {
    Book3();
    GamePtr gp = HeaderGame("Test game");
    gp->middle_end = -1;
    gp->black_first = 1;
    for (int k = 1; k <= 32; k++) gp->piece_pos[k] = 90; // off the board: '{'
    gp->piece_pos[1] = 4;                                // black king on E9: '%'
    gp->piece_pos[17] = 85;                              // red king on E0: 'v'
    gp->piece_pos[22] = 0;                               // a red piece on A9: '!'
    uint8_t board[90] = {};
    board[4] = 1;
    board[85] = 17;
    board[0] = 22;
    // m1 m2 m3, then m3' beside m3: begin, m1, m2, [begin m3 end] [begin m3' end], end.
    Play(gp.get(), board, "E9-D9");
    Play(gp.get(), board, "A9-A5");
    uint8_t at_branch[90];
    std::memcpy(at_branch, board, 90);
    Play(gp.get(), board, "D9-E9");
    ASSERT_EQ(InsertBeginEnd(gp.get(), 3, 5), 1);
    ASSERT_EQ(InsertBeginEnd(gp.get(), 6, 7), 1);
    MOVE alt = Mv(at_branch, "D9-D8");
    ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(alt), 7, at_branch), 1);
    ASSERT_EQ(gp->total_entry, 10);
    InsertRemark(gp.get(), &gp->remark_index[2],
                 "A remark that needs three lines of forty bytes each, so it goes on and on.");
    ASSERT_EQ(SaveSystemGame(gp.get(), 0), 1);
    std::string position = "POSITION B%" + std::string(15, '{') + "v" + std::string(4, '{') + "!" +
                           std::string(10, '{') + "\r\n";
    ASSERT_EQ(position.size(), 9u + 1 + 32 + 2);
    std::string want = std::string(kHeader) + position + kNames +
                       "E9-D9\r\nA9-A5\r\n"
                       "# A remark that needs three lines of forty\r\n"
                       "#  bytes each, so it goes on and on.\r\n"
                       "BB\r\nD9-E9\r\nBE\r\nBB\r\nD9-D8\r\nBE\r\n";
    EXPECT_EQ(ReadFile("book.003/game.012"), want);
    // A set-up game is never mirrored, even with its first move on file A.
    EXPECT_EQ(gp->entry[2].move.f_pos, 0);
    std::string record = IndexBytes(3).substr(51 + 62 * 12);
    EXPECT_EQ((int8_t)record[51], -1);
}

TEST_F(WriteText, ThreeRecordRemarkIsThreeLinesAfterItsEntry) {
    Book3();
    GamePtr gp = HeaderGame("Test game");
    uint8_t board[90];
    std::memcpy(board, init_state, 90);
    Play(gp.get(), board, "H2-E2");
    InsertRemark(gp.get(), &gp->remark_index[1], std::string(100, 'r').c_str());
    Play(gp.get(), board, "H9-G7");
    ASSERT_EQ(SaveSystemGame(gp.get(), 0), 1);
    EXPECT_EQ(ReadFile("book.003/game.012"),
              std::string(kHeader) + kNames + "H2-E2\r\n# " + std::string(40, 'r') + "\r\n# " +
                  std::string(40, 'r') + "\r\n# " + std::string(20, 'r') + "\r\nH9-G7\r\n");
}

TEST_F(WriteText, OpeningsOnTheLeftAreMirroredOnceEach) {
    Book3();
    GamePtr gp = HeaderGame("Test game");
    uint8_t board[90];
    std::memcpy(board, init_state, 90);
    Play(gp.get(), board, "C3-C4");
    Play(gp.get(), board, "B7-C7");
    MarkHistory();
    ASSERT_EQ(SaveSystemGame(gp.get(), 0), 1);
    EXPECT_EQ(ReadFile("book.003/game.012"), std::string(kHeader) + kNames + "G3-G4\r\nH7-G7\r\n");
    EXPECT_EQ(gp->entry[1].move.f_pos, Sq("G3")); // mirrored in memory too
    EXPECT_STREQ(output_history[kHistoryLines - 2].s, "-- mark --");
    EXPECT_STREQ(LastLine(), "Mirror");
    EXPECT_EQ(LastColour(), 11);
    // Alternative first moves: the first line decides for the whole game, so two lines never
    // become the same one (B2-E2 beside H2-E2 stays as it is; beside C3-C4 both turn).
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left);
        GamePtr two = HeaderGame("two");
        std::memcpy(board, init_state, 90);
        Play(two.get(), board, left ? "C3-C4" : "H2-E2");
        ASSERT_EQ(InsertBeginEnd(two.get(), 1, 3), 1);
        ASSERT_EQ(InsertBeginEnd(two.get(), 4, 5), 1);
        std::memcpy(board, init_state, 90);
        ASSERT_EQ(InsertMove(two.get(), MakeMoveEntry(Mv(board, "B2-E2")), 5, board), 1);
        EXPECT_EQ(CheckMirror(two.get()), left ? 1 : 0);
        EXPECT_EQ(two->entry[2].move.f_pos, Sq(left ? "G3" : "H2"));
        EXPECT_EQ(two->entry[5].move.f_pos, Sq(left ? "H2" : "B2"));
        EXPECT_EQ(two->entry[5].move.t_pos, Sq(left ? "E2" : "E2"));
    }
}

TEST_F(WriteText, TransferFileHasPackedMoveLines) {
    GamePtr gp = HeaderGame("sent");
    MOVE m{1, 10, 0, 20};
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(m), gp->total_entry - 1, gp->state), 1);
    InsertRemark(gp.get(), &gp->remark_index[0], "at the start");
    ASSERT_EQ(SaveSystemGame(gp.get(), kSaveTransfer), 1);
    std::string text = ReadFile("game.tmp");
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::string moves151 = "M", moves49 = "M";
    for (int i = 0; i < 151; i++) moves151 += "+5";
    for (int i = 0; i < 49; i++) moves49 += "+5";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "HGAME");
    EXPECT_EQ(lines[lines.size() - 2], moves151);
    EXPECT_EQ(lines.back(), moves49);
    EXPECT_EQ(lines[lines.size() - 2].size(), 303u);
    for (size_t i = 0; i + 2 < lines.size(); i++) EXPECT_EQ(lines[i][0], 'H') << lines[i];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "H# at the start"), lines.end());
}

TEST_F(WriteText, ADifferentGameOfTheSameNameIsNotWrittenOverUnasked) {
    Book3();
    GamePtr first = HeaderGame("Test game");
    ASSERT_EQ(SaveSystemGame(first.get(), 0), 1);
    std::string saved = ReadFile("book.003/game.012");
    // The same game saved again into its own slot: no question.
    ASSERT_EQ(SaveSystemGame(first.get(), 0), 1);
    // Another game with the same subject, though it was read from a book too: asked, and "No"
    // writes nothing.
    GamePtr other = HeaderGame("Test game");
    other->board_no = 1;
    other->load_from_book = 1;
    std::strcpy(other->place, "elsewhere");
    ASSERT_EQ(LoadEvents("wait 1\nkey 0x316E\n"), "");
    EXPECT_EQ(SaveSystemGame(other.get(), 0), 0);
    EXPECT_EQ(ReadFile("book.003/game.012"), saved);
    // "Yes", then "No" to the name: written, the index name kept.
    std::strcpy(other->subject, "New name");
    ASSERT_EQ(LoadEvents("wait 1\nkey 0x1579\nwait 1\nkey 0x316E\n"), "");
    EXPECT_EQ(SaveSystemGame(other.get(), 0), 1);
    EXPECT_NE(ReadFile("book.003/game.012").find("PLACE   elsewhere"), std::string::npos);
    EXPECT_STREQ(game_name[12].name, "Test game");
}

TEST_F(WriteText, NoBoardReadOnlyBookAndFailedWriteChangeNothing) {
    Book3();
    WriteFile("book.003/game.005", "GAME\r\nold\r\n");
    std::string index = IndexBytes(3);
    GamePtr gp = HeaderGame("Test game");
    gp->use = 0;
    ASSERT_EQ(LoadEvents("wait 1\nkey 0x1C0D\n"), "");
    EXPECT_EQ(SaveSystemGame(gp.get(), 0), 0);
    gp->use = 2;
    // A read-only book: nothing is written at all.
    chmod("book.003/name", 0444);
    EXPECT_EQ(SaveSystemGame(gp.get(), 0), 0);
    chmod("book.003/name", 0644);
    EXPECT_FALSE(std::filesystem::exists("book.003/game.012"));
    // The temporary file can not be made: a game of the book is not replaced, and a game for
    // the empty slot is not taken into the index.
    std::filesystem::create_directory("book.003/write.tmp");
    choice[0] = 5;
    EXPECT_EQ(SaveSystemGame(gp.get(), 1), 0);
    EXPECT_EQ(ReadFile("book.003/game.005"), "GAME\r\nold\r\n");
    EXPECT_STREQ(game_name[5].name, "g5");
    choice[0] = 12;
    EXPECT_EQ(SaveSystemGame(gp.get(), 0), 0);
    EXPECT_EQ(IndexBytes(3), index);
    EXPECT_EQ(total_item[0], 12);
    EXPECT_EQ(game_name[12].name[0], 0);
}

TEST_F(WriteText, KilledBetweenTheGameAndTheIndexLeavesTheBookUsable) {
    Book3();
    std::string index = IndexBytes(3);
    choice[0] = 5; // an existing game is replaced
    WriteFile("book.003/game.005", "GAME\r\nold\r\n");
    GamePtr gp = HeaderGame("Test game");
    ChildResult r = RunInChild([&] {
        // The game file fits, the index does not: the process is killed by the signal.
        struct rlimit lim = {600, 600};
        setrlimit(RLIMIT_FSIZE, &lim);
        SaveSystemGame(gp.get(), 1);
        std::_Exit(0);
    });
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_EQ(IndexBytes(3), index);
    EXPECT_EQ(ReadFile("book.003/game.005"), std::string(kHeader) + kNames);
    // The book reads as before, with the new game complete in its slot.
    ResetLibrary();
    SearchBook();
    ASSERT_EQ(OpenBook(3), 1);
    EXPECT_EQ(total_item[0], 12);
}

} // namespace

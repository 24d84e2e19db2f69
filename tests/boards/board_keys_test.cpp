// The board keys F5 (the position to the clipboard as FEN), F6 (a new game from the
// clipboard) and F7 (a picture of a board half), and board events through the main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "common/event_script.h"
#include "connection/main_loop.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_shortcuts.h"
#include "gamemodel/board_window.h"
#include "gamemodel/fen.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "support_boards.h"

namespace fs = std::filesystem;

namespace {

class BoardKeys : public ::testing::Test {
  protected:
    void SetUp() override { ResetBoards(); }
    void TearDown() override { LeaveBoards(); }
};

std::string Newest() {
    return output_history[kHistoryLines - 1].s;
}
int NewestColour() {
    return output_history[kHistoryLines - 1].c;
}

constexpr const char *kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

TEST_F(BoardKeys, F5CopiesThePositionUnderThePointer) {
    GAME *right = OpenGame();
    GAME *left = OpenGame();
    PlayMove(left, "H2-E2");
    SetXY(100, 200);
    EXPECT_EQ(BoardShortcut(kF5Key), 1);
    char fen[kFenMax];
    WriteFen(left, fen);
    EXPECT_EQ(plat::GetClipboard(), fen);
    EXPECT_EQ(Newest(), fen);
    EXPECT_EQ(std::string(output_history[kHistoryLines - 2].s),
              "Position copied to the clipboard as FEN:");
    SetXY(500, 200);
    BoardShortcut(kF5Key);
    EXPECT_EQ(plat::GetClipboard(), std::string(kStart) + " w - - 0 1");
    // With the pointer over an empty half, the only board shown is taken.
    FreeGame(left);
    SetXY(100, 200);
    plat::SetClipboard("");
    BoardShortcut(kF5Key);
    WriteFen(right, fen);
    EXPECT_EQ(plat::GetClipboard(), fen);
    // No board at all: refused.
    FreeGame(right);
    BoardShortcut(kF5Key);
    EXPECT_EQ(NewestColour(), 12);
    EXPECT_EQ(plat::GetClipboard(), fen);
}

TEST_F(BoardKeys, F6OpensTheClipboardsPositionAsANewGame) {
    // A rook ending with black to move.
    plat::SetClipboard("3k5/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1\n");
    EXPECT_EQ(BoardShortcut(kF6Key), 1);
    ASSERT_EQ(total_game, 1);
    GAME *gp = game[0];
    EXPECT_EQ(gp->use, 2);
    EXPECT_EQ(gp->type, 3);
    EXPECT_EQ(gp->middle_end, 1);
    EXPECT_EQ(gp->black_first, 1);
    EXPECT_EQ(gp->piece_pos[1], 3);
    EXPECT_EQ(gp->piece_pos[17], 85);
    EXPECT_EQ(gp->piece_pos[22], 76);
    EXPECT_EQ(gp->piece_pos[2], 90);
    EXPECT_EQ(gp->state[3], 1);
    EXPECT_EQ(gp->xqnt_state[76], 22);
    EXPECT_EQ(gp->state[4], 0);
    EXPECT_EQ(NewestColour(), 2);
    EXPECT_EQ(Newest(), "3k5/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1");
    // The board shows it: the black king's disc on D9 (screen row 0, column 3), E9 empty.
    EXPECT_EQ(plat::frame[78 + 1][320 + 3 * 33 + 16], 9);
    EXPECT_EQ(plat::frame[78 + 5][320 + 4 * 33 + 5], 13);
}

TEST_F(BoardKeys, F6RefusesWhatIsNoPosition) {
    OpenGame();
    const char *texts[] = {
        "",
        "hello",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9", // nine ranks
        "4k4/9/9/9/9/9/9/9/9/4K4 x",                         // no side to move
        "6k2/9/9/9/9/9/9/9/9/3K5 w",                         // black king off its palace
    };
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        plat::SetClipboard(t);
        const int beeps = plat::beep_count;
        BoardShortcut(kF6Key);
        EXPECT_EQ(total_game, 1);
        EXPECT_EQ(Newest(), "The clipboard holds no FEN position.");
        EXPECT_EQ(NewestColour(), 12);
        EXPECT_EQ(plat::beep_count, beeps + 1);
    }
}

TEST_F(BoardKeys, F7WritesTheBoardHalfAsAPicture) {
    OpenGame();
    OpenGame();
    SetXY(500, 100);
    EXPECT_EQ(BoardShortcut(kF7Key), 1);
    const std::string line = Newest();
    ASSERT_EQ(line.rfind("Board picture: board-", 0), 0u) << line;
    const std::string name = line.substr(std::strlen("Board picture: "));
    EXPECT_EQ(name.size(), std::strlen("board-20240102-030405.png"));
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng(name.c_str(), rgb, w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 384);
    for (int y = 0; y < h; y += 7) {
        for (int x = 0; x < w; x += 5) {
            uint8_t want[3];
            plat::ShownRGB(plat::frame[y][320 + x], want);
            ASSERT_EQ(std::memcmp(&rgb[3 * ((size_t)y * w + x)], want, 3), 0) << x << "," << y;
        }
    }
    // At a scale of 2 every pixel is a 2 x 2 block.
    ASSERT_TRUE(plat::SavePngArea("scaled.png", 320, 0, 320, 384, 2));
    ASSERT_TRUE(plat::LoadPng("scaled.png", rgb, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 768);
    uint8_t want[3];
    plat::ShownRGB(plat::frame[100][330], want);
    for (int d : {0, 1, 640, 641}) {
        const size_t at = 3 * ((size_t)200 * 640 + 20) + 3 * (size_t)d;
        EXPECT_EQ(std::memcmp(&rgb[at], want, 3), 0);
    }
    EXPECT_FALSE(plat::SavePngArea("off.png", 400, 0, 320, 384, 1)); // not on the screen
}

TEST_F(BoardKeys, OtherKeysAreNoBoardKeys) {
    for (unsigned k : {0x4200u, 0x3E00u, 0x1C0Du}) EXPECT_EQ(BoardShortcut(k), 0);
}

TEST_F(BoardKeys, TheMainLoopHandsClicksToTheBoardButtons) {
    std::vector<GAME *> g = {OpenGame(), OpenGame()};
    // "Quit" of the right board, clicked while its moves arrive: nothing; then again.
    g[0]->read_game_from_server = 1;
    ASSERT_EQ(LoadEvents("click 340 10\nwait 1\n"), "");
    for (int i = 0; i < 4; i++) Commander();
    EXPECT_EQ(g[0]->use, 2);
    g[0]->read_game_from_server = 0;
    ASSERT_EQ(LoadEvents("click 340 10\nwait 1\n"), "");
    for (int i = 0; i < 4; i++) Commander();
    EXPECT_EQ(g[0]->use, 0);
    EXPECT_EQ(area, 3 - 1); // the right board
    // "L R" of the left board.
    ASSERT_EQ(LoadEvents("click 260 10\nwait 1\n"), "");
    for (int i = 0; i < 4; i++) Commander();
    EXPECT_EQ(g[1]->use, 2);
    EXPECT_EQ(area, 3);
}

} // namespace

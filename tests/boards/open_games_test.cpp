// The five game records: their ring, the halves they are shown on, the game buttons, and the
// commands of a board window that move games between the halves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "connection/exit_routine.h"
#include "connection/line_reader.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_boards.h"

namespace {

class OpenGames : public ::testing::Test {
  protected:
    void SetUp() override { ResetBoards(); }
    void TearDown() override { LeaveBoards(); }
    // Opens n games: the records of slots 0 .. n - 1.
    std::vector<GAME *> Open(int n) {
        std::vector<GAME *> g;
        for (int i = 0; i < n; i++) g.push_back(OpenGame());
        return g;
    }
};

// The ring from gp as the board numbers of the records, gp's first.
std::string Ring(GAME *gp) {
    std::string s;
    GAME *p = gp;
    for (int i = 0; i < 6; i++) {
        s += std::to_string(p->board_no + 1);
        p = p->next;
        if (p == gp) return s;
    }
    return s + "...";
}

std::string Uses() {
    std::string s;
    for (GAME *gp : game) s += std::to_string(gp->use);
    return s;
}

// The header's title drawn on the half (x0): a game is shown there when the panel has its
// colour and the title's colour 0 ink of a local game.
bool PanelShown(int x0) {
    return plat::frame[50][x0 + 100] == 3 && CountColour(x0 + 235, 56, x0 + 319, 71, 0) > 0;
}
bool HalfBlack(int x0) {
    return CountColour(x0, 0, x0 + 319, 382, 0) == 320 * 383;
}

TEST_F(OpenGames, ThreeGamesGoRightLeftRight) {
    std::vector<GAME *> g = Open(1);
    EXPECT_EQ(Uses(), "20000");
    EXPECT_EQ(g[0]->next, g[0]);
    EXPECT_EQ(screen_flag, 2);
    g.push_back(OpenGame());
    EXPECT_EQ(Uses(), "23000");
    EXPECT_EQ(screen_flag, 5);
    g.push_back(OpenGame());
    // The third takes the right half; the first is hidden, and the third stands before it.
    EXPECT_EQ(Uses(), "13200");
    EXPECT_EQ(Ring(g[0]), "123");
    EXPECT_EQ(rg, g[2]);
    EXPECT_EQ(lg, g[1]);
    EXPECT_EQ(total_game, 3);
    EXPECT_EQ(new_gp, g[2]);
    // Local games are numbered -(slot + 1); their buttons show the number without the sign,
    // a hidden game's face grey, a shown one's cyan.
    EXPECT_EQ(g[2]->game, -3);
    EXPECT_STREQ(game_but[2].s, "3");
    EXPECT_EQ(game_but[0].fill, 7);
    EXPECT_EQ(game_but[1].fill, 3);
    EXPECT_EQ(FindGame(-3), g[2]);
    EXPECT_EQ(FindGame(3), nullptr);
    // A fourth goes before the third on the ring.
    g.push_back(OpenGame());
    EXPECT_EQ(Uses(), "13120");
    EXPECT_EQ(Ring(g[0]), "1243");
    EXPECT_EQ(PreviousGame(g[0]), g[2]);
}

// The colour of a game's button tells the user where to look: a server game whose position
// the user has left, a hidden one, or a played game at the user's turn is red (12).
TEST_F(OpenGames, GameButtonColours) {
    GAME *gp = OpenGame();
    struct Case {
        const char *name;
        int type, use, entry_now, xqnt_entry_now, play_side, total_xqnt_no, colour, fill;
    } cases[] = {
        {"local game shown", 3, 2, 4, 0, 1, 0, 15, 3},
        {"local game hidden", 3, 1, 4, 0, 1, 0, 1, 7},
        {"looked-at game shown", 2, 2, 4, 0, 1, 0, 1, 3},
        {"looked-at game hidden", 2, 1, 4, 0, 1, 0, 1, 7},
        {"observed, at the server's move", 0, 2, 4, 4, 1, 4, 15, 3},
        {"observed, the user elsewhere", 0, 2, 3, 4, 1, 4, 12, 3},
        {"observed, hidden", 0, 1, 4, 4, 1, 4, 12, 7},
        {"played as red, red to move", 1, 2, 4, 4, 1, 4, 12, 3},
        {"played as red, black to move", 1, 2, 5, 5, 1, 5, 14, 3},
        {"played as black, black to move", 1, 2, 5, 5, 0, 5, 12, 3},
        {"computer game shown", 4, 2, 4, 0, 1, 0, 15, 3},
        {"computer game hidden", 4, 1, 4, 0, 1, 0, 12, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gp->type = (int8_t)c.type;
        gp->use = (int8_t)c.use;
        gp->entry_now = (int16_t)c.entry_now;
        gp->xqnt_entry_now = (int16_t)c.xqnt_entry_now;
        gp->play_side = (int8_t)c.play_side;
        gp->total_xqnt_no = (int16_t)c.total_xqnt_no;
        ShowGameStatus(gp, 1);
        EXPECT_EQ(game_but[0].color, c.colour);
        EXPECT_EQ(game_but[0].fill, c.fill);
        EXPECT_STREQ(game_but[0].s, "1");
    }
    gp->use = 2;
}

TEST_F(OpenGames, NewRecordsAreFilledIn) {
    GAME *gp = OpenGame();
    EXPECT_STREQ(gp->result, "Unknown");
    EXPECT_STREQ(gp->red, "tester");
    EXPECT_EQ(gp->type, 3);
    EXPECT_EQ(gp->total_entry, 2);
    EXPECT_EQ(gp->entry[0].branch.offset, 1);
    EXPECT_NE(gp->remark, nullptr);
    EXPECT_EQ(gp->date[4], '-');
    EXPECT_EQ(std::string(gp->subject), "tester.tester.1." + std::string(gp->date));
    EXPECT_EQ(gp->color, 1);
    EXPECT_EQ(std::memcmp(gp->state, gp->xqnt_state, 90), 0);
    EXPECT_TRUE(PanelShown(320));
}

TEST_F(OpenGames, SubjectsAreCutWithoutSplittingACharacter) {
    // The default subject "red.black.N.date" keeps at most 49 bytes, never half a character.
    const std::string ch = "\xA4\xA4"; // one two-byte character
    std::string seven, twenty;
    for (int i = 0; i < 7; i++) seven += ch;
    for (int i = 0; i < 20; i++) twenty += ch;
    struct Case {
        std::string red, black, date;
        size_t len;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", "QRSTUVWXYZabcdef", "2024-01-02 Taipei", 49},
        {"AB", seven, twenty, 48},  // a character would start at byte 48: it goes
        {"ABC", seven, twenty, 49}, // characters end at byte 48: all 49 bytes stay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.red);
        ResetBoards();
        GAME *gp = AllocGame();
        ASSERT_NE(gp, nullptr);
        std::strcpy(gp->red, c.red.c_str());
        std::strcpy(gp->black, c.black.c_str());
        std::strcpy(gp->date, c.date.c_str());
        gp->game = -7;
        AddGame(gp, 1);
        EXPECT_EQ(gp->use, 0); // naming only
        const std::string full = c.red + "." + c.black + ".7." + c.date;
        ASSERT_GT(full.size(), 50u);
        EXPECT_EQ(std::string(gp->subject), full.substr(0, c.len));
    }
}

TEST_F(OpenGames, Big5PrefixKeepsCharactersWhole) {
    struct Case {
        const char *text;
        int max, want;
    } cases[] = {
        {"abcdef", 4, 4},
        {"abc", 10, 3},
        {"\xA4\xA4\xA4\xE5", 3, 2},
        {"a\xA4\xA4\xA4\xE5", 2, 1},
        {"a\xA4\xA4\xA4\xE5", 3, 3},
        {"\xA4", 4, 1},
        {"", 5, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(Big5Prefix(c.text, c.max), c.want) << c.text;
}

TEST_F(OpenGames, FreeingTheRightGameBringsTheNextHiddenOne) {
    // Ring 1 -> 2 -> 4 -> 3: games 1 and 3 hidden, 2 left, 4 right. Freeing 4 brings 3, the
    // first hidden game after it on the ring (not 1, the first hidden in slot order).
    std::vector<GAME *> g = Open(4);
    ASSERT_EQ(Uses(), "13120");
    FreeGame(g[3]);
    EXPECT_EQ(Uses(), "13200");
    EXPECT_EQ(rg, g[2]);
    EXPECT_EQ(Ring(g[0]), "123");
    EXPECT_EQ(total_game, 3);
    EXPECT_EQ(g[3]->next, nullptr);
    EXPECT_STREQ(game_but[3].s, "");
    EXPECT_TRUE(PanelShown(320));
    // Freeing the left game with one hidden game left: it takes the left half.
    FreeGame(g[1]);
    EXPECT_EQ(Uses(), "30200");
    EXPECT_EQ(Ring(g[0]), "13");
    // Freeing the left game with none hidden: the half is cleared.
    FreeGame(g[0]);
    EXPECT_EQ(Uses(), "00200");
    EXPECT_TRUE(HalfBlack(0));
    EXPECT_EQ(screen_flag, 2);
}

TEST_F(OpenGames, FreeingTheLastGameClearsItsHalf) {
    GAME *gp = OpenGame();
    ASSERT_TRUE(PanelShown(320));
    FreeGame(gp);
    EXPECT_EQ(total_game, 0);
    EXPECT_EQ(rg, nullptr);
    EXPECT_EQ(lg, nullptr);
    EXPECT_EQ(screen_flag, 0);
    EXPECT_EQ(gp->remark, nullptr);
    EXPECT_EQ(CountColour(320, 0, 639, 382, 0),
              320 * 383 - CountColour(320, 0, 639, 382, 7) - CountColour(320, 0, 639, 382, 2));
    EXPECT_FALSE(PanelShown(320));
    // The slot is free again: the next game takes it.
    EXPECT_EQ(OpenGame(), gp);
}

TEST_F(OpenGames, TheSixthGameIsRefused) {
    Open(5);
    const int beeps = plat::beep_count;
    read_game = 3;
    EXPECT_EQ(CreateEditGame(1), nullptr);
    EXPECT_EQ(std::string(output_history[kHistoryLines - 1].s), "Too many loaded games!");
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 12);
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(read_game, -1);
    EXPECT_EQ(total_game, 5);
    EXPECT_EQ(Uses(), "13112");
}

TEST_F(OpenGames, InconsistenciesStopTheProgram) {
    struct Case {
        const char *name;
        void (*run)();
        const char *message;
    } cases[] = {
        {"two games on the right",
         [] {
             game[0]->use = 2;
             game[1]->use = 2;
             GetScreenFlag();
         },
         "Board"},
        {"AddGame without a record", [] { AddGame(nullptr, 0); }, "GP"},
        {"FreeGame without a record", [] { FreeGame(nullptr); }, "GP NULL"},
        {"PreviousGame without a record", [] { PreviousGame(nullptr); }, "Previous"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = RunInChild(c.run);
        EXPECT_EQ(r.exit_code, 0);
        ASSERT_GE(r.out.size(), std::strlen(c.message) + 1);
        EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(c.message) - 1),
                  std::string(c.message) + "\n");
    }
    // Several free or hidden records are no inconsistency; all five free is none.
    EXPECT_EQ(FindUse(0), nullptr);
    Open(3);
    EXPECT_EQ(FindUse(0), game[3]);
    EXPECT_EQ(FindUse(1), game[0]);
}

TEST_F(OpenGames, GameButtonsBringHiddenGamesAndOpenNewOnes) {
    std::vector<GAME *> g = Open(3); // 1 hidden, 2 left, 3 right
    // The hidden game's button: it takes the right half, the right game is hidden.
    asc_button = &game_but[0];
    game_but[0].pressed = 1;
    GameButton();
    EXPECT_EQ(Uses(), "23100");
    EXPECT_EQ(rg, g[0]);
    // A shown game's button does nothing.
    asc_button = &game_but[1];
    GameButton();
    EXPECT_EQ(Uses(), "23100");
    // A free slot's button opens a new empty game in the first free record.
    asc_button = &game_but[4];
    GameButton();
    EXPECT_EQ(Uses(), "13120");
    EXPECT_EQ(game[3]->game, -4);
    // Two games, the left one hidden: the hidden one comes back on the left.
    ResetBoards();
    g = Open(2);
    PointAndPress(100, 200, 1);
    HideBoard();
    ASSERT_EQ(Uses(), "21000");
    asc_button = &game_but[1];
    GameButton();
    EXPECT_EQ(Uses(), "23000");
}

TEST_F(OpenGames, NextWalksTheRingBothWays) {
    // Ring 1 -> 2 -> 4 -> 3 with 4 on the right: forward from 4 finds 3, backward finds 1.
    Open(4);
    PointAndPress(500, 200, 1);
    NextBoard();
    EXPECT_EQ(Uses(), "13210");
    ResetBoards();
    Open(4);
    PointAndPress(500, 200, 2);
    NextBoard();
    EXPECT_EQ(Uses(), "23110");
    EXPECT_TRUE(PanelShown(320));
}

TEST_F(OpenGames, NextWithoutAHiddenGameMovesThePointer) {
    Open(2);
    PointAndPress(100, 200, 2);
    NextBoard();
    EXPECT_EQ(Uses(), "23000");
    int x, y;
    GetXY(&x, &y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 200);
    // With one game open Next only beeps.
    ResetBoards();
    Open(1);
    const int beeps = plat::beep_count;
    PointAndPress(400, 200, 1);
    NextBoard();
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(Uses(), "20000");
}

TEST_F(OpenGames, LeftRightMovesAGameToTheOtherHalf) {
    // Left button on the right game: it goes left, the left game is hidden, the right half
    // is cleared and the pointer follows the game.
    std::vector<GAME *> g = Open(2);
    PointAndPress(500, 200, 1);
    ChangeBoard();
    EXPECT_EQ(Uses(), "31000");
    EXPECT_EQ(lg, g[0]);
    EXPECT_EQ(rg, nullptr);
    EXPECT_TRUE(PanelShown(0));
    EXPECT_FALSE(PanelShown(320));
    int x, y;
    GetXY(&x, &y);
    EXPECT_EQ(x, 180);
    // Right button with a hidden game: the hidden game takes the half the game leaves.
    ResetBoards();
    g = Open(3); // 1 hidden, 2 left, 3 right
    PointAndPress(500, 200, 2);
    ChangeBoard();
    EXPECT_EQ(Uses(), "21300");
    EXPECT_TRUE(PanelShown(0));
    EXPECT_TRUE(PanelShown(320));
}

TEST_F(OpenGames, HideTakesAGameOffItsHalf) {
    // Left button, two games: the game is hidden, its half cleared, the pointer moves to the
    // other board.
    Open(2);
    PointAndPress(100, 200, 1);
    HideBoard();
    EXPECT_EQ(Uses(), "21000");
    EXPECT_FALSE(PanelShown(0));
    int x, y;
    GetXY(&x, &y);
    EXPECT_EQ(x, 420);
    EXPECT_EQ(game_but[1].fill, 7);
    // One game: the pointer goes to the centre of its game button.
    ResetBoards();
    Open(1);
    PointAndPress(400, 200, 1);
    HideBoard();
    EXPECT_EQ(Uses(), "10000");
    EXPECT_EQ(screen_flag, 0);
    GetXY(&x, &y);
    EXPECT_EQ(x, (game_but[0].x1 + game_but[0].x2) / 2);
    EXPECT_EQ(y, 470);
    // Right button with a hidden game: that game takes the half.
    ResetBoards();
    Open(3); // 1 hidden, 2 left, 3 right
    PointAndPress(500, 200, 2);
    HideBoard();
    EXPECT_EQ(Uses(), "23100");
    EXPECT_TRUE(PanelShown(320));
}

std::string sent; // what SendCmd sent in the test
int SendToTest(const char *text, unsigned len) {
    sent.append(text, len);
    return (int)len;
}
void NoNetwork() {}

TEST_F(OpenGames, QuitAsksForUnsavedGamesAndAdjournsServerGames) {
    std::vector<GAME *> g = Open(2);
    // A changed local game: "no" keeps it, "yes" frees it.
    g[1]->change = 1;
    ASSERT_EQ(LoadEvents("wait 1\nkey 0x316E\nwait 1\nkey 0x1579\n"), "");
    PointAndPress(100, 200, 1);
    CloseBoard();
    EXPECT_EQ(Uses(), "23000");
    PointAndPress(100, 200, 1);
    CloseBoard();
    EXPECT_EQ(Uses(), "20000");
    // Server games are given up through the server: the record stays until it answers.
    g[0]->type = 0;
    g[0]->game = 12;
    network_f = NoNetwork;
    net_send_f = SendToTest;
    sent.clear();
    PointAndPress(500, 200, 1);
    CloseBoard();
    EXPECT_EQ(sent, "observe 12\n");
    EXPECT_EQ(std::string(output_history[kHistoryLines - 1].s), "observe 12");
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 14);
    g[0]->type = 1;
    sent.clear();
    CloseBoard();
    EXPECT_EQ(sent, "adjourn 12\n");
    EXPECT_EQ(Uses(), "20000");
    network_f = nullptr;
    net_send_f = nullptr;
    // An unchanged local game goes at once.
    g[0]->type = 3;
    CloseBoard();
    EXPECT_EQ(Uses(), "00000");
}

TEST_F(OpenGames, TheFullWidthViewHidesTheBoardsForAMoment) {
    Open(3);
    ASSERT_EQ(screen_flag, 5);
    hide_boards(1);
    EXPECT_EQ(screen_flag, 0);
    EXPECT_EQ(Uses(), "11100");
    hide_boards(0);
    EXPECT_EQ(Uses(), "13200");
    EXPECT_EQ(screen_flag, 5);
    // Restoring the screen draws the shown games again.
    setfillstyle(1, 4);
    bar(0, 0, 639, 479);
    RestoreScreen(1);
    EXPECT_TRUE(PanelShown(0));
    EXPECT_TRUE(PanelShown(320));
    EXPECT_EQ(game_but[0].fill, 7);
}

TEST_F(OpenGames, ClocksOfServerGamesCountDown) {
    std::vector<GAME *> g = Open(2);
    g[0]->type = 0;
    g[0]->red_time = 100;
    g[0]->black_time = 100;
    g[1]->red_time = 100; // a local game keeps its clocks
    const long now = GameClockSeconds();
    g[0]->timer = (int32_t)(now - 3);
    g[1]->timer = (int32_t)(now - 3);
    CountDownClocks();
    EXPECT_GE(100 - g[0]->red_time, 3);
    EXPECT_LE(100 - g[0]->red_time, 4);
    EXPECT_EQ(g[0]->black_time, 100);
    EXPECT_EQ(g[1]->red_time, 100);
    EXPECT_GE(g[0]->timer, now);
    // Black's clock after an odd number of server moves; nothing within the same second.
    g[0]->total_xqnt_no = 1;
    g[0]->timer = (int32_t)GameClockSeconds();
    const int32_t red = g[0]->red_time;
    CountDownClocks();
    EXPECT_EQ(g[0]->red_time, red);
    EXPECT_EQ(g[0]->black_time, 100);
    g[0]->timer -= 2;
    CountDownClocks();
    EXPECT_EQ(g[0]->red_time, red);
    EXPECT_LE(g[0]->black_time, 98);
}

} // namespace

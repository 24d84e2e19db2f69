// The explorer's lines in the client: listed under a game for its shown position, drawn beside
// the board, a click playing the move on the board and listing the next position; a line of a
// position the board has left is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "gamelibrary/explorer_view.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "support_book.h"

namespace {

// A game file of book 0 from the start: the moves, and its result.
std::string GameText(const std::string &moves, const std::string &result) {
    std::string t = "GAME\r\nSUBJECT g\r\nRESULT  " + result + "\r\nSTART\r\n";
    for (size_t at = 0; at < moves.size();) {
        size_t sp = moves.find(' ', at);
        if (sp == std::string::npos) sp = moves.size();
        t += moves.substr(at, sp - at) + "\r\n";
        at = sp + 1;
    }
    return t;
}

class ExplorerView : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBook();
        InitialExplorer();
        // Three games in book 0: two of H2-E2 (red won one, black the other), one of H0-G2.
        const std::string games[] = {GameText("H2-E2 H9-G7", "1-0"), GameText("H2-E2 B9-C7", "0-1"),
                                     GameText("H0-G2", "1/2-1/2")};
        std::string index = std::string(51, '\0');
        std::filesystem::create_directories("book.000");
        for (int g = 0; g < 3; g++) {
            WriteFile("book.000/game.00" + std::to_string(g), games[g]);
            std::string r(62, '\0');
            r[0] = 'g';
            index += r;
        }
        WriteFile("book.000/name", index);
    }
    void TearDown() override { LeaveBook(); }
    static std::vector<EXPLORER_LINE> Lines() {
        std::vector<EXPLORER_LINE> out;
        for (int i = 0; i < kHistoryLines; i++)
            if (output_history[i].len == kExplorerLine) {
                EXPLORER_LINE e;
                std::memcpy(&e, output_history[i].s, sizeof e);
                out.push_back(e);
            }
        return out;
    }
    static const SCREEN *LastLine(int k) {
        int seen = 0;
        for (int i = kHistoryLines - 1; i >= 0; i--)
            if (output_history[i].len == kExplorerLine && seen++ == k) return &output_history[i];
        return nullptr;
    }
    static bool Stored(const char *text) {
        for (int i = 0; i < kHistoryLines; i++)
            if (output_history[i].len < kListingRow && std::strstr(output_history[i].s, text))
                return true;
        return false;
    }
};

TEST_F(ExplorerView, TheMovesOfThePositionAndAClickPlaysOne) {
    GAME *gp = PlayedGame({});
    ListExplorer(gp);
    EXPECT_TRUE(Stored("          all        3   33%   33%   33%"));
    std::vector<EXPLORER_LINE> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    char m[6];
    MoveSquareText(lines[0].move, m);
    EXPECT_STREQ(m, "H2-E2");
    EXPECT_EQ(lines[0].games, 2u);
    EXPECT_EQ(lines[0].red, 50);
    EXPECT_EQ(lines[0].black, 50);
    MoveSquareText(lines[1].move, m);
    EXPECT_STREQ(m, "H0-G2");
    EXPECT_EQ(lines[1].draw, 100);
    // The line is drawn on the half away from the board (the board is on the right half).
    EXPECT_EQ(lines[0].to_right, 0);

    // A click on H2-E2 plays it, and the lines of the next position follow.
    const uint8_t cannon = gp->state[Square("H2")];
    ClickExplorerLine(LastLine(1));
    EXPECT_EQ(gp->hand_no, 1);
    EXPECT_EQ(gp->state[Square("E2")], cannon);
    EXPECT_EQ(gp->state[Square("H2")], 0);
    lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    MoveSquareText(lines[2].move, m);
    EXPECT_STREQ(m, "B9-C7");
    MoveSquareText(lines[3].move, m);
    EXPECT_STREQ(m, "H9-G7");
}

TEST_F(ExplorerView, BesideABoardOnTheLeftTheRowsFitTheRightHalf) {
    GAME *gp = PlayedGame({});
    gp->use = 3; // the board on the left half: the lines go to the right one
    ListExplorer(gp);
    gp->use = 2;
    // Each row whole on one history line of 80 columns, starting at the half's edge (column
    // 40), so "move" and "all" stand over the move lines' square text at x 400.
    const std::string pad(40, ' ');
    bool title = false, all = false;
    for (int i = 0; i < kHistoryLines; i++) {
        if (output_history[i].len >= kListingRow) continue;
        const std::string row(output_history[i].s, output_history[i].len);
        title |= row == pad + "Explorer  move   games   red  draw black";
        all |= row == pad + "          all        3   33%   33%   33%";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(all);
    const std::vector<EXPLORER_LINE> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].to_right, 1);
}

TEST_F(ExplorerView, ALineOfAnotherPositionIsRefused) {
    GAME *gp = PlayedGame({});
    ListExplorer(gp);
    const SCREEN *h0g2 = LastLine(0);
    Play(gp, {"H2-E2"}); // the board has moved on
    ClickExplorerLine(h0g2);
    EXPECT_EQ(gp->hand_no, 1);
    EXPECT_TRUE(Stored("Please click \"List\" again."));
}

TEST_F(ExplorerView, TheOpeningBooksLinesShowTheCountsOfTheirMoves) {
    MergeLine({"H2-E2", "H9-G7"}, kRedWins);
    MergeLine({"H0-G2"}, kBalanced);
    LoadGB(nullptr, 0);
    ASSERT_NE(gb_game, nullptr);
    ListGame(gb_game, 1);
    std::vector<GB_SCREEN> lines;
    for (int i = 0; i < kHistoryLines; i++)
        if (output_history[i].len == kZaduvLine) {
            GB_SCREEN g;
            std::memcpy(&g, output_history[i].s, sizeof g);
            lines.push_back(g);
        }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].games, 2u); // H2-E2: one red win, one black win
    EXPECT_EQ(lines[0].red, 50);
    EXPECT_EQ(lines[0].black, 50);
    EXPECT_EQ(lines[1].games, 1u); // H0-G2: the draw
    EXPECT_EQ(lines[1].draw, 100);
}

TEST(ZaduvLineText, TheCountsFitTheHalfWhenTheyCan) {
    struct Case {
        int score;
        bool off;
        uint32_t games;
        int room;
        const char *text;
    } cases[] = {
        {-30, false, 12430, 60, "1.2 Score: -30, enable (12430: 49/15/36%)"},
        {-30, false, 12430, 38, "1.2 Score: -30, enable 12430:49/15/36%"}, // the first indent
        {100, true, 12430, 38, "1.2 Score: 100, DISable 12430:49/15/36"},  // cut at the edge
        {-30, false, 12430, 30, "1.2 Score: -30, enable 12430:4"},
        {-30, false, 0, 38, "1.2 Score: -30, enable"}, // no game played it
    };
    for (const Case &c : cases) {
        GB_SCREEN g{};
        g.deep = 1;
        g.branch = 2;
        g.gi.score = (int16_t)c.score;
        g.gi.flag = c.off ? kGbDisabled : 0;
        g.games = c.games;
        g.red = 49;
        g.draw = 15;
        g.black = 36;
        char text[64];
        ZaduvLineText(g, c.room, text);
        EXPECT_STREQ(text, c.text) << c.room;
    }
}

} // namespace

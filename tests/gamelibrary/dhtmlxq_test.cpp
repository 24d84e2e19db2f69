// DhtmlXQ blocks as web pages give them: title, players, result, moves with a variation and
// comments; a set-up from binit with black to move; two blocks on one page; a broken one.
#include <gtest/gtest.h>

#include <string>

#include "gamelibrary/dhtmlxq.h"
#include "gamelibrary/game_import.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/support_library.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

namespace {

class DhtmlXq : public ::testing::Test {
  protected:
    void SetUp() override { ResetGames(); }
    void TearDown() override { LeaveTempDir(); }
};

const std::string kBlock = "<p>[DhtmlXQ]\n[DhtmlXQ_ver]www_dpxq_com[/DhtmlXQ_ver]\n"
                           "[DhtmlXQ_title]许银川先胜吕钦[/DhtmlXQ_title]\n"
                           "[DhtmlXQ_event]全国个人赛[/DhtmlXQ_event]\n"
                           "[DhtmlXQ_red]许银川[/DhtmlXQ_red]\n[DhtmlXQ_black]吕钦[/DhtmlXQ_black]\n"
                           "[DhtmlXQ_redteam]广东[/DhtmlXQ_redteam]\n"
                           "[DhtmlXQ_date]1999-12-01[/DhtmlXQ_date]\n"
                           "[DhtmlXQ_result]红胜[/DhtmlXQ_result]\n"
                           "[DhtmlXQ_movelist]774770627967[/DhtmlXQ_movelist]\n"
                           "[DhtmlXQ_move_0_2_1]1022[/DhtmlXQ_move_0_2_1]\n"
                           "[DhtmlXQ_comment0]中炮局[/DhtmlXQ_comment0]\n"
                           "[DhtmlXQ_comment1]当头炮[/DhtmlXQ_comment1]\n"
                           "[DhtmlXQ_comment1_2]也可||屏风马[/DhtmlXQ_comment1_2]\n"
                           "[/DhtmlXQ]</p>\n";

TEST_F(DhtmlXq, ABlockWithItsVariationAndComments) {
    ASSERT_TRUE(LooksLikeDhtmlXq(kBlock));
    std::vector<ImportedText> games = DhtmlXqToGameText(kBlock, false);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].error, "");
    EXPECT_EQ(games[0].text,
              TextOf({"GAME", "TIME    0\t0\t0\t0", plat::Utf8ToBig5("SUBJECT 許銀川先勝呂欽"),
                      plat::Utf8ToBig5("RESULT  紅勝"), plat::Utf8ToBig5("RED     許銀川; 0"),
                      plat::Utf8ToBig5("BLACK   呂欽; 0"), "DATE    1999-12-01", "PLACE   ",
                      plat::Utf8ToBig5("TAG     Match 全國個人賽"),
                      plat::Utf8ToBig5("TAG     RedTeam 廣東"), "START",
                      plat::Utf8ToBig5("# 中炮局"), "H2-E2", plat::Utf8ToBig5("# 當頭炮"), "BB",
                      "H9-G7", "H0-G2", "BE", "BB", "B9-C7", plat::Utf8ToBig5("# 也可 屏風馬"),
                      "BE"}));
}

TEST_F(DhtmlXq, ASetUpWithBlackToMoveAndTwoBlocksOnAPage) {
    // binit: every piece off the board but the red king (f0), a red advisor (d0) and the
    // black king (d9); black moves first.
    std::string binit;
    for (int i = 0; i < 32; i++) binit += "99";
    binit.replace(4 * 2, 2, "59");
    binit.replace(3 * 2, 2, "39");
    binit.replace(20 * 2, 2, "30");
    const std::string setup = "[DhtmlXQ][DhtmlXQ_binit]" + binit +
                              "[/DhtmlXQ_binit][DhtmlXQ_movelist]30403948[/DhtmlXQ_movelist]"
                              "[/DhtmlXQ]";
    WriteFile("page.html", "<html>" + setup + "<br>" + kBlock + "</html>");
    MakeBook(0, IndexOf("Book", 0));
    SearchBook();
    ASSERT_EQ(OpenBook(0), 1);
    BeginImport();
    ImportResult r = ImportFile("page.html");
    ASSERT_EQ(EndImport(), 1);
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.error, "");
    choice[0] = 0;
    GAME *gp = AllocGame();
    ASSERT_EQ(LoadSystemGame(gp, nullptr), 1);
    EXPECT_NE(gp->middle_end, 0);
    EXPECT_EQ(gp->black_first, 1);
    EXPECT_NE(ReadFile("book.000/game.000").find("D9-E9\r\nD0-E1\r\n"), std::string::npos);
    FreeGame(gp);
    choice[0] = 1;
    gp = AllocGame();
    ASSERT_EQ(LoadSystemGame(gp, nullptr), 1);
    EXPECT_EQ(plat::Big5ToUtf8(gp->red), "許銀川");
}

TEST_F(DhtmlXq, BrokenBlocks) {
    std::vector<ImportedText> g = DhtmlXqToGameText(
        "[DhtmlXQ][DhtmlXQ_movelist]77477050[/DhtmlXQ_movelist][/DhtmlXQ]", false);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].error, "DhtmlXQ game 1: 1 move is not legal where it stands: the line from "
                          "there is left out.");
    EXPECT_NE(g[0].text.find("H2-E2"), std::string::npos);
    g = DhtmlXqToGameText("[DhtmlXQ][DhtmlXQ_movelist]7747[/DhtmlXQ_movelist]"
                          "[DhtmlXQ_move_4_9_5]1022[/DhtmlXQ_move_4_9_5][/DhtmlXQ]",
                          false);
    EXPECT_EQ(g[0].error,
              "DhtmlXQ game 1: a variation leaves a line the block does not have: it is left out.");
}

} // namespace

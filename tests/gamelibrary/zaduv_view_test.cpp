// The Z-Aduv view: the book browsed as a game ("G-Load"), the alternatives chosen and loaded,
// a move of its listing clicked, its Z-Aduv lines drawn and switched on and off, and the view
// rebuilt after a merge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/graph.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "support_book.h"
#include "support_zaduv.h"

namespace {

class View : public ::testing::Test {
  protected:
    void SetUp() override { ResetBook(); }
    void TearDown() override { LeaveBook(); }
    // Three first moves: H2-E2 (then a forced line), G3-G4 (then two alternatives), H0-G2.
    void ThreeOpenings() {
        MergeLine({"H2-E2", "H9-G7", "H0-G2"}, kRedWins);
        MergeLine({"G3-G4", "H9-G7"}, kBalanced);
        MergeLine({"G3-G4", "B9-C7"}, kBlackBetter);
        MergeLine({"H0-G2"}, kRedBetter);
    }
    // Picks alternative k (0 first) in the window choosing a variation.
    static int Choose(GAME *gp, int k) {
        const int wx = gp->use == 2 ? 0 : 320;
        EXPECT_EQ(LoadEvents("click " + std::to_string(wx + 27 + 60 * k) + " 45\n"), "");
        return ChooseBranch(gp);
    }
    // The Z-Aduv lines of the history, newest last.
    static std::vector<const SCREEN *> ZaduvLines() {
        std::vector<const SCREEN *> out;
        for (int i = 0; i < kHistoryLines; i++)
            if (output_history[i].len == kZaduvLine) out.push_back(&output_history[i]);
        return out;
    }
    static GB_SCREEN Decode(const SCREEN *line) {
        GB_SCREEN g;
        std::memcpy(&g, line->s, sizeof g);
        return g;
    }
};

TEST_F(View, AnEmptyBookOpensAViewWithNoMoves) {
    LoadGB(nullptr, 0);
    ASSERT_NE(gb_game, nullptr);
    EXPECT_EQ(gb_game->type, 5);
    EXPECT_EQ(gb_game->play_side, 1);
    EXPECT_STREQ(gb_game->red, "Z-Aduv");
    EXPECT_STREQ(gb_game->black, "Z-Aduv");
    EXPECT_EQ(gb_game->game, -gb_game->board_no - 1);
    EXPECT_EQ(gb_game->use, 2);
    EXPECT_EQ(gb_game->total_entry, 2);
    // A second "G-Load" refuses.
    GAME *view = gb_game;
    const int beeps = plat::beep_count;
    LoadGB(nullptr, 0);
    EXPECT_EQ(gb_game, view);
    EXPECT_EQ(NewestLines(1)[0], "Z-Aduv has been loaded.");
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 12);
    EXPECT_EQ(plat::beep_count, beeps + 1);
}

TEST_F(View, AForcedLineIsShownWholeWithItsEndsRemark) {
    MergeLine(
        {"H2-E2", "H9-G7", "H0-G2", "B9-C7", "I0-H0", "I9-H9", "B0-C2", "A9-B9", "A0-B0", "H7-H3"},
        kRedBetter);
    LoadGB(nullptr, 0);
    ASSERT_NE(gb_game, nullptr);
    EXPECT_EQ(ViewText(gb_game), "H2-E2@18 H9-G7@36 H0-G2@54 B9-C7@72 I0-H0@90 I9-H9@108 "
                                 "B0-C2@126 A9-B9@144 A0-B0@162 H7-H3=30@180");
    EXPECT_EQ(gb_game->entry_now, 0);
}

TEST_F(View, AlternativesAreVariationsLabelledWithTheirScores) {
    ThreeOpenings();
    LoadGB(nullptr, 0);
    GAME *gp = gb_game;
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(ViewText(gp), "[ H2-E2=100@18 ] [ G3-G4=-30@72 ] [ H0-G2=30@126 ]");
    EXPECT_EQ(gp->entry_now, 0);
    EXPECT_EQ(gp->change, 0);

    // The first alternative chosen: its forced line follows.
    EXPECT_EQ(Choose(gp, 0), -1);
    EXPECT_EQ(ViewText(gp),
              "[* H2-E2=100@18 H9-G7@36 H0-G2=100@54 ] [ G3-G4=-30@72 ] [ H0-G2=30@126 ]");
    EXPECT_EQ(gp->entry_now, 2);

    // The second: what the first had loaded goes, the second's alternatives come.
    ToHere(gp, 0);
    EXPECT_EQ(Choose(gp, 1), -1);
    EXPECT_EQ(ViewText(gp), "[ H2-E2=100@18 ] [* G3-G4=-30@72 [ H9-G7=1@90 ] [ B9-C7=-30@108 ] ] "
                            "[ H0-G2=30@126 ]");
    EXPECT_EQ(gp->entry[gp->entry_now].move.f_pos, Square("G3"));
    EXPECT_EQ(gp->use, 2); // shown again
}

TEST_F(View, AMoveClickedInTheListingLoadsItsAlternative) {
    ThreeOpenings();
    LoadGB(nullptr, 0);
    GAME *gp = gb_game;
    ToHere(gp, 0);
    Choose(gp, 1);
    ListGame(gp, 1);
    // The row of H0-G2, the third alternative's move: its entry.
    int e = -1;
    for (int i = 0; i < gp->total_entry; i++)
        if (IsMove(gp->entry[i]) && gp->entry[i].move.f_pos == Square("H0") && gp->pos[i] == 126)
            e = i;
    ASSERT_GT(e, 0);
    GBToHere(gp, e);
    EXPECT_EQ(ViewText(gp), "[ H2-E2=100@18 ] [ G3-G4=-30@72 ] [* H0-G2=30@126 ]");
    EXPECT_EQ(gp->pos[gp->entry_now], 126);
    // A move the user made on the view is no book move: the listing refuses until "G-Save".
    gp->change = 1;
    ListGame(gp, 1);
    SCREEN row{};
    for (int i = kHistoryLines - 1; i >= 0 && row.len != kListingRow; i--)
        if (output_history[i].len == kListingRow) row = output_history[i];
    ASSERT_EQ(row.len, kListingRow);
    OUTPUT_ENTRY oe;
    std::memcpy(&oe, row.s, sizeof oe);
    ASSERT_NE(click_listing_row, nullptr);
    click_listing_row(oe.x1[0] + 5, &row);
    EXPECT_EQ(NewestLines(1)[0], "There are moves not saved on disk. 'G-Save' it first.");
}

TEST_F(View, AViewOpenDuringAMergeIsBuiltAgain) {
    ThreeOpenings();
    LoadGB(nullptr, 0);
    EXPECT_EQ(ViewText(gb_game), "[ H2-E2=100@18 ] [ G3-G4=-30@72 ] [ H0-G2=30@126 ]");
    MergeLine({"I3-I4"}, kBalanced);
    ASSERT_NE(gb_game, nullptr);
    EXPECT_EQ(ViewText(gb_game),
              "[ H2-E2=100@18 ] [ G3-G4=-30@72 ] [ H0-G2=30@126 ] [ I3-I4=1@144 ]");
}

// A record no line has valued yet (a merge stopped before its valuation) claims no result.
TEST_F(View, ARecordNotValuedIsShownAsSuch) {
    LeaveBook();
    EnterTempDir();
    WriteFile("Z-Aduv.dat", Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, kNone, 0) +
                                Rec(7, 24, 1, 18, 0, 0, kNone, 0));
    OpenGBook();
    LoadGB(nullptr, 0);
    EXPECT_EQ(ViewText(gb_game), "H2-E2@18 H9-G7=none@36");
    EXPECT_FALSE(Shown("Score in GB is error"));
}

TEST_F(View, ZaduvLinesShowTheBookAndSwitchItsLinesOnAndOff) {
    ThreeOpenings();
    LoadGB(nullptr, 0);
    GAME *gp = gb_game;
    ListGame(gp, 1);
    std::vector<const SCREEN *> lines = ZaduvLines();
    ASSERT_EQ(lines.size(), 3u);
    const int32_t pos[3] = {18, 72, 126};
    const int score[3] = {100, -30, 30};
    for (int k = 0; k < 3; k++) {
        GB_SCREEN g = Decode(lines[k]);
        EXPECT_EQ(g.gp, gp);
        EXPECT_EQ(g.gb_len, gb_len);
        EXPECT_EQ(g.pos, pos[k]);
        EXPECT_EQ(g.deep, 1);
        EXPECT_EQ(g.branch, k + 1);
        EXPECT_EQ(g.indent, 0);
        EXPECT_EQ(g.to_right, 0); // the view is on the right half: the window's left half
        EXPECT_EQ(+g.gi.score, score[k]);
    }
    // Drawn: the text in green for a score above 0, light red otherwise, on black; switched
    // off: cyan on dark grey.
    auto count = [](int c) {
        int n = 0;
        for (int y = 200; y < 216; y++)
            for (int x = 0; x < 320; x++) n += plat::frame[y][x] == c;
        return n;
    };
    struct Look {
        int k, text, ground;
    } looks[] = {{0, 2, 0}, {1, 12, 0}};
    for (const Look &l : looks) {
        setfillstyle(1, 5);
        bar(0, 200, 319, 215);
        ShowZaduvLine(0, 200, lines[l.k]);
        EXPECT_GT(count(l.text), 20) << l.k;
        EXPECT_EQ(count(5), 0) << l.k;
    }
    const int beeps = plat::beep_count;
    ClickZaduvLine(lines[1]);
    EXPECT_EQ(plat::beep_count, beeps);
    GBITEM gi;
    GBRead(72, &gi);
    EXPECT_EQ(gi.flag & 1, 1);
    EXPECT_EQ(RecText(BookBytes(), 4).substr(RecText(BookBytes(), 4).size() - 2), "f3");
    setfillstyle(1, 5);
    bar(0, 200, 319, 215);
    ShowZaduvLine(0, 200, lines[1]);
    EXPECT_GT(count(3), 20);
    EXPECT_GT(count(8), 1000);
    // Not while another program writes the book.
    const int holder = HoldLock("Z-Aduv.lck");
    ClickZaduvLine(lines[1]);
    EXPECT_EQ(NewestLines(1)[0], kZaduvBusy);
    GBRead(72, &gi);
    EXPECT_EQ(gi.flag & 1, 1);
    ReleaseLock(holder);
    lines = ZaduvLines();     // the message moved the history's lines
    ClickZaduvLine(lines[1]); // and on again
    GBRead(72, &gi);
    EXPECT_EQ(gi.flag & 1, 0);

    // A line made before the book changed is refused.
    MergeLine({"I3-I4"}, kBalanced);
    ClickZaduvLine(lines[0]);
    EXPECT_EQ(NewestLines(1)[0], "Please click \"List\" again.");
    GBRead(18, &gi);
    EXPECT_EQ(gi.flag & 1, 0);
    // Refused or done, a click gives the book's lock up.
    EXPECT_EQ(std::system("flock -n Z-Aduv.lck true"), 0);
}

TEST_F(View, AVariationMadeOnTheViewMustBeSavedFirst) {
    MergeLine({"H2-E2", "H9-G7"}, kRedWins);
    LoadGB(nullptr, 0);
    GAME *gp = gb_game;
    ToHere(gp, 1);
    Play(gp, {"B9-C7"}); // not in the book
    ListGame(gp, 1);
    std::vector<const SCREEN *> lines = ZaduvLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Decode(lines[0]).pos, 36);
    EXPECT_EQ(Decode(lines[1]).pos, 0);
    const int beeps = plat::beep_count;
    ClickZaduvLine(lines[1]);
    EXPECT_EQ(NewestLines(1)[0], "Please save this new branch first.");
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(std::system("flock -n Z-Aduv.lck true"), 0); // the lock is given up
}

} // namespace

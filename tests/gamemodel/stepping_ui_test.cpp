// The scroll bar and arrows beside a board, the window choosing a variation, "Update", and the
// remark of the position reached shown in the output window.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "chinesetext/output_window.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"
#include "support_game.h"

namespace {

void User(GAME *gp, const char *text) {
    ForwardMove(gp, Mv(gp->state, text), 0);
}

std::string Cursor(const GAME *gp) {
    return "at " + std::to_string(gp->entry_now) + " hand " + std::to_string(gp->hand_no) +
           " depth " + std::to_string(gp->branch_depth) + " branch " +
           std::to_string(gp->branch_now) + "/" + std::to_string(gp->total_branch);
}

class Arrows : public ::testing::Test {
  protected:
    void SetUp() override {
        AllocateHistory();
        InitialListing();
        MouseReset();
        SetFullRange();
        InitialBoardButtons();
        OH = 26;
        offset_oh = 0;
        no_echo_string = 0;
        setup.note_color = 2;
        for (int i = 0; i < kHistoryLines; i++) output_history[i] = SCREEN{{}, 7, 0};
        saved_ = game[0];
        saved_total_ = total_game;
        // m1 m2 (m3 m4 | m3') on the left half.
        gp_ = NewGame();
        gp_->type = 3;
        gp_->use = 1;
        gp_->game = -1;
        gp_->branch_now = gp_->total_branch = 1;
        for (const char *m : {"H2-E2", "H9-G7", "H0-G2", "B9-C7"}) User(gp_.get(), m);
        ToHere(gp_.get(), 2);
        User(gp_.get(), "B0-C2");
        ASSERT_EQ(Describe(gp_.get()), "B>10 m m B>6/2 m m E>3 B>9/2 m E>7 E>0");
        gp_->use = 3;
        game[0] = gp_.get();
        total_game = 1;
        lg = gp_.get();
        rg = nullptr;
        screen_flag = 3;
    }
    void TearDown() override {
        game[0] = saved_;
        total_game = saved_total_;
        lg = rg = nullptr;
        screen_flag = 0;
        asc_button = nullptr;
        pressed = 0;
        input_key = 0;
    }
    // One poll of the held button: pointer at (x, y), mouse code `code`.
    void Hold(ASCIIBUTTON &b, int code, int x = -1, int y = -1) {
        SetFullRange();
        SetXY(x < 0 ? (b.x1 + b.x2) / 2 : x, y < 0 ? (b.y1 + b.y2) / 2 : y);
        b.pressed = (char)code;
        asc_button = &b;
        pressed = code;
        input_key = (unsigned)code;
        mouse_clock = 0; // the auto-repeat lets this poll act
        ForwardBackward();
    }
    GamePtr gp_;
    GAME *saved_ = nullptr;
    int saved_total_ = 0;
};

TEST_F(Arrows, EachButtonAndMouseButtonStepsAsItShould) {
    enum { kUp, kDown, kTrack };
    struct {
        int from, what, code;
        const char *at;
    } cases[] = {
        {0, kUp, 1, "at 0 hand 0 depth 0 branch 1/1"},    // at the start: nothing to do
        {0, kDown, 1, "at 1 hand 1 depth 0 branch 1/1"},  // one forward
        {0, kDown, 4, "at 2 hand 2 depth 0 branch 1/1"},  // to the end of the segment
        {0, kTrack, 4, "at 5 hand 4 depth 1 branch 1/2"}, // the bottom: through the first group
        {5, kUp, 4, "at 4 hand 3 depth 1 branch 1/2"},    // to the segment's first move
        {4, kUp, 4, "at 2 hand 2 depth 0 branch 1/1"},    // already there: one further
        {4, kUp, 1, "at 2 hand 2 depth 0 branch 1/1"},    // back over the group's first move
        {4, kDown, 2, "at 8 hand 3 depth 1 branch 2/2"},  // the next variation
        {8, kUp, 2, "at 4 hand 3 depth 1 branch 1/2"},    // the previous one
        {8, kDown, 2, "at 4 hand 3 depth 1 branch 1/2"},  // the next: around to the first
        {2, kUp, 2, "at 1 hand 1 depth 0 branch 1/1"},    // no siblings: one back
        {2, kTrack, 2, "at 1 hand 1 depth 0 branch 1/1"},
        {1, kTrack, 1, "at 2 hand 2 depth 0 branch 1/1"},
    };
    for (const auto &c : cases) {
        ToHere(gp_.get(), c.from);
        ASCIIBUTTON &b = c.what == kUp     ? game_up_but[0]
                         : c.what == kDown ? game_down_but[2]
                                           : game_scroll_but[0];
        Hold(b, c.code, -1, c.what == kTrack ? b.y2 : -1);
        EXPECT_EQ(Cursor(gp_.get()), c.at) << c.from << " " << c.what << " " << c.code;
    }
}

TEST_F(Arrows, TrackWithBothButtonsGoesToItsPlaceInTheLine) {
    struct {
        int y, hand;
    } cases[] = {{115, 0}, {135, 0}, {190, 1}, {228, 2}, {265, 3}, {303, 4}, {341, 4}};
    for (const auto &c : cases) {
        ToHere(gp_.get(), 0);
        Hold(game_scroll_but[0], 4, 310, c.y);
        EXPECT_EQ(gp_->hand_no, c.hand) << c.y;
    }
}

TEST_F(Arrows, HeldArrowStepsAtTheRepeatPace) {
    ToHere(gp_.get(), 0);
    Hold(game_down_but[0], 1);
    EXPECT_EQ(gp_->hand_no, 1);
    ForwardBackward(); // the same poll again, at once: the clock says wait
    EXPECT_EQ(gp_->hand_no, 1);
    input_key = 0; // released
    ForwardBackward();
    EXPECT_EQ(gp_->bar_y, -1);
}

// Clicks through the button logic, as the main loop offers them: each right click on the
// down arrow goes on to the next variation, however quickly they follow one another (the
// switch redraws the window, the arrow under the pointer included).
TEST_F(Arrows, QuickRightClicksSwitchVariationEachTime) {
    ToHere(gp_.get(), 4); // in the first variation
    ASCIIBUTTON &down = game_down_but[0];
    down.pressed = 0; // nothing held, the repeat clock idle
    asc_button = nullptr;
    mouse_clock = 0;
    SetXY((down.x1 + down.x2) / 2, (down.y1 + down.y2) / 2);
    const char *after[] = {"at 8 hand 3 depth 1 branch 2/2", "at 4 hand 3 depth 1 branch 1/2",
                           "at 8 hand 3 depth 1 branch 2/2"};
    for (const char *want : after) {
        input_key = 2; // pressed with the right button
        EXPECT_EQ(Inside(&down), 1);
        input_key = 0; // released
        Inside(&down);
        EXPECT_EQ(Cursor(gp_.get()), want);
        EXPECT_EQ(asc_button, nullptr);
    }
}

TEST_F(Arrows, DraggedThumbStepsToItsPlace) {
    ToHere(gp_.get(), 0);
    ASCIIBUTTON &thumb = game_bar_but[0];
    thumb.y1 = 115;
    thumb.y2 = 134;
    gp_->bar_y = -1;
    Hold(thumb, 1, 310, 120); // the first event grips the thumb at its middle
    EXPECT_EQ(gp_->bar_y, 124);
    EXPECT_EQ(gp_->hand_no, 0);
    int x, y;
    GetXY(&x, &y);
    EXPECT_EQ(y, 124);
    Hold(thumb, 1, 310, 124 + 150); // dragged down 150 pixels
    EXPECT_EQ(thumb.y1, 265);
    EXPECT_EQ(gp_->bar_y, 274);
    EXPECT_EQ(gp_->hand_no, 2);     // (4 x (265 - 135) + 10) / 187
    Hold(thumb, 1, 310, 274 + 200); // beyond the track: the thumb stops at its bottom
    EXPECT_EQ(thumb.y1, 322);
    EXPECT_EQ(gp_->hand_no, 4);
    input_key = 0;
    ForwardBackward();
    EXPECT_EQ(gp_->bar_y, -1);
}

TEST_F(Arrows, RemarkOfThePositionReachedStandsAtTheTopOfTheWindow) {
    InsertRemark(gp_.get(), &gp_->remark_index[1], "Red opens with the cannon");
    const int top = kHistoryLines - OH;
    auto remark_on_top = [&] {
        EXPECT_EQ(std::string(output_history[top].s),
                  std::string(40, ' ') + "  1 ====================================");
        EXPECT_EQ(output_history[top].c, 15);
        EXPECT_EQ(std::string(output_history[top + 1].s),
                  std::string(40, ' ') + "Red opens with the cannon");
        EXPECT_EQ(output_history[top + 1].c, 2);
        for (int i = top + 2; i < kHistoryLines; i++) EXPECT_EQ(output_history[i].len, 0) << i;
    };
    ToHere(gp_.get(), 0);
    Hold(game_down_but[0], 1);
    ASSERT_EQ(gp_->entry_now, 1);
    remark_on_top();

    MarkHistory();
    Hold(game_down_but[0], 1); // no remark here: the one shown is pushed out
    EXPECT_EQ(std::string(output_history[top - 1].s), "-- mark --");
    Hold(game_up_but[0], 1);
    remark_on_top();
    Hold(game_up_but[0], 1);
    MarkHistory();
    Hold(game_down_but[0], 4); // past the remark to m2: nothing shown before, nothing written
    EXPECT_EQ(gp_->entry_now, 2);
    EXPECT_STREQ(LastLine(), "-- mark --");
}

// The window choosing a variation, opened by the down arrow at a branch point.
TEST_F(Arrows, ChoiceWindowPicksAVariationOrCloses) {
    struct {
        const char *script;
        const char *at;
    } cases[] = {
        {"click 390 45\n", "at 8 hand 3 depth 1 branch 2/2"},
        {"click 330 45\n", "at 4 hand 3 depth 1 branch 1/2"},
        {"click 500 45\nclick 330 15\n", "at 2 hand 2 depth 0 branch 1/1"}, // empty, then close
        {"key 0x011B\n", "at 2 hand 2 depth 0 branch 1/1"},                 // Esc
    };
    for (const auto &c : cases) {
        ToHere(gp_.get(), 2);
        std::memset(plat::frame, 0, sizeof plat::frame);
        // Esc last: a click that went wrong closes the window instead of waiting forever.
        ASSERT_EQ(LoadEvents("up\n" + std::string(c.script) + "key 0x011B\n"), "");
        Hold(game_down_but[0], 1);
        EXPECT_EQ(Cursor(gp_.get()), c.at) << c.script;
        EXPECT_EQ(no_echo_string, 0);
        int x, y;
        GetXY(&x, &y);
        EXPECT_EQ(x, 310); // the pointer is back on the arrow
        // The window is gone: the right half is the output window again.
        for (int yy = 30; yy < 380; yy += 7)
            for (int xx = 330; xx < 640; xx += 7)
                ASSERT_EQ(plat::frame[yy][xx], 0) << xx << " " << yy;
    }
}

TEST_F(Arrows, ChoiceWindowWaitsForTheOpeningPressToEnd) {
    // The arrow is still held when the window opens over the pointer's new place: its release
    // picks nothing; the click after it does.
    struct {
        const char *after; // commands once the press has ended
        const char *at;
    } cases[] = {
        {"", "at 2 hand 2 depth 0 branch 1/1"},
        {"click 390 45\n", "at 8 hand 3 depth 1 branch 2/2"},
    };
    for (const auto &c : cases) {
        ToHere(gp_.get(), 2);
        ASSERT_EQ(LoadEvents("down 1\nmove 365 45\nmove 366 46\nup\n" + std::string(c.after) +
                             "key 0x011B\n"),
                  "");
        GetInput(); // the script's first poll
        GetInput(); // the button goes down on the arrow
        Hold(game_down_but[0], 1);
        EXPECT_EQ(Cursor(gp_.get()), c.at) << c.after;
    }
}

TEST_F(Arrows, ChoiceWindowShowsTheFirstMoveOfEachVariation) {
    ToHere(gp_.get(), 2);
    ASSERT_EQ(LoadEvents("up\nshot " XQ_BUILD_DIR "/choose_branch.png\nkey 0x011B\n"), "");
    Hold(game_down_but[0], 1);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng(XQ_BUILD_DIR "/choose_branch.png", rgb, w, h));
    ASSERT_EQ(w, 640);
    // Two red horse glyphs (colour 12) at the first two places, nothing at the third.
    uint8_t red[3];
    plat::ShownRGB(12, red);
    auto has = [&](int x1, int y1, int x2, int y2, const uint8_t *c) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (std::memcmp(&rgb[3 * (y * w + x)], c, 3) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has(327, 35, 342, 50, red));
    EXPECT_TRUE(has(387, 35, 402, 50, red));
    EXPECT_FALSE(has(447, 35, 462, 50, red));
}

// Sixty variations of the first move: the window offers the fifty it has room for (the others
// are reached with the right button), and a place beyond them picks nothing.
TEST_F(Arrows, ChoiceWindowOffersWhatFits) {
    auto gp = NewGame();
    gp->type = 3;
    gp->use = 1;
    gp->game = -1;
    gp->branch_now = gp->total_branch = 1;
    for (int t = 0; t < 60; t++) {
        ToHere(gp.get(), 0);
        ForwardMove(gp.get(), MOVE{0, 81, 0, (uint8_t)t}, 0);
    }
    ToHere(gp.get(), 0);
    ASSERT_EQ(gp->total_entry, 2 + 3 * 60);
    gp->use = 3;
    game[0] = lg = gp.get();
    struct {
        const char *script;
        int entry;
    } cases[] = {
        {"click 572 346\n", 3 * 49 + 2},       // the fiftieth, last of the tenth row
        {"click 332 378\nclick 332 390\n", 0}, // below the rows: nothing; Esc closes
    };
    for (const auto &c : cases) {
        ToHere(gp.get(), 0);
        ASSERT_EQ(LoadEvents("up\n" + std::string(c.script) + "key 0x011B\n"), "");
        Hold(game_down_but[0], 1);
        EXPECT_EQ(gp->entry_now, c.entry) << c.script;
    }
    ToHere(gp.get(), 3 * 49 + 2);
    EXPECT_EQ(gp->branch_now, 50);
    Branch(gp.get(), 1);
    EXPECT_EQ(gp->branch_now, 51);
}

TEST_F(Arrows, UpdateGoesToTheEndOfTheFirstLineOrTheServer) {
    update_but[0].pressed = 1;
    asc_button = &update_but[0];
    SetXY(60, 10);
    ToHere(gp_.get(), 1);
    UpdateGame();
    EXPECT_EQ(Cursor(gp_.get()), "at 5 hand 4 depth 1 branch 1/2");
    update_but[0].pressed = 2;
    UpdateGame();
    EXPECT_EQ(Cursor(gp_.get()), "at 0 hand 0 depth 0 branch 1/1");
    update_but[0].pressed = 1;
    gp_->type = 0; // as a server game: to the server's position
    gp_->xqnt_entry_now = 8;
    UpdateGame();
    EXPECT_EQ(Cursor(gp_.get()), "at 8 hand 3 depth 1 branch 2/2");
}

// The whole picture: the game stepped into its second variation on the left board, listed
// with "List" beside it, then a click on a listed move; the shot is kept for a look.
TEST_F(Arrows, ListedBesideTheBoardAndClickedThrough) {
    EnterTempDir();
    std::filesystem::create_symlink(XQ_SHARE_DIR "/font.24", "font.24");
    ReadMoveFont(14, 0, setup.board_font);
    LeaveTempDir();
    InsertRemark(gp_.get(), &gp_->remark_index[8], "The horse instead");
    ToHere(gp_.get(), 4);
    Hold(game_down_but[0], 2); // the next variation: m3'
    ASSERT_EQ(gp_->entry_now, 8);
    SetXY(220, 25); // on "List"
    ListGame_();
    const int top = kHistoryLines - 12; // six header lines, rows and headers, the remark
    EXPECT_EQ(std::string(output_history[top].s), std::string(41, ' ') + "SUBJECT ");
    const SCREEN row = output_history[kHistoryLines - 4]; // m3 m4 of the first variation
    ASSERT_EQ(row.len, kListingRow);
    ASSERT_TRUE(plat::SavePng(XQ_BUILD_DIR "/listed_beside_board.png"));
    click_listing_row(504 + 10, &row); // slot 2: m3
    EXPECT_EQ(Cursor(gp_.get()), "at 4 hand 3 depth 1 branch 1/2");
    ASSERT_TRUE(plat::SavePng(XQ_BUILD_DIR "/listed_clicked.png"));
}

} // namespace

// The entry list, its branch markers, cursors, same-file marks and remark lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support_game.h"

namespace {

// Records and makes a move at the cursor, at the end of its line.
void Play(GAME *gp, const char *text) {
    MOVE mv = Mv(gp->state, text);
    ASSERT_EQ(InsertMove(gp, MakeMoveEntry(mv), gp->entry_now + 1, gp->state), 1);
    gp->state[mv.f_pos] = 0;
    gp->state[mv.t_pos] = mv.f_pce;
    gp->entry_now++;
    gp->hand_no++;
    gp->total_no++;
}

// Takes back the move at the cursor (entries stay).
void StepBack(GAME *gp) {
    const MOVE &mv = gp->entry[gp->entry_now].move;
    gp->state[mv.f_pos] = mv.f_pce;
    gp->state[mv.t_pos] = mv.t_pce;
    gp->entry_now = (int16_t)PreviousMove(gp, gp->entry_now - 1);
    gp->hand_no--;
}

// m1 m2 m3, a step back to m2, then m3' as a second variation.
GamePtr ExampleGame() {
    auto gp = NewGame();
    Play(gp.get(), "H2-E2");
    Play(gp.get(), "H9-G7");
    Play(gp.get(), "H0-G2");
    StepBack(gp.get());
    EXPECT_EQ(InsertBranch(gp.get(), 0), 1);
    Play(gp.get(), "B0-C2");
    return gp;
}

TEST(GameRecord, RecordLayoutsAreThoseOfTheFiles) {
    EXPECT_EQ(sizeof(MOVE), 4u);
    EXPECT_EQ(sizeof(MOVE_ENTRY), 4u);
    EXPECT_EQ(sizeof(REMARK), 43u);
    MOVE_ENTRY e = MakeMarker(kBeginMarker, 2, 0x0305);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&e);
    EXPECT_EQ(bytes[0], 100);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 0x05); // little-endian offset
    EXPECT_EQ(bytes[3], 0x03);
    EXPECT_EQ(e.move.f_pce, 100); // the first byte tells moves from markers
}

TEST(GameRecord, NewRecordHoldsTheOuterPair) {
    auto gp = NewGame();
    EXPECT_EQ(Describe(gp.get()), "B>1 E>0");
    for (int n = 0; n < 2; n++) EXPECT_EQ(FirstSibling(gp.get(), n), 0);
    TotalBranchBranchNow(gp.get(), 0);
    EXPECT_EQ(gp->branch_now, 1);
    EXPECT_EQ(gp->total_branch, 1);
    TotalHand_no(gp.get());
    EXPECT_EQ(gp->total_no, 0);
}

TEST(GameRecord, SecondVariationMakesTheExampleTable) {
    auto gp = ExampleGame();
    EXPECT_EQ(Describe(gp.get()), "B>9 m m B>5/2 m E>3 B>8/2 m E>6 E>0");
    EXPECT_EQ(gp->entry[7].move.f_pos, Sq("B0"));
    EXPECT_EQ(gp->entry_now, 7);
    EXPECT_EQ(gp->branch_depth, 1);
    EXPECT_EQ(gp->branch_now, 2);
    EXPECT_EQ(gp->total_branch, 2);

    TotalBranchBranchNow(gp.get(), 7);
    EXPECT_EQ(gp->branch_now, 2);
    EXPECT_EQ(gp->total_branch, 2);
    TotalBranchBranchNow(gp.get(), 4);
    EXPECT_EQ(gp->branch_now, 1);
    EXPECT_EQ(gp->total_branch, 2);
    TotalBranchBranchNow(gp.get(), 2);
    EXPECT_EQ(gp->branch_now, 1);
    EXPECT_EQ(gp->total_branch, 1);

    struct {
        int n, previous, first_sibling, begin_branch;
    } cases[] = {
        {7, 7, 3, 6}, {6, 2, 3, 6}, {5, 2, 3, 3}, {4, 4, 3, 3},
        {3, 2, 3, 3}, {2, 2, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PreviousMove(gp.get(), c.n), c.previous) << c.n;
        EXPECT_EQ(FirstSibling(gp.get(), c.n), c.first_sibling) << c.n;
        EXPECT_EQ(BeginBranch(gp.get(), c.n), c.begin_branch) << c.n;
    }
}

TEST(GameRecord, ServerBranchGoesFirstAndMovesTheOtherCursor) {
    auto gp = NewGame();
    Play(gp.get(), "H2-E2");
    Play(gp.get(), "H9-G7");
    Play(gp.get(), "H0-G2");
    gp->xqnt_entry_now = 2; // the server took back to m2
    gp->xqnt_no = 2;
    gp->entry_now = 3; // the user looks at m3
    ASSERT_EQ(InsertBranch(gp.get(), 1), 1);
    EXPECT_EQ(Describe(gp.get()), "B>8 m m B>4/2 E>3 B>7/2 m E>5 E>0");
    EXPECT_EQ(gp->hand_no, 3);
    EXPECT_EQ(gp->xqnt_entry_now, 3); // on the new, first group
    EXPECT_EQ(gp->entry_now, 6);      // still on m3
    EXPECT_EQ(gp->entry[6].move.f_pos, Sq("H0"));
    EXPECT_EQ(gp->branch_depth, 0); // the shown cursor's bookkeeping is not touched
}

TEST(GameRecord, UserBranchAtAnExistingSplitGoesLast) {
    auto gp = ExampleGame();
    gp->entry_now = 2; // back at m2, where the two variations split
    gp->hand_no = 2;
    gp->branch_depth = 0;
    ASSERT_EQ(InsertBranch(gp.get(), 0), 1);
    EXPECT_EQ(Describe(gp.get()), "B>11 m m B>5/2 m E>3 B>8/2 m E>6 B>10/2 E>9 E>0");
    EXPECT_EQ(gp->entry_now, 9);
    EXPECT_EQ(gp->branch_now, 3);
    EXPECT_EQ(gp->total_branch, 3);
    EXPECT_EQ(gp->branch_depth, 1);
}

TEST(GameRecord, LeavingAGroupStepsBackToItsBranchPoint) {
    auto gp = ExampleGame(); // cursor on m3' (entry 7), hand_no 3
    ChangeBranch(gp.get(), 7, -1);
    EXPECT_EQ(gp->hand_no, 2);
    EXPECT_EQ(gp->entry_now, 3); // the first group's begin marker
    EXPECT_EQ(gp->total_no, 3);  // hand_no + m3 of the first group
    EXPECT_EQ(gp->branch_depth, 0);
    EXPECT_EQ(gp->branch_now, 1);
    EXPECT_EQ(gp->total_branch, 1);
}

TEST(GameRecord, TotalNoPassesIntoTheFirstGroups) {
    auto gp = ExampleGame();
    gp->entry_now = 0;
    gp->hand_no = 0;
    TotalHand_no(gp.get());
    EXPECT_EQ(gp->total_no, 3); // m1 m2 and m3 of the first group
}

TEST(GameRecord, FullListRefusesBeginMarkersFirst) {
    auto gp = NewGame();
    MOVE_ENTRY mv = MakeMoveEntry(Mv(gp->state, "H2-E2"));
    while (gp->total_entry < 697) ASSERT_EQ(InsertMove(gp.get(), mv, 1, gp->state), 1);
    EXPECT_EQ(gp->entry[0].branch.offset, 696);

    MarkHistory();
    std::string before = Snapshot(gp.get());
    EXPECT_EQ(InsertMove(gp.get(), MakeMarker(kBeginMarker, 0, 5), 3, gp->state), 0);
    EXPECT_STREQ(LastLine(), "Too many move entries.");
    EXPECT_EQ(LastColour(), 4);
    EXPECT_EQ(before, Snapshot(gp.get()));

    EXPECT_EQ(InsertMove(gp.get(), mv, 1, gp->state), 1);
    while (gp->total_entry < 700) ASSERT_EQ(InsertMove(gp.get(), mv, 1, gp->state), 1);
    MarkHistory();
    before = Snapshot(gp.get());
    EXPECT_EQ(InsertMove(gp.get(), mv, 1, gp->state), 0);
    EXPECT_EQ(InsertMove(gp.get(), MakeMarker(kEndMarker, 0, 0), 1, gp->state), 0);
    EXPECT_STREQ(LastLine(), "Too many move entries.");
    EXPECT_EQ(before, Snapshot(gp.get()));
}

TEST(GameRecord, RefusedBranchLeavesListAndCursorsAlone) {
    auto gp = NewGame();
    Play(gp.get(), "H2-E2");
    Play(gp.get(), "H9-G7");
    MOVE_ENTRY mv = MakeMoveEntry(Mv(gp->state, "H0-G2"));
    while (gp->total_entry < 695) ASSERT_EQ(InsertMove(gp.get(), mv, 3, gp->state), 1);
    gp->entry_now = 1; // a branch here needs the wrapping pair and the new pair
    gp->hand_no = 1;
    MarkHistory();
    std::string before = Snapshot(gp.get());
    EXPECT_EQ(InsertBranch(gp.get(), 0), 0);
    EXPECT_STREQ(LastLine(), "Too many move entries.");
    EXPECT_EQ(before, Snapshot(gp.get()));

    gp->entry_now = 693; // at the end of the line only the new pair is needed
    EXPECT_EQ(InsertBranch(gp.get(), 0), 1);
}

TEST(GameRecord, SameFileMarksFrontRearAndMiddle) {
    struct {
        uint8_t piece_a, piece_b; // on A7 and A2 (ranks 2 and 7 of file 0)
        const char *from;
        int8_t mark;
    } cases[] = {
        {22, 23, "A7", 0x10}, {22, 23, "A2", 0x20}, // red: the smaller rank is in front
        {6, 7, "A7", 0x20},   {6, 7, "A2", 0x10},   // black: the larger rank is in front
        {22, 6, "A7", 0},     {26, 27, "A2", 0x20}, // a rook and a rook of the other side
        {4, 5, "A7", 0},                            // elephants carry no mark
    };
    for (const auto &c : cases) {
        auto gp = NewGame();
        std::memset(gp->state, 0, kSquares);
        gp->state[Sq("E9")] = 1;
        gp->state[Sq("E0")] = 17;
        gp->state[Sq("A7")] = c.piece_a;
        gp->state[Sq("A2")] = c.piece_b;
        MOVE mv{gp->state[Sq(c.from)], (uint8_t)Sq(c.from), 0, (uint8_t)(Sq(c.from) + 1)};
        ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(mv), 1, gp->state), 1);
        EXPECT_EQ(gp->current_branch_abc[1], c.mark) << int(c.piece_a) << " " << c.from;
    }

    // Three red pawns on file 4: front, middle, rear; a marker carries no mark.
    auto gp = NewGame();
    std::memset(gp->state, 0, kSquares);
    gp->state[Sq("D9")] = 1;
    gp->state[Sq("E0")] = 17;
    gp->state[Sq("E7")] = 28;
    gp->state[Sq("E6")] = 29;
    gp->state[Sq("E5")] = 30;
    const char *from[] = {"E7", "E6", "E5"};
    const int8_t mark[] = {0x10, 0x30, 0x20};
    for (int i = 0; i < 3; i++) {
        MOVE mv{gp->state[Sq(from[i])], (uint8_t)Sq(from[i]), 0, (uint8_t)(Sq(from[i]) - 9)};
        ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(mv), 1, gp->state), 1);
        EXPECT_EQ(gp->current_branch_abc[1], mark[i]) << from[i];
    }
    gp->current_branch_abc[1] = 0x7F;
    ASSERT_EQ(InsertBeginEnd(gp.get(), 1, 2), 1);
    EXPECT_EQ(gp->current_branch_abc[1], 0);
    EXPECT_EQ(gp->current_branch_abc[3], 0x7F); // moved up with its entry
}

TEST(GameRecord, InsertMoveCarriesTheParallelArrays) {
    auto gp = ExampleGame();
    for (int i = 0; i < gp->total_entry; i++) {
        gp->pos[i] = 1000 + i;
        gp->remark_index[i] = 0;
    }
    gp->remark_index[4] = 7;
    MOVE_ENTRY mv = MakeMoveEntry(Mv(gp->state, "A3-A4"));
    ASSERT_EQ(InsertMove(gp.get(), mv, 4, gp->state), 1);
    EXPECT_EQ(gp->remark_index[4], 0);
    EXPECT_EQ(gp->remark_index[5], 7);
    EXPECT_EQ(gp->pos[5], 1004);
    EXPECT_EQ(gp->pos[10], 1009);
    EXPECT_EQ(gp->pos[4], 1004); // the new entry's pos keeps the old value
}

TEST(GameRecord, DeleteEntryRelinksTheMarkers) {
    auto gp = ExampleGame();
    DeleteEntry(gp.get(), 4); // m3
    EXPECT_EQ(Describe(gp.get()), "B>8 m m B>4/2 E>3 B>7/2 m E>5 E>0");
    DeleteEntry(gp.get(), 3); // the empty group's begin, then its end
    DeleteEntry(gp.get(), 3);
    EXPECT_EQ(Describe(gp.get()), "B>6 m m B>5/2 m E>3 E>0");
    EXPECT_EQ(gp->remark_index[gp->total_entry], 0);
}

// Adds text as the remark of entry i.
void Remark(GAME *gp, int i, const char *text) {
    InsertRemark(gp, &gp->remark_index[i], text);
}

TEST(GameRecord, RemarkOfAHundredBytesTakesThreeLines) {
    auto gp = NewGame();
    std::string text(100, 'x');
    for (int i = 0; i < 100; i++) text[i] = (char)('0' + i % 10);
    Remark(gp.get(), 0, "");
    EXPECT_EQ(gp->total_remark, 1);
    EXPECT_EQ(gp->remark_index[0], 0);
    EXPECT_EQ(gp->change, 0);

    Remark(gp.get(), 1, text.c_str());
    ASSERT_EQ(gp->total_remark, 4);
    EXPECT_EQ(gp->remark_index[1], 1);
    EXPECT_EQ(std::string(gp->remark[1].rem), text.substr(0, 40));
    EXPECT_EQ(std::string(gp->remark[2].rem), text.substr(40, 40));
    EXPECT_EQ(std::string(gp->remark[3].rem), text.substr(80));
    EXPECT_EQ(gp->remark[1].final + gp->remark[2].final, 0);
    EXPECT_EQ(gp->remark[3].final, 1);
    EXPECT_EQ(gp->change, 1);
}

TEST(GameRecord, RemarkLinesNeverSplitACharacter) {
    struct {
        std::string text;
        std::vector<size_t> lines; // byte lengths
    } cases[] = {
        {std::string(39, 'a') + "\xA4\x40" + "bc", {39, 4}}, // the 40th byte would be a lead
        {std::string(38, 'a') + "\xA4\x40" + "bc", {40, 2}}, // the character ends on 40
        {std::string(40, 'a'), {40}},
        {std::string(39, 'a'), {39}},
        {std::string(50, '\xA4'), {40, 10}},
    };
    for (const auto &c : cases) {
        auto gp = NewGame();
        Remark(gp.get(), 2, c.text.c_str());
        ASSERT_EQ(gp->total_remark, c.lines.size() + 1) << c.text;
        size_t at = 0;
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(std::string(gp->remark[i + 1].rem), c.text.substr(at, c.lines[i]));
            at += c.lines[i];
        }
    }
}

TEST(GameRecord, RemarkGrowsInPlaceAndRenumbersTheOthers) {
    auto gp = NewGame();
    Remark(gp.get(), 1, "first");
    Remark(gp.get(), 2, "second");
    Remark(gp.get(), 1, std::string(50, 'y').c_str()); // two more lines after "first"
    ASSERT_EQ(gp->total_remark, 5);
    EXPECT_EQ(gp->remark_index[1], 1);
    EXPECT_EQ(gp->remark_index[2], 4);
    EXPECT_STREQ(gp->remark[1].rem, "first");
    EXPECT_EQ(gp->remark[1].final, 0);
    EXPECT_EQ(std::string(gp->remark[2].rem), std::string(40, 'y'));
    EXPECT_EQ(gp->remark[3].final, 1);
    EXPECT_STREQ(gp->remark[4].rem, "second");
    EXPECT_EQ(gp->remark[4].final, 1);
}

TEST(GameRecord, FullRemarkBlockKeepsWhatFits) {
    auto gp = NewGame();
    std::string text(700 * 40, 'r');
    MarkHistory();
    Remark(gp.get(), 1, text.c_str());
    EXPECT_STREQ(LastLine(), "Too many remark");
    EXPECT_EQ(LastColour(), 4);
    ASSERT_EQ(gp->total_remark, 699);
    EXPECT_EQ(gp->remark[698].final, 1);
    EXPECT_EQ(gp->remark[697].final, 0);
    Remark(gp.get(), 2, "more");
    EXPECT_EQ(gp->remark_index[2], 0);
    EXPECT_EQ(gp->total_remark, 699);
}

TEST(GameRecord, DeleteEntryTakesItsRemarkAlong) {
    auto gp = NewGame();
    Play(gp.get(), "H2-E2");
    Play(gp.get(), "H9-G7");
    Play(gp.get(), "H0-G2");
    Remark(gp.get(), 3, "after");
    Remark(gp.get(), 0, "start");
    Remark(gp.get(), 2, std::string(100, 'z').c_str()); // three lines, 3..5
    Remark(gp.get(), 1, "one");
    ASSERT_EQ(gp->remark_index[2], 3);
    ASSERT_EQ(gp->total_remark, 7);

    DeleteEntry(gp.get(), 2);
    EXPECT_EQ(Describe(gp.get()), "B>3 m m E>0");
    EXPECT_EQ(gp->total_remark, 4);
    EXPECT_EQ(gp->remark_index[0], 2);
    EXPECT_EQ(gp->remark_index[1], 3); // was 6
    EXPECT_EQ(gp->remark_index[2], 1); // the entry that moved down into 2
    EXPECT_EQ(gp->remark_index[3], 0);
    EXPECT_STREQ(gp->remark[1].rem, "after");
    EXPECT_STREQ(gp->remark[2].rem, "start");
    EXPECT_STREQ(gp->remark[3].rem, "one");
    EXPECT_EQ(gp->remark[3].final, 1);
}

} // namespace

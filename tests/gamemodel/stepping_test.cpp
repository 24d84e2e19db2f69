// Replaying to an entry, deleting moves, and the moves of the user and of the server at the
// two cursors.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "support_game.h"

namespace {

// The user's move at the shown cursor.
void User(GAME *gp, const char *text) {
    ForwardMove(gp, Mv(gp->state, text), 0);
}
// The server's move at the server cursor.
void Server(GAME *gp, const char *text) {
    ForwardMove(gp, Mv(gp->xqnt_state, text), 1);
}
// A local game (not drawn) with the moves played one after the other.
GamePtr Local(std::initializer_list<const char *> moves) {
    auto gp = NewGame();
    gp->type = 3;
    gp->use = 1;
    gp->game = -1;
    gp->branch_now = gp->total_branch = 1; // on the main line: one line of one
    for (const char *m : moves) User(gp.get(), m);
    return gp;
}
// A server game that is observed (not drawn).
GamePtr Observed() {
    auto gp = NewGame();
    gp->type = 0;
    gp->use = 1;
    gp->game = 17;
    gp->branch_now = gp->total_branch = 1;
    return gp;
}

// An observed game whose server played m1 m2 and took m2 back; the user followed.
GamePtr TakenBack() {
    auto gp = Observed();
    Server(gp.get(), "H2-E2");
    Server(gp.get(), "H9-G7");
    BackwardMove(gp.get(), 1);
    return gp;
}

// The position after the moves, from the initial one.
std::string After(std::initializer_list<const char *> moves) {
    uint8_t board[kSquares];
    std::memcpy(board, init_state, kSquares);
    for (const char *m : moves) {
        MOVE mv = Mv(board, m);
        board[mv.f_pos] = 0;
        board[mv.t_pos] = mv.f_pce;
    }
    return std::string(board, board + kSquares);
}
std::string Board(const uint8_t *board) {
    return std::string(board, board + kSquares);
}

// The cursor's bookkeeping in one string: entry, half-moves, line length, depth, sibling place.
std::string Cursor(const GAME *gp) {
    return "at " + std::to_string(gp->entry_now) + " hand " + std::to_string(gp->hand_no) + " of " +
           std::to_string(gp->total_no) + " depth " + std::to_string(gp->branch_depth) +
           " branch " + std::to_string(gp->branch_now) + "/" + std::to_string(gp->total_branch);
}

// m1 m2 m3 with m3' as a second variation, the cursor on m3' (the table of the record's layout).
GamePtr Example() {
    auto gp = Local({"H2-E2", "H9-G7", "H0-G2"});
    BackwardMove(gp.get(), -1);
    User(gp.get(), "B0-C2");
    return gp;
}

TEST(ToHere, ReplaysIntoAVariationAndBackToTheMainLine) {
    auto gp = Example();
    EXPECT_EQ(Describe(gp.get()), "B>9 m m B>5/2 m E>3 B>8/2 m E>6 E>0");
    ToHere(gp.get(), 4);
    EXPECT_EQ(Cursor(gp.get()), "at 4 hand 3 of 3 depth 1 branch 1/2");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7", "H0-G2"}));
    ToHere(gp.get(), 7);
    EXPECT_EQ(Cursor(gp.get()), "at 7 hand 3 of 3 depth 1 branch 2/2");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7", "B0-C2"}));
    ToHere(gp.get(), 2); // back on the main line: one line of one
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 3 depth 0 branch 1/1");
    ToHere(gp.get(), 6); // a begin marker: the branch point inside the second group
    EXPECT_EQ(Cursor(gp.get()), "at 6 hand 2 of 3 depth 1 branch 2/2");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
    ToHere(gp.get(), -5);
    EXPECT_EQ(Cursor(gp.get()), "at 0 hand 0 of 3 depth 0 branch 1/1");
    EXPECT_EQ(Board(gp->state), After({}));
    EXPECT_EQ(Board(gp->xqnt_state), After({})); // the server's board is not touched
    EXPECT_EQ(gp->use, 1);
}

TEST(ToHere, BrokenLinksEndTheWalk) {
    struct {
        int entry, offset;
    } cases[] = {{3, 2}, {3, 3}, {3, 900}, {6, 0}};
    for (const auto &c : cases) {
        auto gp = Example();
        gp->entry[c.entry].branch.offset = (uint16_t)c.offset;
        ToHere(gp.get(), 7); // returns, stops at the broken marker
        EXPECT_LE(gp->entry_now, 7) << c.entry << " " << c.offset;
        EXPECT_LT(gp->hand_no, 4);
    }
}

TEST(DeleteMove, LaterVariationGoesAndTheOtherIsUnwrapped) {
    auto gp = Example(); // cursor on m3' (entry 7), two variations
    gp->change = 0;
    DeleteMove(gp.get());
    EXPECT_EQ(Describe(gp.get()), "B>4 m m m E>0");
    EXPECT_EQ(gp->total_entry, 5);
    EXPECT_EQ(gp->entry[3].move.f_pos, Sq("H0"));
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 3 depth 0 branch 1/1");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
    EXPECT_EQ(gp->change, 1);
}

TEST(DeleteMove, WhatGoesAndWhereTheReplayStops) {
    struct {
        const char *what;
        GamePtr (*make)();
        int cursor;
        const char *list, *at;
    } cases[] = {
        {"main line from m2",
         [] {
             return Local({"H2-E2", "H9-G7", "H0-G2"});
         },
         2, "B>2 m E>0", "at 1 hand 1 of 1 depth 0 branch 1/1"},
        {"first of two groups", Example, 4, "B>4 m m m E>0", "at 2 hand 2 of 3 depth 0 branch 1/1"},
        {"second move of a group",
         [] {
             auto gp = Example();
             ToHere(gp.get(), 4);
             User(gp.get(), "H7-H3");
             return gp;
         },
         5, "B>9 m m B>5/2 m E>3 B>8/2 m E>6 E>0", "at 4 hand 3 of 3 depth 1 branch 1/2"},
        {"middle of three groups",
         [] {
             auto gp = Example();
             ToHere(gp.get(), 2);
             User(gp.get(), "A0-A1");
             return gp;
         },
         7, "B>9 m m B>5/2 m E>3 B>8/2 m E>6 E>0", "at 2 hand 2 of 3 depth 0 branch 1/1"},
        {"everything from the start", Example, 0, "B>1 E>0", "at 0 hand 0 of 0 depth 0 branch 1/1"},
        {"from the start when the first move has variations",
         [] {
             auto gp = Local({"H2-E2"});
             BackwardMove(gp.get(), -1);
             User(gp.get(), "B2-E2");
             return gp;
         },
         0, "B>1 E>0", "at 0 hand 0 of 0 depth 0 branch 1/1"},
    };
    for (const auto &c : cases) {
        auto gp = c.make();
        ToHere(gp.get(), c.cursor);
        DeleteMove(gp.get());
        EXPECT_EQ(Describe(gp.get()), c.list) << c.what;
        EXPECT_EQ(Cursor(gp.get()), c.at) << c.what;
    }
}

TEST(DeleteMove, ServerCursorFollowsTheEntriesOrTheReplay) {
    auto gp = Local({"H2-E2", "H9-G7", "H0-G2", "B9-C7"});
    gp->xqnt_entry_now = 4;
    ToHere(gp.get(), 3);
    DeleteMove(gp.get()); // m3 and m4 go, the server's position with them
    EXPECT_EQ(gp->xqnt_entry_now, 2);
    EXPECT_EQ(Board(gp->xqnt_state), After({"H2-E2", "H9-G7"}));

    gp = Example();
    gp->xqnt_entry_now = 7; // on m3', behind the first group
    ToHere(gp.get(), 4);
    DeleteMove(gp.get());
    EXPECT_EQ(Describe(gp.get()), "B>4 m m m E>0");
    EXPECT_EQ(gp->xqnt_entry_now, 3);
}

TEST(ForwardMove, UserMoveAtTheEndOfItsLine) {
    auto gp = Local({"H2-E2"});
    EXPECT_EQ(Describe(gp.get()), "B>2 m E>0");
    EXPECT_EQ(Cursor(gp.get()), "at 1 hand 1 of 1 depth 0 branch 1/1");
    EXPECT_EQ(gp->change, 1);
    EXPECT_EQ(mv.f_pce, 27);
    EXPECT_EQ(mv.t_pce, 0);
    EXPECT_EQ(Board(gp->state), After({"H2-E2"}));
    User(gp.get(), "H9-G7");
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 2 depth 0 branch 1/1");
    EXPECT_EQ(gp->entry[2].move.f_pce, 9);
}

TEST(ForwardMove, UserMoveEqualToAContinuationEntersIt) {
    struct {
        const char *move, *at;
        int entries;
    } cases[] = {
        {"H0-G2", "at 4 hand 3 of 3 depth 1 branch 1/2", 10},  // heads the first group
        {"B0-C2", "at 7 hand 3 of 3 depth 1 branch 2/2", 10},  // heads the second group
        {"A0-A1", "at 10 hand 3 of 3 depth 1 branch 3/3", 13}, // a third group
    };
    for (const auto &c : cases) {
        auto gp = Example();
        ToHere(gp.get(), 2);
        MarkHistory();
        User(gp.get(), c.move);
        EXPECT_EQ(Cursor(gp.get()), c.at) << c.move;
        EXPECT_EQ(gp->total_entry, c.entries) << c.move;
        if (c.entries == 10) {
            EXPECT_STREQ(LastLine(), "Here is a same move!");
            EXPECT_EQ(LastColour(), 12);
        }
    }
    // A plain continuation, no variation.
    auto gp = Local({"H2-E2", "H9-G7"});
    ToHere(gp.get(), 1);
    User(gp.get(), "H9-G7");
    EXPECT_EQ(Describe(gp.get()), "B>3 m m E>0");
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 2 depth 0 branch 1/1");
}

// m1 m2 (m3 m4 | m3'), back to m3, then m4': a variation inside a variation. The server cursor
// stands before, inside or behind the group that is split.
TEST(ForwardMove, VariationInsideAVariation) {
    struct {
        int server_before, server_after;
    } cases[] = {{2, 2}, {5, 6}, {8, 13}};
    for (const auto &c : cases) {
        auto gp = Local({"H2-E2", "H9-G7", "H0-G2", "B9-C7"});
        ToHere(gp.get(), 2);
        User(gp.get(), "B0-C2");
        ASSERT_EQ(Describe(gp.get()), "B>10 m m B>6/2 m m E>3 B>9/2 m E>7 E>0");
        gp->xqnt_entry_now = (int16_t)c.server_before;
        ToHere(gp.get(), 4);
        EXPECT_EQ(Cursor(gp.get()), "at 4 hand 3 of 4 depth 1 branch 1/2");
        User(gp.get(), "A6-A5");
        EXPECT_EQ(Describe(gp.get()),
                  "B>15 m m B>11/2 m B>7/3 m E>5 B>10/3 m E>8 E>3 B>14/2 m E>12 E>0");
        EXPECT_EQ(Cursor(gp.get()), "at 9 hand 4 of 4 depth 2 branch 2/2");
        EXPECT_EQ(gp->entry[6].move.f_pos, Sq("B9")); // m4, now in the first inner group
        EXPECT_EQ(gp->entry[9].move.f_pos, Sq("A6"));
        EXPECT_EQ(gp->entry[13].move.f_pos, Sq("B0"));
        EXPECT_EQ(gp->xqnt_entry_now, c.server_after) << c.server_before;
        EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7", "H0-G2", "A6-A5"}));
        // The walk back and forth through the tree agrees with the list.
        ToHere(gp.get(), 6);
        EXPECT_EQ(Cursor(gp.get()), "at 6 hand 4 of 4 depth 2 branch 1/2");
        ToHere(gp.get(), 13);
        EXPECT_EQ(Cursor(gp.get()), "at 13 hand 3 of 3 depth 1 branch 2/2");
    }
}

TEST(ForwardMove, FullListRefusesWithTheGameNumber) {
    struct {
        int fill;    // entries in use
        bool branch; // the move would open a branch
        bool accepted;
    } cases[] = {
        {699, false, true},
        {700, false, false},
        {694, true, true},
        {695, true, false},
    };
    for (const auto &c : cases) {
        auto gp = Local({"H2-E2", "H9-G7"});
        gp->game = 3;
        // Padding: moves after a begin marker that ends the list's first line.
        while (gp->total_entry < c.fill)
            ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(Mv(gp->state, "A0-A1")),
                                 gp->total_entry - 1, gp->state),
                      1);
        ToHere(gp.get(), c.branch ? 1 : gp->total_entry - 2);
        MarkHistory();
        const int beeps = plat::beep_count;
        const std::string before = Snapshot(gp.get());
        User(gp.get(), c.branch ? "B0-C2" : "B9-C7");
        if (c.accepted) {
            EXPECT_NE(before, Snapshot(gp.get())) << c.fill;
        } else {
            EXPECT_EQ(before, Snapshot(gp.get())) << c.fill;
            EXPECT_STREQ(LastLine(), "Sorry, too many moves. I can not deal Game 3 now.");
            EXPECT_EQ(LastColour(), 12);
            EXPECT_EQ(plat::beep_count, beeps + 1);
        }
    }
}

TEST(ForwardMove, AFullListStillReplays) {
    auto gp = Local({"H2-E2", "H9-G7"});
    while (gp->total_entry < kMaxEntry)
        ASSERT_EQ(InsertMove(gp.get(), MakeMoveEntry(Mv(gp->state, "A0-A1")), 3, gp->state), 1);
    // From m2 on the list repeats one move; a replay to the last entry makes all of them.
    ToHere(gp.get(), kMaxEntry - 2);
    EXPECT_EQ(gp->entry_now, kMaxEntry - 2);
    EXPECT_EQ(gp->hand_no, kMaxEntry - 2);
}

TEST(ServerMove, MoveEqualToTheStoredOneIsNotStoredAgain) {
    auto gp = Observed();
    Server(gp.get(), "H2-E2");
    Server(gp.get(), "H9-G7");
    BackwardMove(gp.get(), 1); // the server takes m2 back
    EXPECT_EQ(gp->xqnt_entry_now, 1);
    EXPECT_EQ(gp->entry_now, 1);
    MarkHistory();
    Server(gp.get(), "H9-G7");
    EXPECT_STREQ(LastLine(), "Here is a same move!");
    EXPECT_EQ(LastColour(), 7); // a note, not an error
    EXPECT_EQ(Describe(gp.get()), "B>3 m m E>0");
    EXPECT_EQ(gp->xqnt_entry_now, 2);
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 2 depth 0 branch 1/1");
    EXPECT_EQ(gp->xqnt_no, 2);
    EXPECT_EQ(gp->total_xqnt_no, 4);
    EXPECT_EQ(Board(gp->xqnt_state), After({"H2-E2", "H9-G7"}));
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
}

TEST(ServerMove, DifferentMoveMakesANewFirstGroup) {
    // The user follows the server: both cursors go into the new group.
    auto gp = TakenBack();
    Server(gp.get(), "B9-C7");
    EXPECT_EQ(Describe(gp.get()), "B>8 m B>4/1 m E>2 B>7/1 m E>5 E>0");
    EXPECT_EQ(gp->entry[3].move.f_pos, Sq("B9")); // the server's move, first
    EXPECT_EQ(gp->entry[6].move.f_pos, Sq("H9")); // the earlier continuation, second
    EXPECT_EQ(gp->xqnt_entry_now, 3);
    EXPECT_EQ(Cursor(gp.get()), "at 3 hand 2 of 2 depth 1 branch 1/2");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "B9-C7"}));

    // The user looks at the earlier continuation: only the server's board moves, and the
    // user's cursor keeps standing on the same move, now in the second group.
    gp = TakenBack();
    ToHere(gp.get(), 2); // the user steps forward again, away from the server
    Server(gp.get(), "B9-C7");
    EXPECT_EQ(Describe(gp.get()), "B>8 m B>4/1 m E>2 B>7/1 m E>5 E>0");
    EXPECT_EQ(gp->xqnt_entry_now, 3);
    EXPECT_EQ(Cursor(gp.get()), "at 6 hand 2 of 2 depth 1 branch 2/2");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
    EXPECT_EQ(Board(gp->xqnt_state), After({"H2-E2", "B9-C7"}));
}

// A third server move at a split that exists already: the user stands on the first group's
// begin marker (inside it, no move made yet) and stays on that group, now the second one.
TEST(ServerMove, NewFirstGroupAtASplitLeavesTheUserInHisGroup) {
    auto gp = TakenBack();
    Server(gp.get(), "B9-C7");
    BackwardMove(gp.get(), 1);
    ASSERT_EQ(Describe(gp.get()), "B>8 m B>4/1 m E>2 B>7/1 m E>5 E>0");
    ToHere(gp.get(), 2);
    ASSERT_EQ(Cursor(gp.get()), "at 2 hand 1 of 2 depth 1 branch 1/2");
    Server(gp.get(), "A6-A5");
    EXPECT_EQ(Describe(gp.get()), "B>11 m B>4/1 m E>2 B>7/1 m E>5 B>10/1 m E>8 E>0");
    EXPECT_EQ(gp->entry[3].move.f_pos, Sq("A6")); // the server's move, first
    EXPECT_EQ(gp->xqnt_entry_now, 3);
    EXPECT_EQ(Cursor(gp.get()), "at 5 hand 1 of 2 depth 1 branch 2/3");
    EXPECT_EQ(gp->entry[6].move.f_pos, Sq("B9")); // the user's group goes on with B9-C7
    EXPECT_EQ(Board(gp->state), After({"H2-E2"}));
}

TEST(ServerMove, UserBehindTheServerSeesTheLineGrow) {
    auto gp = Observed();
    Server(gp.get(), "H2-E2");
    Server(gp.get(), "H9-G7");
    BackwardMove(gp.get(), 1); // a take-back makes total_xqnt_no odd
    Server(gp.get(), "H9-G7");
    ToHere(gp.get(), 1);
    Server(gp.get(), "H0-G2");
    EXPECT_EQ(Cursor(gp.get()), "at 1 hand 1 of 3 depth 0 branch 1/1");
    EXPECT_EQ(Board(gp->state), After({"H2-E2"}));
    ToHere(gp.get(), gp->xqnt_entry_now); // "Update"
    EXPECT_EQ(Board(gp->state), Board(gp->xqnt_state));
}

TEST(BackwardMove, ServerTakeBackMovesTheShownBoardOnlyWhenItFollows) {
    struct {
        bool follows;
        const char *at;
        std::string shown;
    } cases[] = {
        {true, "at 1 hand 1 of 2 depth 0 branch 1/1", After({"H2-E2"})},
        {false, "at 0 hand 0 of 2 depth 0 branch 1/1", After({})},
    };
    for (const auto &c : cases) {
        auto gp = Observed();
        Server(gp.get(), "H2-E2");
        Server(gp.get(), "H9-G7");
        if (!c.follows) ToHere(gp.get(), 0);
        BackwardMove(gp.get(), 1);
        EXPECT_EQ(Cursor(gp.get()), c.at);
        EXPECT_EQ(gp->xqnt_entry_now, 1);
        EXPECT_EQ(gp->xqnt_no, 1);
        EXPECT_EQ(gp->total_xqnt_no, 3);
        EXPECT_EQ(Board(gp->xqnt_state), After({"H2-E2"}));
        EXPECT_EQ(Board(gp->state), c.shown);
    }
}

TEST(BackwardMove, ServerTakeBackOutOfAGroupLeavesTheUsersDepthAlone) {
    auto gp = TakenBack();
    Server(gp.get(), "B9-C7"); // a new first group; the user follows into it
    ToHere(gp.get(), 6);       // the user looks at the second group
    EXPECT_EQ(Cursor(gp.get()), "at 6 hand 2 of 2 depth 1 branch 2/2");
    BackwardMove(gp.get(), 1); // the server leaves its group
    EXPECT_EQ(gp->xqnt_entry_now, 1);
    EXPECT_EQ(Cursor(gp.get()), "at 6 hand 2 of 2 depth 1 branch 2/2");

    // Following, the user leaves the group with the server.
    gp = TakenBack();
    Server(gp.get(), "B9-C7");
    BackwardMove(gp.get(), 1);
    EXPECT_EQ(Cursor(gp.get()), "at 1 hand 1 of 2 depth 0 branch 1/1");
}

TEST(BackwardMove, UndoInAGameWithoutAServerPositionTakesBackTheShownMove) {
    auto gp = Local({"H2-E2", "H9-G7"});
    BackwardMove(gp.get(), 1); // "undo" in a game file: the server cursor stands at 0
    EXPECT_EQ(gp->xqnt_entry_now, 0);
    EXPECT_EQ(Board(gp->xqnt_state), After({}));
    EXPECT_EQ(Cursor(gp.get()), "at 1 hand 1 of 2 depth 0 branch 1/1");
    EXPECT_EQ(Board(gp->state), After({"H2-E2"}));
}

TEST(BackwardMove, BackOverTheFirstMoveOfAVariationLeavesIt) {
    auto gp = Example(); // on m3', the first move of the second group
    BackwardMove(gp.get(), -1);
    EXPECT_EQ(Cursor(gp.get()), "at 2 hand 2 of 3 depth 0 branch 1/1");
    EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
    BackwardMove(gp.get(), -1);
    BackwardMove(gp.get(), -1);
    EXPECT_EQ(Cursor(gp.get()), "at 0 hand 0 of 3 depth 0 branch 1/1");
    const std::string before = Snapshot(gp.get());
    BackwardMove(gp.get(), -1); // nothing at the start
    EXPECT_EQ(before, Snapshot(gp.get()));
}

TEST(Branch, StepsCyclicallyThroughTheSiblings) {
    auto gp = Example();
    ToHere(gp.get(), 2);
    User(gp.get(), "A0-A1"); // a third group; the cursor on its move
    struct {
        int step, result;
        const char *at;
    } cases[] = {
        {1, 1, "at 3 hand 2 of 3 depth 1 branch 1/3"}, // from the third: around to the first
        {1, 2, "at 6 hand 2 of 3 depth 1 branch 2/3"},
        {-1, 1, "at 3 hand 2 of 3 depth 1 branch 1/3"},
        {-1, 3, "at 9 hand 2 of 3 depth 1 branch 3/3"}, // from the first: around to the last
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Branch(gp.get(), c.step), c.result);
        EXPECT_EQ(Cursor(gp.get()), c.at);
        EXPECT_EQ(Board(gp->state), After({"H2-E2", "H9-G7"}));
    }
    ToHere(gp.get(), 1);
    EXPECT_EQ(Branch(gp.get(), 1), 0); // the main line has no siblings
}

} // namespace

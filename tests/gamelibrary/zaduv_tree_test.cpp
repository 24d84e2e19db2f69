// Merging games into the opening tree ("G-Save"): the records appended and their links, the
// scores carried up by negamax, the questions, and merges that stop half way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "support_book.h"
#include "support_zaduv.h"

namespace {

const std::string kFresh = Rec(0, 0, 0, 0, 0, 0, 0, 0);

class Merge : public ::testing::Test {
  protected:
    void SetUp() override { ResetBook(); }
    void TearDown() override { LeaveBook(); }
    // H2-E2 H9-G7 H0-G2 with the remark at its end.
    GAME *FirstGame(const char *remark) {
        GAME *gp = PlayedGame({"H2-E2", "H9-G7", "H0-G2"});
        Remark(gp, remark);
        return gp;
    }
};

// The first game: each move the son of the one before; red wins after red's third move.
const std::string kAfterFirst = Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, 100, 0) +
                                Rec(7, 24, 1, 18, 54, 0, -100, 0) +
                                Rec(88, 69, 2, 36, 0, 0, 100, 0);

TEST_F(Merge, FirstGameIntoANewBook) {
    ASSERT_EQ(BookBytes(), kFresh);
    GBAddGame(FirstGame(kRedWins));
    EXPECT_EQ(Records(BookBytes()), Records(kAfterFirst));
    EXPECT_EQ(BookBytes(), kAfterFirst);
    EXPECT_EQ(gb_len, 72);
    EXPECT_TRUE(Shown("3 moves were added"));
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 11);
}

// Another program (xqbook) merging: G-Save says so and changes nothing; afterwards it merges.
TEST_F(Merge, GSaveWhileAnotherProgramWritesTheBookChangesNothing) {
    const int holder = HoldLock("Z-Aduv.lck");
    GAME *gp = FirstGame(kRedWins);
    const int beeps = plat::beep_count;
    GBAddGame(gp);
    EXPECT_EQ(NewestLines(1)[0], kZaduvBusy);
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(BookBytes(), kFresh);
    ReleaseLock(holder);
    GBAddGame(gp);
    EXPECT_EQ(BookBytes(), kAfterFirst);
    // The lock is given up after the merge.
    EXPECT_EQ(std::system("flock -n Z-Aduv.lck true"), 0);
}

TEST_F(Merge, TheSameGameAgainChangesNothingAndAsksNothing) {
    GBAddGame(FirstGame(kRedWins));
    FreeGame(game[0]);
    const int beeps = plat::beep_count;
    GBAddGame(FirstGame(kRedWins));
    EXPECT_EQ(BookBytes(), kAfterFirst);
    EXPECT_TRUE(Shown("0 moves were added"));
    EXPECT_EQ(plat::beep_count, beeps); // no question
}

// A known line with another remark: the old and the new one shown, "Use new note ?" asked.
TEST_F(Merge, ANewRemarkForAKnownLineIsUsedWhenTheUserSaysSo) {
    GBAddGame(FirstGame(kRedWins));
    FreeGame(game[0]);
    for (const char *answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        GAME *gp = FirstGame(kBlackBetter);
        const int beeps = plat::beep_count;
        ASSERT_EQ(LoadEvents(std::string("wait 1\ntype ") + answer + "\n"), "");
        GBAddGame(gp);
        EXPECT_EQ(plat::beep_count, beeps + 1); // the question's beep
        if (*answer == 'n') {
            EXPECT_EQ(BookBytes(), kAfterFirst);
        } else {
            // Black is better after red's move: -30 for it, carried up.
            EXPECT_EQ(Records(BookBytes()),
                      Records(Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, -30, 0) +
                              Rec(7, 24, 1, 18, 54, 0, 30, 0) + Rec(88, 69, 2, 36, 0, 0, -30, 0)));
        }
        FreeGame(gp);
    }
}

TEST_F(Merge, AGameThatDiffersAtTheThirdMoveAddsOneAlternative) {
    GBAddGame(FirstGame(kRedWins));
    FreeGame(game[0]);
    GAME *gp = PlayedGame({"H2-E2", "H9-G7", "B0-C2"});
    Remark(gp, kBalanced);
    GBAddGame(gp);
    // Both alternatives marked as a group, the new one with the old one's parent; the
    // parent keeps the negated best of the two (-100).
    EXPECT_EQ(Records(BookBytes()),
              Records(Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, 100, 0) +
                      Rec(7, 24, 1, 18, 54, 0, -100, 0) + Rec(88, 69, 2, 36, 0, 72, 100, 2) +
                      Rec(82, 65, 2, 36, 0, 0, 1, 2)));
    EXPECT_TRUE(Shown("1 moves were added"));
}

// The side of a remark: a win of red after black's move is -100 for that move.
TEST_F(Merge, ARemarkForTheOtherSideIsNegated) {
    struct Case {
        const char *remark;
        int last, parent;
    } cases[] = {{kRedWins, -100, 100}, {kBlackWinning, 80, -80}, {kBalanced, 1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.last);
        ResetBook();
        GAME *gp = PlayedGame({"H2-E2", "H9-G7"});
        Remark(gp, c.remark);
        GBAddGame(gp);
        EXPECT_EQ(Records(BookBytes()),
                  Records(Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, c.parent, 0) +
                          Rec(7, 24, 1, 18, 0, 0, c.last, 0)));
    }
}

TEST_F(Merge, AVariationIsMergedFromTheRecordOfItsBranchPoint) {
    GAME *gp = PlayedGame({"H2-E2", "H9-G7", "H0-G2", "B9-C7", "I0-I1"});
    Remark(gp, kRedBetter);
    BackTo(gp, 4);
    Play(gp, {"I0-H0"});
    Remark(gp, kBlackBetter);
    GBAddGame(gp);
    EXPECT_EQ(Records(BookBytes()),
              Records(Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, 30, 0) +
                      Rec(7, 24, 1, 18, 54, 0, -30, 0) + Rec(88, 69, 2, 36, 72, 0, 30, 0) +
                      Rec(1, 20, 3, 54, 90, 0, -30, 0) + Rec(89, 80, 4, 72, 0, 108, 30, 2) +
                      Rec(89, 88, 4, 72, 0, 0, -30, 2)));
    EXPECT_TRUE(Shown("6 moves were added"));
    EXPECT_EQ(gp->entry_now, 0); // back at the start
}

// Negamax up three levels, on a book written by hand: D and its sibling C under B under A.
TEST_F(Merge, ScoresAreCarriedUpByNegamax) {
    LeaveBook();
    EnterTempDir();
    const std::string book = Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, kNone, 0) +
                             Rec(7, 24, 1, 18, 54, 0, kNone, 0) + Rec(88, 69, 2, 36, 0, 72, 30, 2) +
                             Rec(82, 65, 2, 36, 0, 0, kNone, 2);
    WriteFile("Z-Aduv.dat", book);
    OpenGBook();
    struct Step {
        int score;
        char all;
        int a, b, d; // scores of A, B and D afterwards
    } steps[] = {
        {-10, 0, 30, -30, -10}, // two children 30 and -10: their parent gets -30
        {60, 0, 60, -60, 60},   // the second becomes 60: the parent -60
        {60, 0, 60, -60, 60},   // the same score again: nothing moves
    };
    for (const Step &s : steps) {
        GBBackTrace(72, s.score, s.all);
        GBITEM a, b, d;
        GBRead(18, &a);
        GBRead(36, &b);
        GBRead(72, &d);
        EXPECT_EQ(+a.score, s.a);
        EXPECT_EQ(+b.score, s.b);
        EXPECT_EQ(+d.score, s.d);
    }
    // A stale score higher up: all 0 stops at the unchanged record, all 1 goes on to the top.
    GBITEM a;
    GBRead(18, &a);
    a.score = 5;
    GBWrite(18, &a);
    GBBackTrace(72, 60, 0);
    GBRead(18, &a);
    EXPECT_EQ(+a.score, 5);
    GBBackTrace(72, 60, 1);
    GBRead(18, &a);
    EXPECT_EQ(+a.score, 60);
}

TEST_F(Merge, GamesThatCannotBeMergedChangeNothing) {
    struct Case {
        const char *name;
        int type, middle_end;
        bool moves;
        const char *said; // nullptr: nothing said
    } cases[] = {
        {"set-up", 3, -1, true, "Cannot save middle-end or playing games"},
        {"observed", 0, 0, true, "Cannot save middle-end or playing games"},
        {"played", 1, 0, true, "Cannot save middle-end or playing games"},
        {"no moves", 3, 0, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetBook();
        GAME *gp = c.moves ? FirstGame(kRedWins) : PlayedGame({});
        gp->type = (int8_t)c.type;
        gp->middle_end = (int8_t)c.middle_end;
        InsertHistory("-- mark --", 7);
        GBAddGame(gp);
        EXPECT_EQ(BookBytes(), kFresh);
        if (c.said)
            EXPECT_EQ(NewestLines(1)[0], c.said);
        else
            EXPECT_FALSE(Shown("moves were added"));
    }
}

// An illegal move in the second line: the first line stays merged and valued, nothing of the
// unfinished line is kept.
TEST_F(Merge, AMoveErrorKeepsTheLinesFinishedBeforeIt) {
    GAME *gp = FirstGame(kRedWins);
    BackTo(gp, 1);
    Play(gp, {"B9-C7", "H0-G2"});
    // The variation's last move made illegal: a horse jumping three files.
    gp->entry[gp->entry_now].move.t_pos = (uint8_t)Square("D2");
    Remark(gp, kBalanced);
    GBAddGame(gp);
    EXPECT_EQ(BookBytes(), kAfterFirst);
    EXPECT_TRUE(Shown("Move error!"));
    EXPECT_TRUE(Shown("3 moves were added"));
}

// A line beyond 200 half-moves: the moves after the 200th are left out and the line is not
// valued (its end is not the game's end): no result is claimed for it.
TEST_F(Merge, ALineBeyond200HalfMovesIsNotValued) {
    GAME *gp = CreateEditGame(1);
    for (int i = 0; i < 51; i++) Play(gp, {"H0-G2", "H9-G7", "G2-H0", "G7-H9"});
    Remark(gp, kRedWins);
    GBAddGame(gp);
    const std::string bytes = BookBytes();
    ASSERT_EQ(bytes.size(), 18u * 201);
    EXPECT_EQ(RecText(bytes, 200), "24-7 h199 p3582 s0 b0 -30000 f0");
    for (int i = 1; i <= 200; i++)
        ASSERT_NE(RecText(bytes, i).find(" -30000 f0"), std::string::npos) << RecText(bytes, i);
    EXPECT_TRUE(Shown("Hand no >= 200"));
    EXPECT_TRUE(Shown("200 moves were added"));
}

// A line without a standard remark: the Score-Remark manager is opened for it. A remark
// chosen there values the line; closing the manager without one offers to stop the merge, and
// a stopped merge leaves the book as it was, lines merged before included.
TEST_F(Merge, TheRemarkManagerValuesALineOrStopsTheMerge) {
    // The manager is on the left half (the game is on the right): its close box at (17, 18),
    // red is better (k 3) at (17, 125).
    struct Case {
        const char *name, *script;
        int questions; // -1: the merge goes on
    } cases[] = {
        {"stopped", "wait 1\nclick 17 18\nwait 1\ntype y\n", 1},
        {"asked again",
         "wait 1\nclick 17 18\nwait 1\ntype n\nwait 1\nclick 17 18\nwait 1\ntype y\n", 2},
        {"remark chosen", "wait 1\nclick 17 125\n", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetBook();
        GAME *gp = FirstGame(kRedWins);
        BackTo(gp, 1);
        Play(gp, {"B9-C7"}); // no remark
        const int beeps = plat::beep_count;
        ASSERT_EQ(LoadEvents(c.script), "");
        GBAddGame(gp);
        if (c.questions < 0) {
            // Red is better after black's move: -30 for it; its parent takes the best of its two
            // alternatives, -30 negated.
            EXPECT_EQ(Records(BookBytes()),
                      Records(Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(70, 67, 0, 0, 36, 0, 30, 0) +
                              Rec(7, 24, 1, 18, 54, 72, -100, 2) +
                              Rec(88, 69, 2, 36, 0, 0, 100, 0) + Rec(1, 20, 1, 18, 0, 0, -30, 2)));
            EXPECT_TRUE(Shown("4 moves were added"));
            continue;
        }
        EXPECT_EQ(BookBytes(), kFresh);
        EXPECT_TRUE(Shown("You must give a remark"));
        EXPECT_TRUE(Shown("The merge was stopped: the book is as it was."));
        EXPECT_TRUE(Shown("0 moves were added"));
        // One beep for each question, and the beep of the stop.
        EXPECT_EQ(plat::beep_count, beeps + c.questions + 1);
    }
}

// Another program (xqbook) merged into the file after the client read it: the client's merge
// starts from the file as it is, and keeps what the other added.
TEST_F(Merge, WhatAnotherProgramMergedMeanwhileIsKept) {
    GBAddGame(FirstGame(kRedWins));
    FreeGame(game[0]);
    // The other program's record: G3-G4 as a second first move (18 gets the group flag).
    std::string other = kAfterFirst;
    other.replace(18, 18, Rec(70, 67, 0, 0, 36, 72, 100, 2));
    other += Rec(60, 51, 0, 0, 0, 0, 1, 2);
    WriteFile("Z-Aduv.dat", other);
    GAME *gp = PlayedGame({"H2-E2", "B9-C7"});
    Remark(gp, kBalanced);
    GBAddGame(gp);
    const std::string now = BookBytes();
    ASSERT_EQ(now.size(), 18u * 6);
    EXPECT_EQ(now.substr(72, 18), Rec(60, 51, 0, 0, 0, 0, 1, 2));
    EXPECT_EQ(RecText(now, 5), "1-20 h1 p18 s0 b0 1 f2");
}

} // namespace

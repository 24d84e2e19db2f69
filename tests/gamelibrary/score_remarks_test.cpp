// The standard remarks: the table both ways, drawing from the images, the Score-Remark
// manager's choice (added, then replaced), typed remark lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/prompt.h"
#include "common/event_script.h"
#include "devices/input.h"
#include "gamelibrary/score_remarks.h"
#include "gamemodel/open_games.h"
#include "gamemodel/support_game.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

// The table as the remarks are specified: Big5 bytes after "@*", score, display colour.
struct Row {
    const char *big5;
    int score;
    int colour;
};
const Row kTable[13] = {
    {"\xAC\xF5\xB3\xD3", 100, 12},        {"\xAC\xF5\xB3\xD3\xB6\xD5", 80, 12},
    {"\xAC\xF5\xA4\x6A\xC0\x75", 60, 12}, {"\xAC\xF5\xC0\x75", 30, 12},
    {"\xAC\xF5\xA5\xFD\xA4\xE2", 10, 12}, {"\xB6\xC2\xB3\xD3", 100, 7},
    {"\xB6\xC2\xB3\xD3\xB6\xD5", 80, 7},  {"\xB6\xC2\xA4\x6A\xC0\x75", 60, 7},
    {"\xB6\xC2\xC0\x75", 30, 7},          {"\xB6\xC2\xA5\xFD\xA4\xE2", 10, 7},
    {"\xA5\xBF\xA9\x4D", 0, 2},           {"\xA5\xAD\xC3\xAD", 1, 2},
    {"\xB9\xEF\xA7\xF0", 2, 2},
};

std::string Std(int k) {
    return std::string("@*") + kTable[k].big5;
}

class Remarks : public ::testing::Test {
  protected:
    void SetUp() override {
        AllocateHistory();
        MouseReset();
        ET_POS = 0;
        screen_flag = 0;
        command_mode = 0;
        note_gp = nullptr;
    }
    void TearDown() override {
        note_gp = nullptr;
        command_mode = 0;
        ASSERT_EQ(LoadEvents(""), "");
    }
};

TEST_F(Remarks, TableBothWays) {
    for (int k = 0; k < 13; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::string(rem_score[k].rem), Std(k));
        EXPECT_EQ(rem_score[k].score, kTable[k].score);
        EXPECT_EQ(StdRemarkColor(rem_score[k].rem), kTable[k].colour);
        // From a game's remark: the score, and the text after the marker.
        GamePtr gp = NewGame();
        InsertRemark(gp.get(), &gp->remark_index[0], "a plain line first");
        InsertRemark(gp.get(), &gp->remark_index[0], Std(k).c_str());
        int score = 5;
        const char *text = GetStdNoteScore(gp.get(), 0, &score);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), kTable[k].big5);
        EXPECT_EQ(score, kTable[k].score);
        // From a score back to the text: red's moves with hand_no 0, black's with 1; a
        // negative score is the other side's.
        int red = kTable[k].colour == 12, black = kTable[k].colour == 7;
        if (red || black) {
            int hand = red ? 0 : 1;
            int v = kTable[k].score;
            EXPECT_EQ(std::string(GetStdNoteScore(nullptr, hand, &v)), Std(k));
            v = -kTable[k].score;
            EXPECT_EQ(std::string(GetStdNoteScore(nullptr, 1 - hand, &v)), Std(k));
        } else {
            for (int hand : {0, 1}) {
                int v = kTable[k].score;
                EXPECT_EQ(std::string(GetStdNoteScore(nullptr, hand, &v)), Std(k));
            }
        }
    }
    EXPECT_EQ(rem_score[13].score, -30000);
    EXPECT_STREQ(rem_score[13].rem, "NULL");
}

TEST_F(Remarks, LookupEdges) {
    // The text without its marker is no standard remark; nor is a line after the final one.
    GamePtr gp = NewGame();
    InsertRemark(gp.get(), &gp->remark_index[0], kTable[3].big5);
    int score = 0;
    EXPECT_EQ(GetStdNoteScore(gp.get(), 0, &score), nullptr);
    EXPECT_EQ(score, -30000);
    EXPECT_EQ(GetStdNoteScore(gp.get(), 1, &score), nullptr); // entry without a remark
    // A score not in the table: entry 0 and the message.
    MarkHistory();
    int v = -30000;
    EXPECT_EQ(std::string(GetStdNoteScore(nullptr, 0, &v)), Std(0));
    EXPECT_STREQ(LastLine(), "Score in GB is error: use default.");
    EXPECT_EQ(LastColour(), 12);
}

TEST_F(Remarks, ShownFromImagesWithoutTheChineseSystem) {
    std::memset(plat::frame, 0, sizeof plat::frame);
    ShowSTDNote(rem_score[1].rem, 100, 200, 12);
    int lit = 0, outside = 0;
    for (int y = 190; y < 230; y++)
        for (int x = 90; x < 160; x++) {
            bool in = x >= 100 && x < 148 && y >= 200 && y < 215;
            if (plat::frame[y][x] == 12) (in ? lit : outside)++;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(outside, 0);
    // In the history: a picture line carrying the remark's place, number and colour.
    ShowSTDNote(rem_score[7].rem, 320, -1, 14);
    const SCREEN &line = output_history[kHistoryLines - 1];
    EXPECT_EQ(line.len, kRemarkPicture);
    STD_REMARK r;
    std::memcpy(&r, line.s, sizeof r);
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.index, 7);
    EXPECT_EQ(r.color, 14);
    // With the Chinese system the text itself; any other text as it is, in colour 11.
    ET_POS = 55;
    ShowSTDNote(rem_score[10].rem, 0, -1, 2);
    EXPECT_EQ(std::string(LastLine()), kTable[10].big5);
    ShowSTDNote("@*not one", 0, -1, 2);
    EXPECT_STREQ(LastLine(), "@*not one");
    EXPECT_EQ(LastColour(), 11);
}

TEST_F(Remarks, ManagerAddsThenReplacesTheStandardRemark) {
    GamePtr gp = NewGame();
    gp->use = 3; // on the left half: the manager opens on the right
    InsertRemark(gp.get(), &gp->remark_index[0], "my own note");
    // Entry 3 (red is better) is the fourth row of the first column; entry 12 the third row of
    // the third column.
    ASSERT_EQ(LoadEvents("click 400 122\n"), "");
    EXPECT_EQ(GetGameNote(gp.get()), 1);
    ASSERT_EQ(LoadEvents("click 600 97\n"), "");
    EXPECT_EQ(GetGameNote(gp.get()), 1);
    int score = 0;
    EXPECT_EQ(std::string(GetStdNoteScore(gp.get(), 0, &score)), kTable[12].big5);
    EXPECT_EQ(score, 2);
    // Two lines: the own note and one standard remark.
    uint16_t r = gp->remark_index[0];
    EXPECT_STREQ(gp->remark[r].rem, "my own note");
    EXPECT_EQ(gp->remark[r].final, 0);
    EXPECT_EQ(std::string(gp->remark[r + 1].rem), Std(12));
    EXPECT_EQ(gp->remark[r + 1].final, 1);
    EXPECT_EQ(no_echo_string, 0);
}

TEST_F(Remarks, ManagerBeepsOutsideTheEntriesAndClosesWithItsBox) {
    GamePtr gp = NewGame();
    gp->use = 2; // on the right half: the manager opens on the left
    int beeps = plat::beep_count;
    // Row 6 of a column is beyond the entries; the close box ends with 0.
    ASSERT_EQ(LoadEvents("click 20 200\nclick 12 12\n"), "");
    EXPECT_EQ(GetGameNote(gp.get()), 0);
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(gp->remark_index[0], 0);
}

TEST_F(Remarks, TypedLinesBecomeRemarksOfTheCurrentMove) {
    GamePtr gp = NewGame();
    gp->use = 2;
    note_gp = gp.get();
    EXPECT_EQ(AddTypedRemark("not in remark mode", 18), 0);
    command_mode = 1 + kRemarkEntryMode;
    EXPECT_EQ(AddTypedRemark("a good move  ", 11), 1);
    EXPECT_EQ(AddTypedRemark(" ", 1), 0);
    ASSERT_NE(gp->remark_index[0], 0);
    EXPECT_STREQ(gp->remark[gp->remark_index[0]].rem, "a good move");
}

} // namespace

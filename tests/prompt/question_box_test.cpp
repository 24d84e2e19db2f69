// The question boxes, driven by event scripts: answers by key and mouse, the typed answer,
// the screen restored from memory, no nesting.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "prompt/event_script.h"
#include "shared/pubvar.h"

namespace {

constexpr int kX = 150, kY = 180; // where the boxes of these tests stand

std::vector<uint8_t> Screen() {
    return std::vector<uint8_t>(&plat::frame[0][0], &plat::frame[0][0] + sizeof plat::frame);
}

// The screen equals the picture in the box x1..x2 × y1..y2; names the first pixel that differs.
testing::AssertionResult SameIn(const std::vector<uint8_t> &picture, int x1, int y1, int x2,
                                int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (plat::frame[y][x] != picture[(size_t)y * plat::kWidth + x])
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << (int)plat::frame[y][x]
                       << ", was " << (int)picture[(size_t)y * plat::kWidth + x];
    return testing::AssertionSuccess();
}
testing::AssertionResult Same(const std::vector<uint8_t> &picture) {
    return SameIn(picture, 0, 0, plat::kWidth - 1, plat::kHeight - 1);
}

// A picture no box could leave behind by chance.
void PaintPattern() {
    for (int y = 0; y < plat::kHeight; y++)
        for (int x = 0; x < plat::kWidth; x++) plat::frame[y][x] = (uint8_t)((x * 7 + y * 3) % 16);
}

// What the network poll sees while the box is up (the poll runs inside every input wait).
std::vector<uint8_t> during;
int nested_answer = -2;
void LookAtBox() {
    during = Screen();
} // the last poll sees the box
void AskAgain() {
    if (nested_answer == -2 && no_echo_string) { // once the outer box is open
        nested_answer = -1;                      // the nested question polls too
        auto before = Screen();
        nested_answer = Response(0, 0, "again", 1, 0);
        EXPECT_TRUE(Same(before)) << "the nested question draws nothing";
    }
}

class QuestionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        MouseReset();
        login = -1;
        no_echo_string = 0;
        chinese_english = kEnglishMode;
        AllocateHistory();
        std::strcpy(prompt_mark, kServerPrompt);
        StringStart(key_buf, kFieldLength, 2);
        PaintPattern();
        during.clear();
        nested_answer = -2;
    }
    void TearDown() override {
        network_f = nullptr;
        mouse = 0;
        LeaveTempDir();
    }
    static std::string NewestLine() { return output_history[kHistoryLines - 1].s; }
};

struct Answer {
    const char *name;
    int count;          // the kind of question
    std::string script; // what the user does
    int answer;
    std::string typed; // key_buf afterwards, for typed answers
};

void PrintTo(const Answer &a, std::ostream *os) {
    *os << a.name;
}

class AnswerTable : public QuestionTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(AnswerTable, AnswerAndScreenRestored) {
    const Answer &a = GetParam();
    LoadScript(a.script);
    auto before = Screen();
    network_f = LookAtBox;
    int answer = Response(kX, kY, "Question", a.count, 0);
    EXPECT_EQ(answer, a.answer);
    EXPECT_TRUE(SameIn(before, kX, kY, kX + 310, kY + 100)) << "the screen under the box is back";
    if (a.count >= 0) {
        EXPECT_TRUE(Same(before)) << "nothing else drawn";
    }
    ASSERT_FALSE(during.empty());
    EXPECT_NE(during, before) << "the box was shown";
    EXPECT_EQ(during[(kY + 5) * plat::kWidth + kX + 5], 12) << "red title bar";
    EXPECT_EQ(during[(kY + 40) * plat::kWidth + kX + 5], 1) << "blue body";
    EXPECT_EQ(during[kY * plat::kWidth + kX], 15) << "white outline";
    EXPECT_EQ(during[(kY + 1) * plat::kWidth + kX + 1], 14) << "yellow outline";
    EXPECT_FALSE(std::filesystem::exists("screen.tmp")) << "no file holds the screen";
    EXPECT_EQ(no_echo_string, 0);
    if (a.count < 0 && a.answer > 0) {
        EXPECT_STREQ(key_buf, a.typed.c_str()) << "cut at its length";
    }
}

// The first button stands at x + 80..135, the second at x + 160..215, rows y + 50..80.
const std::string kFirst = std::to_string(kX + 100) + " " + std::to_string(kY + 60);
const std::string kSecond = std::to_string(kX + 180) + " " + std::to_string(kY + 60);

INSTANTIATE_TEST_SUITE_P(
    Questions, AnswerTable,
    ::testing::Values(Answer{"YKey", 1, "type y\n", 1, ""},
                      Answer{"NKeyAfterOtherKeys", 1, "type a\nenter\ntype N\n", 0, ""},
                      Answer{"YesButton", 1, "click " + kFirst + "\n", 1, ""},
                      Answer{"NoButton", 1, "click " + kSecond + "\n", 0, ""},
                      Answer{"NoButtonRight", 1, "click " + kSecond + " 2\n", 0, ""},
                      Answer{"PressAnyKey", 0, "type q\nwait 1\n", 1, ""},
                      Answer{"PressAnyButton", 0, "click 10 10\nwait 1\n", 1, ""},
                      Answer{"TypedAnswer", -1, "type hello  \nenter\n", 5, "hello"},
                      Answer{"TypedAnswerEdited", -1,
                             "type helo\nkey 0x4B00\ntype l\nclick " + kFirst + "\n", 5, "hello"},
                      Answer{"BlankAnswer", -1, "type    \nenter\n", 0, ""},
                      Answer{"Cancel", -1, "type hello\nclick " + kSecond + "\n", 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QuestionTest, OtherKeysBeep) {
    LoadScript("type a\ntype y\n");
    int beeps = plat::beep_count;
    EXPECT_EQ(Response(kX, kY, "Question", 1, 0), 1);
    EXPECT_EQ(plat::beep_count, beeps + 2) << "one for the box, one for the key a";
}

TEST_F(QuestionTest, TypedAnswerBeepsNotAtOpening) {
    LoadScript("type x\nenter\n");
    int beeps = plat::beep_count;
    EXPECT_EQ(Response(kX, kY, "Question", -1, 0), 1);
    EXPECT_EQ(plat::beep_count, beeps);
}

TEST_F(QuestionTest, NoNesting) {
    LoadScript("wait 1\ntype n\n"); // the nested box's wait for silence sees nothing
    network_f = AskAgain;
    EXPECT_EQ(Response(kX, kY, "Question", 1, 0), 0);
    EXPECT_EQ(nested_answer, 1);
}

TEST_F(QuestionTest, BoxStaysOnTheScreen) {
    LoadScript("type y\n");
    auto before = Screen();
    EXPECT_EQ(Response(600, 470, "Question", 1, 0), 1);
    EXPECT_TRUE(Same(before));
}

// Another program in the same working directory writing a screen.tmp of its own while the
// box is open changes nothing here: the screen under the box comes back as it was.
void OtherProgramsScreen() {
    LookAtBox();
    WriteFile("screen.tmp", std::string(101u * 160u, '\x5A'));
}

TEST_F(QuestionTest, TheScreenUnderTheBoxIsThisProgramsOwn) {
    LoadScript("type n\n");
    auto before = Screen();
    network_f = OtherProgramsScreen;
    EXPECT_EQ(Response(kX, kY, "Question", 1, 0), 0);
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during[(kY + 5) * plat::kWidth + kX + 5], 12) << "the box was shown";
    EXPECT_TRUE(Same(before)) << "the screen under the box is back";
    EXPECT_EQ(no_echo_string, 0);
}

TEST_F(QuestionTest, WaitStringCopiesTheAnswer) {
    LoadScript("type book\nenter\n");
    char buf[17];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(WaitString(kX, kY, "Name", buf, 16), 4);
    EXPECT_STREQ(buf, "book");
    EXPECT_STREQ(prompt_mark, kServerPrompt) << "the prompt comes back";
}

std::string prompt_seen; // the prompt while a question waits
void SeePrompt() {
    if (prompt_seen.empty()) prompt_seen = prompt_mark;
}

TEST_F(QuestionTest, WaitStringAsksUnderItsOwnPrompt) {
    LoadScript("type b\nenter\n");
    prompt_seen.clear();
    network_f = SeePrompt;
    char buf[17];
    WaitString(kX, kY, "Name", buf, 16);
    EXPECT_EQ(prompt_seen, "Input here:");
}

TEST_F(QuestionTest, WaitStringCutsAtLenWithoutSplittingBig5) {
    LoadScript("type ab\xA4\x40\xA5\x40\nenter\n");
    char buf[8];
    EXPECT_EQ(WaitString(kX, kY, "Name", buf, 5), 6);
    EXPECT_STREQ(buf, "ab\xA4\x40");
    LoadScript("type ab\xA4\x40\xA5\x40\nenter\n");
    StringStart(key_buf, kFieldLength, 2);
    EXPECT_EQ(WaitString(kX, kY, "Name", buf, 3), 6);
    EXPECT_STREQ(buf, "ab");
}

TEST_F(QuestionTest, WaitStringWithoutInputSaysSo) {
    LoadScript("enter\n");
    char buf[17] = "old";
    EXPECT_EQ(WaitString(kX, kY, "Name", buf, 16), 0);
    EXPECT_STREQ(buf, "old");
    EXPECT_EQ(NewestLine(), "No input.");
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 12);
}

} // namespace

// The input line end to end against the local server: Chinese (Big5) text typed, edited,
// entered, copied from the output window by a drag and pasted with both buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace {

// Big5: xiang (elephant), qi (chess), hao (good); trail bytes 'H' and 'n' are ASCII letters.
const std::string kXiang = "\xB6\x48", kQi = "\xB4\xD1", kHao = "\xA6\x6E";
const std::string kWords = kXiang + kQi + kHao;

class InputLine : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(InputLine, BigFiveTypedEditedCopiedAndPasted) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    // The shout comes back as "!guest1 shouts: " (16 columns) and the three characters
    // (columns 16..21): the drag starts at the end of that line (row 24, y 384..399) and
    // ends at x 133, inside the first character, whose nearer boundary is column 16.
    const std::string script = Script({
        "waitfor Welcome to XQNT, guest1",
        "waitfor user logged in", // XQNT.cmd's start-up command
        "waitfor XQNT%",
        // "xshout " + xiang xiang qi X hao, then: Left Left Del (the X), Left Backspace (one
        // xiang, both bytes), Home Del (the x).
        "type xshout " + kXiang + kXiang + kQi + "X" + kHao,
        "key 0x4B00",
        "key 0x4B00",
        "key 0x5300",
        "key 0x4B00",
        "bksp",
        "key 0x4700",
        "key 0x5300",
        "shot edited.png",
        "enter",
        "waitfor shouts:",
        "waitfor XQNT%",
        "type shout ",
        "move 180 392",
        "down 1",
        "move 160 392",
        "move 133 392",
        "up",
        "move 300 200",
        "down 3",
        "up",
        "shot pasted.png",
        "enter",
        "waitfor shouts: " + kWords + kWords,
        "waitfor XQNT%",
        "click 20 450",
        "wait 1000",
    });
    ClientRun run;
    StartClient(run, dir, script, {"NAME", "guest1", "127.0.0.1", std::to_string(server.port)});
    ASSERT_EQ(run.Wait(60), 0) << run.err();

    // The history printed at the end: both lines as the server got them and sent them back.
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u) << run.out();
    const std::vector<std::string> tail = {
        "XQNT% shout " + kWords,
        "!guest1 shouts: " + kWords,
        "XQNT% ",
        "XQNT% shout " + kWords + kWords,
        "!guest1 shouts: " + kWords + kWords,
        "XQNT% ",
        "XQNT% quit",
        "Goodbye, guest1.",
        "", // the connection closed: no final message
    };
    EXPECT_EQ(std::vector<std::string>(lines.end() - (long)tail.size(), lines.end()), tail)
        << run.out();

    // The input line on the screen: the edited line with the cursor at its start, then the
    // pasted line with the cursor after it, each as the same text drawn directly.
    struct Case {
        const char *shot;
        std::string text;
        int cursor;
    } cases[] = {
        {"edited.png", "shout " + kWords, 0},
        {"pasted.png", "shout " + kWords + kWords, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        Shot got;
        ASSERT_TRUE(got.Load(dir + "/" + c.shot));
        Shot want = DrawnInputLine(dir, "guest1: ", c.text, c.cursor);
        // Yellow text is there at all (the comparison is not of two empty lines).
        ASSERT_GT(want.Count(66, kInputTop, 639, kInputTop + 15, {255, 255, 85}), 100);
        EXPECT_TRUE(SameBox(got, want, 0, 416, 639, kButtonsTop - 1));
    }
}

} // namespace

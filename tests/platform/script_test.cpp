// The event script of the headless backend: its commands, one per poll, and its endings.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "chinesetext/history.h"
#include "devices/input.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/script.h"

namespace {

using plat::ScriptOp;

std::string TempPath(const std::string &name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What one poll (as GetInput does it) sees.
struct Poll {
    unsigned key;
    int buttons, x, y;
    unsigned shift;
};

Poll DoPoll() {
    Poll p{};
    if (plat::KeyReady()) p.key = plat::KeyRead();
    p.buttons = plat::MouseState(&p.x, &p.y);
    p.shift = plat::ShiftState();
    return p;
}

int ends = 0; // calls of the end-of-script hook
void CountEnd() {
    ends++;
}
void (*wired_end)() = nullptr; // the hook the devices layer set

class Script : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(plat::Headless()) << "run with XQ_VIDEO=headless";
        static bool saved = false;
        if (!saved) {
            wired_end = plat::script_end;
            saved = true;
        }
        plat::script_end = CountEnd;
        ends = 0;
        plat::MouseReset();
        plat::ScriptForgetLines();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        script_path = TempPath("xq_script_" + name + ".txt");
    }
    void TearDown() override {
        plat::WatchSocket(-1);
        std::remove(script_path.c_str());
    }
    std::string script_path; // the script written by Load
    // Loads a script; the first poll (the empty type-ahead) is taken here.
    void Load(const std::string &text) {
        WriteFile(script_path, text);
        ASSERT_EQ(plat::ScriptLoad(script_path.c_str()), "");
        Poll first = DoPoll();
        ASSERT_EQ(first.key, 0u);
    }
};

TEST(ScriptParse, EveryCommand) {
    const struct {
        const char *line;
        ScriptOp op;
        long a, b, c;
        const char *text;
    } cases[] = {
        {"key 0x1C0D", ScriptOp::kKey, 0x1C0D, 0, 0, ""},
        {"key 7181", ScriptOp::kKey, 7181, 0, 0, ""},
        {"type hello world", ScriptOp::kType, 0, 0, 0, "hello world"},
        {"type  two blanks ", ScriptOp::kType, 0, 0, 0, " two blanks "},
        {"type", ScriptOp::kType, 0, 0, 0, ""},
        {"enter", ScriptOp::kKey, 0x1C0D, 0, 0, ""},
        {"esc", ScriptOp::kKey, 0x011B, 0, 0, ""},
        {"tab", ScriptOp::kKey, 0x0F09, 0, 0, ""},
        {"bksp", ScriptOp::kKey, 0x0E08, 0, 0, ""},
        {"move 320 240", ScriptOp::kMove, 320, 240, 0, ""},
        {"down 2", ScriptOp::kDown, 2, 0, 0, ""},
        {"up", ScriptOp::kUp, 0, 0, 0, ""},
        {"click 10 20", ScriptOp::kClick, 10, 20, 1, ""},
        {"click 10 20 3", ScriptOp::kClick, 10, 20, 3, ""},
        {"click 10 20 4", ScriptOp::kClick, 10, 20, 4, ""},
        {"down 4", ScriptOp::kDown, 4, 0, 0, ""},
        {"shift 0x0C", ScriptOp::kShift, 12, 0, 0, ""},
        {"shift 4", ScriptOp::kShift, 4, 0, 0, ""},
        {"wheel 1", ScriptOp::kWheel, 1, 0, 0, ""},
        {"wheel -3", ScriptOp::kWheel, -3, 0, 0, ""},
        {"wait 18", ScriptOp::kWait, 18, 0, 0, ""},
        {"waitfor XQNT% ", ScriptOp::kWaitfor, 0, 0, 0, "XQNT% "},
        {"shot out/board.png", ScriptOp::kShot, 0, 0, 0, "out/board.png"},
        {"end", ScriptOp::kEnd, 0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        plat::ScriptCommand cmd;
        std::string error;
        ASSERT_TRUE(plat::ParseScriptLine(c.line, cmd, error)) << c.line << ": " << error;
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_EQ(cmd.a, c.a) << c.line;
        EXPECT_EQ(cmd.b, c.b) << c.line;
        EXPECT_EQ(cmd.c, c.c) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }
}

TEST(ScriptParse, Rejected) {
    const char *bad[] = {"key",         "key 0",     "key 0x10000", "key 12x", "key -5",  "move 1",
                         "move 1 2 3",  "move a b",  "down 5",      "down",    "up 1",    "click 1",
                         "click 1 2 0", "shift 256", "wait",        "wait -1", "waitfor", "shot",
                         "end now",     "enter 1",   "Key 0x1C0D",  "press 1", " key 1",  "wheel",
                         "wheel 0",     "wheel 9",   "wheel 1 2"};
    for (const char *line : bad) {
        plat::ScriptCommand cmd;
        std::string error;
        EXPECT_FALSE(plat::ParseScriptLine(line, cmd, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    EXPECT_TRUE(plat::SkippedScriptLine(""));
    EXPECT_TRUE(plat::SkippedScriptLine("   \t"));
    EXPECT_TRUE(plat::SkippedScriptLine("# a comment"));
    EXPECT_FALSE(plat::SkippedScriptLine("end"));
}

TEST_F(Script, LoadReportsTheBadLine) {
    WriteFile(script_path, "key 1\n\n# fine\nfly 3\n");
    std::string error = plat::ScriptLoad(script_path.c_str());
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_NE(error.find("fly 3"), std::string::npos) << error;
    EXPECT_NE(plat::ScriptLoad("/nonexistent/script").find("cannot read"), std::string::npos);
}

TEST_F(Script, OneCommandAtEachPoll) {
    Load("# keys\n"
         "key 0x1C0D\r\n"
         "\n"
         "type aB-\n"
         "move 100 200\n"
         "click 5 6 2\n"
         "down 3\n"
         "up\n"
         "shift 0x41\n"
         "esc\n"
         "tab\n"
         "bksp\n"
         "enter\n"
         "type \xA4\xA4\n"
         "key 3\n"
         "end\n"
         "key 0x1C0D\n");
    const Poll want[] = {
        {0x1C0D, 0, 320, 240, 0}, // key
        {0x1E61, 0, 320, 240, 0}, // type: one byte a poll
        {0x3042, 0, 320, 240, 0}, {0x0C2D, 0, 320, 240, 0}, {0, 0, 100, 200, 0}, // move
        {0, 2, 5, 6, 0},    // click: pressed for one poll
        {0, 0, 5, 6, 0},    // ... then released
        {0, 3, 5, 6, 0},    // down
        {0, 0, 5, 6, 0},    // up
        {0, 0, 5, 6, 0x41}, // shift
        {0x011B, 0, 5, 6, 0x41},  {0x0F09, 0, 5, 6, 0x41},  {0x0E08, 0, 5, 6, 0x41},
        {0x1C0D, 0, 5, 6, 0x41},  {0x00A4, 0, 5, 6, 0x41}, // bytes of 0x80 and above: scan code 0
        {0x00A4, 0, 5, 6, 0x41},  {0x0003, 0, 5, 6, 0x41},
    };
    int i = 0;
    for (const Poll &w : want) {
        Poll p = DoPoll();
        EXPECT_EQ(p.key, w.key) << "poll " << i;
        EXPECT_EQ(p.buttons, w.buttons) << "poll " << i;
        EXPECT_EQ(p.x, w.x) << "poll " << i;
        EXPECT_EQ(p.y, w.y) << "poll " << i;
        EXPECT_EQ(p.shift, w.shift) << "poll " << i;
        i++;
    }
    EXPECT_EQ(ends, 0);
    Poll p = DoPoll(); // end
    EXPECT_EQ(p.key, 0u);
    EXPECT_EQ(ends, 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(DoPoll().key, 0u); // nothing after the end
    EXPECT_EQ(ends, 1);
}

TEST_F(Script, TheEndOfTheFileEndsTheScript) {
    Load("key 0x1C0D\n");
    EXPECT_EQ(DoPoll().key, 0x1C0Du);
    EXPECT_EQ(ends, 0);
    DoPoll();
    EXPECT_EQ(ends, 1);
}

TEST_F(Script, KeysCarryTheShiftStateTheyImply) {
    Load("key 0x2E03\nkey 0x7A00\nshift 2\nkey 0x2207\nkey 0x1E61\n");
    Poll p = DoPoll();
    EXPECT_EQ(p.key, 0x2E03u);
    EXPECT_EQ(p.shift, 4u); // Ctrl-C is read with Ctrl held
    p = DoPoll();
    EXPECT_EQ(p.shift, 8u); // Alt-3 with Alt
    DoPoll();
    p = DoPoll();
    EXPECT_EQ(p.shift, 6u); // the script's Shift and the key's Ctrl
    p = DoPoll();
    EXPECT_EQ(p.shift, 2u);
}

TEST_F(Script, MoveStaysInTheMouseRange) {
    Load("move 600 470\nmove -5 -5\n");
    plat::MouseXRange(100, 50); // the driver swaps a reversed range
    plat::MouseYRange(0, 300);
    Poll p = DoPoll();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 300);
    p = DoPoll();
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 0);
}

TEST_F(Script, WaitLetsTicksPassWhilePolling) {
    Load("wait 3\nkey 0x1C0D\n");
    auto start = std::chrono::steady_clock::now();
    int empty = 0;
    unsigned key = 0;
    while (key == 0) {
        key = DoPoll().key;
        if (key == 0) {
            empty++;
            plat::WaitIdle(5);
        }
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(key, 0x1C0Du);
    EXPECT_GE(took.count(), 3 / plat::kTicksPerSecond);
    EXPECT_GT(empty, 3); // the program kept polling, with nothing delivered
}

TEST_F(Script, WaitforCountsLinesStoredBeforeIt) {
    plat::HistoryLineStored("Welcome to the server");
    plat::HistoryLineStored("first");
    plat::HistoryLineStored("second");
    Load("waitfor Welcome\nwaitfor second\nwaitfor first\nkey 0x1C0D\n");
    // "Welcome" and "second" are there already; "first" came before "second" and is used up.
    EXPECT_EQ(DoPoll().key, 0u);
    EXPECT_EQ(DoPoll().key, 0u);
    EXPECT_EQ(DoPoll().key, 0u);
    EXPECT_EQ(DoPoll().key, 0u);
    plat::HistoryLineStored("the first again");
    EXPECT_EQ(DoPoll().key, 0x1C0Du); // matched, and the next command in the same poll
}

TEST_F(Script, WaitforKeepsLinesAfterTheMatch) {
    Load("waitfor alpha\nwaitfor beta\nkey 0x1C0D\n");
    EXPECT_EQ(DoPoll().key, 0u);
    InsertHistory("alpha", 7); // through the output history
    InsertHistory("beta", 7);
    EXPECT_EQ(DoPoll().key, 0u); // alpha matched, then beta, stored after it, in the same poll
    EXPECT_EQ(DoPoll().key, 0x1C0Du);
}

// A pending waitfor looks at each line once, over many polls, while the oldest kept lines
// make room for new ones; the match is found wherever it comes.
TEST_F(Script, APendingWaitforFindsItsLineAmongManyStoredMeanwhile) {
    Load("waitfor needle\nkey 0x1C0D\n");
    EXPECT_EQ(DoPoll().key, 0u);
    for (int i = 0; i < 30000; i++) {
        plat::HistoryLineStored(("hay " + std::to_string(i)).c_str());
        if (i % 1000 == 999) {
            ASSERT_EQ(DoPoll().key, 0u) << i;
        }
    }
    plat::HistoryLineStored("a needle at last");
    EXPECT_EQ(DoPoll().key, 0x1C0Du);
}

TEST_F(Script, WaitforTimesOut) {
    EXPECT_EXIT(
        {
            plat::detail::waitfor_limit = std::chrono::milliseconds(200);
            Load("waitfor never seen\n");
            while (true) {
                DoPoll();
                plat::WaitIdle(5);
            }
        },
        ::testing::ExitedWithCode(3), "waitfor timed out: never seen");
}

TEST_F(Script, EndWithoutAHookExitsWithZero) {
    EXPECT_EXIT(
        {
            plat::script_end = nullptr;
            Load("end\n");
            DoPoll();
            std::fprintf(stderr, "still running\n");
            std::exit(9);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Script, EndGoesThroughTheFatalStop) {
    ASSERT_NE(wired_end, nullptr) << "the devices layer sets the hook";
    std::string out = TempPath("xq_script_end.out");
    EXPECT_EXIT(
        {
            ASSERT_NE(std::freopen(out.c_str(), "w", stdout), nullptr);
            plat::script_end = wired_end;
            InsertHistory("last words", 7);
            Load("type x\n");
            while (true) GetInput();
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("last words\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nEnd of script.\n"), std::string::npos) << text.str();
    std::remove(out.c_str());
}

TEST_F(Script, ShotWritesThePng) {
    std::string png = TempPath("xq_script_shot.png");
    std::remove(png.c_str());
    plat::SetVideoMode(0x12);
    plat::frame[1][2] = 15;
    Load("shot " + png + "\n");
    DoPoll();
    std::vector<uint8_t> rgb;
    int w, h;
    ASSERT_TRUE(plat::LoadPng(png.c_str(), rgb, w, h));
    EXPECT_EQ(rgb[(1 * 640 + 2) * 3], 255);
    std::remove(png.c_str());
}

TEST_F(Script, GetInputSeesTheScript) {
    MouseReset();
    Load("click 30 40\nshift 4\nclick 30 40\nshift 0\nkey 0x2E03\ndown 1\ntype q\n");
    EXPECT_EQ(GetInput(), 1u); // left button down
    EXPECT_EQ(GetInput(), 0u); // released
    GetInput();
    EXPECT_EQ(GetInput(), 4u); // a button with Ctrl held
    GetInput();
    GetInput();
    EXPECT_EQ(GetInput(), 0x2E03u);
    EXPECT_EQ(SpecialKey(4), 4u); // Ctrl held while the key is handled
    EXPECT_EQ(GetInput(), 1u);
    EXPECT_EQ(GetInput(), 50u); // a key while a button is down
}

TEST_F(Script, AHeldButtonDoesNotRunHot) {
    MouseReset();
    Load("down 1\nwait 9\nup\n");
    std::clock_t cpu0 = std::clock();
    auto t0 = std::chrono::steady_clock::now();
    int polls = 0;
    GetInput();
    while (GetInput() == 1) polls++; // the program's loop while the button is down
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    double cpu = (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_GE(took.count(), 9 / plat::kTicksPerSecond);
    EXPECT_GE(polls, 8); // a poll at every tick at least: auto-repeat counts ticks
    EXPECT_LT(cpu, took.count() / 4);
}

TEST_F(Script, AnIdlePollSleepsUntilTheNextTick) {
    Load("wait 20\n");
    GetInput(); // the wait is in hand
    for (int i = 0; i < 5; i++) {
        long t0 = plat::Ticks();
        EXPECT_EQ(GetInput(), 0u);
        EXPECT_GT(plat::Ticks(), t0); // not woken before the tick
    }
}

TEST_F(Script, IdleWaitReturnsAtOnceWhenTheScriptHasMore) {
    Load("move 1 1\nmove 2 2\n");
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; i++) plat::WaitIdle(100);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(Script, IdleWaitEndsWhenTheSocketHasData) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    plat::WatchSocket(sv[0]);
    Load("waitfor nothing of the kind\n");
    DoPoll(); // the waitfor is in hand: the wait may sleep
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(write(sv[1], "x", 1), 1);
    });
    auto start = std::chrono::steady_clock::now();
    plat::WaitIdle(3000);
    auto took = std::chrono::steady_clock::now() - start;
    writer.join();
    EXPECT_GE(took, std::chrono::milliseconds(40));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    close(sv[0]);
    close(sv[1]);
}

} // namespace

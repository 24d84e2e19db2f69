// The client in a real window on an X display (an Xvfb of the test's own), driven by event
// scripts whose input reaches it as the window's events: a game played by dragging pieces
// looks as it does headless, typed text and a command button reach the server, Ctrl-C ends
// the program; and the window's start says nothing on standard error (no sound device here).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/xvfb.h"
#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// The centre of a square's cell on the right half (red at the bottom).
std::string MoveTo(const char *square) {
    const int s = 9 * ('9' - square[1]) + (square[0] - 'A');
    return "move " + std::to_string(320 + 33 * (s % 9) + 16) + " " +
           std::to_string(78 + 30 * (s / 9) + 15);
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        display = TestDisplay(&why);
        ASSERT_FALSE(display.empty()) << why;
        dir = MakeKitDir();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Starts xqclient in dir with the script, in the window (window true) or headless.
    void Start(ClientRun &run, const std::string &script, const std::vector<std::string> &args,
               bool window) {
        const std::string events = WriteScript(dir, script);
        std::map<std::string, std::string> env = {{"XQ_EVENTS", events}};
        if (window) {
            env = {{"XQ_EVENTS", events},
                   {"XQ_VIDEO", "sdl"},
                   {"DISPLAY", display},
                   {"SDL_AUDIODRIVER", ""},
                   {"PULSE_SERVER", ""},
                   {"XDG_RUNTIME_DIR", dir},
                   // The desktop's libraries keep allocations until the end.
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        }
        const fs::path saved = fs::current_path();
        fs::current_path(dir);
        run.Start("xqclient", args, env);
        fs::current_path(saved);
    }
    std::string display, why, dir;
};

TEST_F(Window, AGameDraggedInTheWindowLooksAsItDoesHeadless) {
    const std::string moves = Script({
        "waitfor Conventional",
        "click 317 470", // the first game button: a new game on the right half
        "wait 3",
        MoveTo("H2"),
        "down 1",
        "move 520 303",
        MoveTo("E2"),
        "up",
        "wait 2",
        MoveTo("H9"),
        "down 1",
        "move 550 120",
        MoveTo("G7"),
        "up",
        "wait 2",
        "click 630 85", // the up arrow: one move back
        "wait 2",
        "type who",
        "wait 2",
        "shot SHOT",
        "click 20 450", // quit: offline the program ends
    });
    Shot shots[2];
    std::vector<std::string> outs[2];
    for (int window = 0; window < 2; window++) {
        std::string script = moves;
        const std::string shot = window ? "window.png" : "headless.png";
        script.replace(script.find("SHOT"), 4, shot);
        ClientRun run;
        Start(run, script, {"-guest"}, window);
        ASSERT_EQ(run.Wait(60), 0) << run.err();
        if (window) {
            EXPECT_EQ(run.err(), ""); // no sound device: not a word about it
        }
        ASSERT_TRUE(shots[window].Load(dir + "/" + shot));
        outs[window] = OutputLines(run.out());
    }
    // Everything but the lines of the time, the memory and the free space of the start.
    EXPECT_TRUE(SameBox(shots[1], shots[0], 0, 0, 639, 335));
    EXPECT_TRUE(SameBox(shots[1], shots[0], 0, 420, 639, 479));
    ASSERT_GE(outs[1].size(), 2u);
    EXPECT_EQ(std::vector<std::string>(outs[1].end() - 2, outs[1].end()),
              (std::vector<std::string>{"XQNT% quit", ""}));
    EXPECT_EQ(outs[1].size(), outs[0].size());
}

TEST_F(Window, TypedTextAndACommandButtonReachTheServer) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    Peer bob;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    const std::string chess = "\xB6\x48\xB4\xD1"; // xiang qi, as the desktop's text
    ClientRun run;
    Start(run,
          Script({"waitfor Welcome to XQNT, carol", "waitfor XQNT%", "type tell bob " + chess,
                  "enter", "waitfor Told bob.", "waitfor XQNT%", "click 20 450", "wait 1000"}),
          {"NAME", "carol", "127.0.0.1", std::to_string(server.port)}, true);
    EXPECT_EQ(bob.ReadUntil("\r\nXQNT% ", 60), "\r\n#carol:: " + chess + "\r\nXQNT% ");
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    EXPECT_TRUE(Contains(run.out(), "XQNT% quit\nGoodbye, carol.")) << run.out();
}

TEST_F(Window, CtrlCOnTheWindowsKeyboardEndsTheProgram) {
    ClientRun run;
    Start(run, Script({"waitfor Conventional", "type ab", "key 0x2E03", "wait 1000"}), {"-guest"},
          true);
    run.Wait(60);
    EXPECT_TRUE(Contains(run.out(), "User break program.")) << run.out() << run.err();
}

// Two first moves make two variations; back at the start, one press on the down arrow opens
// the window choosing between them, and one click on the second picks it: the board shows the
// second variation, as a game of that move alone shows it.
TEST_F(Window, TheVariationWindowTakesOnePressAndOneClick) {
    const auto drag = [](const char *from, const char *to) {
        return Script({MoveTo(from), "down 1", "move 470 250", MoveTo(to), "up", "wait 2"});
    };
    const std::string start = Script({"waitfor Conventional", "click 317 470", "wait 3"});
    const std::string chosen =
        start + drag("H2", "E2") + Script({"click 630 351", "wait 2"}) + drag("B2", "E2") +
        Script({"click 630 351", "wait 2", "move 630 371", "down 1", "wait 4", "up", "wait 3",
                "shot open.png", "click 87 45", "wait 3", "shot chosen.png", "click 20 450"});
    const std::string alone = start + drag("B2", "E2") + Script({"shot alone.png", "click 20 450"});
    ClientRun run;
    Start(run, chosen, {"-guest"}, true);
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    ClientRun headless;
    Start(headless, alone, {"-guest"}, false);
    ASSERT_EQ(headless.Wait(60), 0) << headless.err();
    Shot open, got, want;
    ASSERT_TRUE(open.Load(dir + "/open.png"));
    ASSERT_TRUE(got.Load(dir + "/chosen.png"));
    ASSERT_TRUE(want.Load(dir + "/alone.png"));
    // After the press the window stands open over the left half, waiting for the click.
    const Rgb title = open.At(40, 12), black = got.At(40, 12);
    EXPECT_GT(open.Count(30, 5, 300, 28, title), 3000);
    EXPECT_NE(title, black); // the left half has no window once the variation is picked
    EXPECT_TRUE(SameBox(got, want, 320, 78, 616, 378));
}

} // namespace

// The main loop driven by an event script: commands and control characters sent exactly, the
// leading command strings, the password's stars, the command buttons, quit, help and Ctrl-C.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/command_buttons.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

// Drives the client's main loop in-process with short event scripts and checks the bytes sent, the
// newest history lines, the input line and the client's globals. SetUp enters a temporary
// directory and resets the client first, because this state is global and would carry over between
// tests. Most tests call LogIn, which feeds server text until the prompt stands, then Run a
// script, then compare. Line(0) is the newest history line, and Sent() gives what went out since
// it was last asked. Cases that end the program run in a child process.
class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = EnterTempDir();
        ResetClient();
    }
    void TearDown() override { LeaveTempDir(); }
    void Run(const std::string &script) { RunMainLoopScript(script); }
    // The prompt is fed without a line end, so it stays the open line to which a typed command is
    // added: "who" then shows as "XQNT% who".
    void LogIn() {
        std::strcpy(my_name, "alice");
        Feed("Login as alice\nXQNT% ");
    }
    std::string InputLine() { return InputLineText(); }
    std::string dir;
};

TEST_F(MainLoop, TypedCommandIsSentExactly) {
    LogIn();
    Run("type who  x\nenter\n");
    EXPECT_EQ(Sent(), "who  x\n");
    EXPECT_EQ(Line(0), "XQNT% who  x");
    EXPECT_EQ(Colour(0), 14);
    EXPECT_EQ(InputLine(), "");
}

TEST_F(MainLoop, EmptyLineBeforeTheLoginAndPleaseWait) {
    Feed("Welcome");
    std::strcpy(prompt_mark, "Login name: ");
    Run("enter\n");
    EXPECT_EQ(Sent(), "\n");
    EXPECT_STREQ(prompt_mark, "Please wait...");
    Run("type x\nenter\n");
    EXPECT_EQ(Sent(), "x\n");
    EXPECT_STREQ(prompt_mark, "Please wait...");
}

TEST_F(MainLoop, BlankLineIsSentAsALoneLineEnd) {
    LogIn();
    Run("type  \nenter\n");
    EXPECT_EQ(Sent(), "\n");
}

TEST_F(MainLoop, ControlCharactersGoOutAtOnce) {
    LogIn();
    // Ctrl-A, Ctrl-Z and Ctrl-] (character 29); Ctrl-G goes to the editor as a bell character.
    Run("key 0x1E01\nkey 0x2C1A\nkey 0x1B1D\n");
    // The low byte of a key code is the character: 0x1E01 gives \x01 and 0x2C1A gives \x1A. Each
    // goes out with its own line end although Enter is not pressed.
    EXPECT_EQ(Sent(), std::string("\x01\n\x1A\n\x1D\n"));
    EXPECT_EQ(InputLine(), "");
}

TEST_F(MainLoop, TabCyclesTheLeadingString) {
    LogIn();
    Run("tab\n");
    EXPECT_EQ(command_mode, 1);
    EXPECT_EQ(InputLine(), "sh");
    Run("type bob\nenter\n");
    // The script types just "bob", so the blank before it belongs to the leading string, though
    // InputLine() reports "sh".
    EXPECT_EQ(Sent(), "sh bob\n");
    EXPECT_EQ(InputLine(), "sh"); // the leading string comes back after each command
    Run("tab\n");
    EXPECT_EQ(InputLine(), "te .");
    Run("tab\n");
    EXPECT_EQ(command_mode, 0);
    EXPECT_EQ(InputLine(), ""); // no leading string: the line is emptied
    Run("enter\n");
    EXPECT_EQ(Sent(), "\n");
}

TEST_F(MainLoop, TabEndsTheRemarkEntry) {
    LogIn();
    // 240 on top of a mode marks remark entry and remembers the mode to return to: Tab turns 242
    // back into 2, and the leading string "te ." of mode 2 comes back with the normal prompt.
    command_mode = 240 + 2;
    ChangePrompt("[Tab] quit remark:", 2);
    Run("type a remark\nenter\n");
    EXPECT_EQ(Sent(), ""); // remark lines are never sent
    Run("tab\n");
    EXPECT_EQ(command_mode, 2);
    EXPECT_STREQ(prompt_mark, "XQNT% ");
    EXPECT_EQ(InputLine(), "te .");
}

TEST_F(MainLoop, PasswordShowsStarsAndIsNeverStored) {
    Feed("Login: ");
    Run("type alice\nenter\n");
    EXPECT_EQ(Sent(), "alice\n");
    // The three bytes are telnet's IAC WILL ECHO, by which the server takes over echoing. login is
    // 2 while the password is awaited and 3 once it has been sent.
    Feed("\xFF\xFB\x01Password: ");
    EXPECT_EQ(login, 2);
    Run("type pw9\n");
    EXPECT_EQ(InputLine(), "pw9");
    Run("enter\n");
    EXPECT_EQ(Sent(), "pw9\n");
    EXPECT_EQ(login, 3);
    for (int k = 0; k < 30; k++) EXPECT_EQ(Line(k).find("pw9"), std::string::npos) << Line(k);
    // Built with the full size of the buffer, so zero bytes do not end the search and remains
    // behind them are found too.
    EXPECT_EQ(std::string(send_buf, sizeof send_buf).find("pw9"), std::string::npos);
    Run("type x\nenter\n");
    EXPECT_EQ(Line(0), "x"); // plain text again
}

TEST_F(MainLoop, OfflineNothingIsSent) {
    network_f = nullptr;
    OfflineLogin("guest");
    Run("type who\nenter\nkey 0x1E01\n");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(InputLine(), "");
}

TEST_F(MainLoop, TheBoardHalvesAreBroughtUpToDateForEveryEvent) {
    LogIn();
    // Static, so that the lambda without captures can reach it.
    static int refreshed;
    refreshed = 0;
    screen_flag_refresh = [] { refreshed++; };
    Run("");
    EXPECT_EQ(refreshed, 0); // passes without an event leave them
    Run("key 0x1E01\n");
    EXPECT_EQ(refreshed, 1);
    Run("click 50 300 1\n");
    EXPECT_GE(refreshed, 2);
    screen_flag_refresh = nullptr;
}

TEST_F(MainLoop, KeysBelow100OnlyBeep) {
    LogIn();
    int beeps = plat::beep_count;
    Run("key 64\n");
    // 64 is the character code of "@", yet nothing is entered.
    EXPECT_EQ(InputLine(), "");
    EXPECT_GT(plat::beep_count, beeps);
}

TEST_F(MainLoop, CommandButtons) {
    // The file must exist before LogIn: by the time that returns, the line marked "!" has been
    // sent without its mark.
    WriteFile("XQNT.cmd", "who\n!set prompt x\n\nhelp tell\n");
    LogIn();
    EXPECT_EQ(Sent(), "set prompt x\n"); // the start-up command
    ASSERT_EQ(max_command, 3u);
    ASSERT_STREQ(command_but[1].s, "who");
    // A left click sends the label.
    Run("click 50 450 1\n");
    EXPECT_EQ(Sent(), "who\n");
    EXPECT_EQ(Line(0), "XQNT% who");
    EXPECT_EQ(Colour(0), 14);
    // A right click puts it into the input line.
    Run("click 50 450 2\n");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(InputLine(), "who");
    Run("enter\n");
    EXPECT_EQ(Sent(), "who\n");
}

TEST_F(MainLoop, QuitButtonOnline) {
    LogIn();
    Run("click 20 450 1\n");
    EXPECT_EQ(Sent(), "quit\n");
    EXPECT_EQ(Line(0), "XQNT% quit");
    EXPECT_EQ(network_status, 0); // the server's answer closes the connection
}

TEST_F(MainLoop, QuitButtonOffline) {
    ChildResult r = RunInChild([this] {
        network_f = nullptr;
        OfflineLogin("guest");
        Run("click 20 450 1\n");
    });
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = OutputLines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 2], "XQNT% quit");
}

TEST_F(MainLoop, QuitButtonRightClickClosesAtOnce) {
    LogIn();
    ChildResult r = RunInChild([this] {
        // The counter changes in the child's memory alone, so the child prints it to stderr as it
        // exits and the parent compares that text.
        static int closed = 0;
        net_close_f = [] { closed++; };
        std::atexit([] { std::fprintf(stderr, "closed %d", closed); });
        Run("click 20 450 2\n");
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "closed 1");
    EXPECT_EQ(Sent(), "quit\n");
    EXPECT_EQ(OutputLines(r.out).back(), "");
}

TEST_F(MainLoop, CtrlCEndsWithoutSending) {
    LogIn();
    ChildResult r = RunInChild([this] {
        static int closed = 0;
        net_close_f = [] { closed++; };
        std::atexit([] { std::fprintf(stderr, "closed %d", closed); });
        Run("type ab\nkey 0x2E03\n");
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "closed 1");
    EXPECT_EQ(Sent(), "");
    std::vector<std::string> lines = OutputLines(r.out);
    EXPECT_EQ(lines.back(), "User break program.");
    EXPECT_EQ(lines.size(), 25u); // 24 history lines, the message
}

TEST_F(MainLoop, HelpButtonShowsTheHelpFile) {
    WriteFile("XQCLIENT.TXT", "one\n\nthree\nfour\nfive\n");
    LogIn();
    Run("click 580 470 1\n");
    EXPECT_EQ(Line(4), "one");
    // An empty line of the file is shown as one blank.
    EXPECT_EQ(Line(3), " ");
    EXPECT_EQ(Line(0), "five");
    EXPECT_EQ(Line(5),
              "       ------------------------ XQCLIENT Readme --------------------------");
    EXPECT_EQ(Colour(5), 14);
    EXPECT_EQ(Colour(0), 7);
    // Equals the lines added: the title and the five lines of the file.
    EXPECT_EQ(offset_oh, 6);
}

} // namespace

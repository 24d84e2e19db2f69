// A session on the local server end to end: a registered user logs in with the name and the
// password of the command line, lists the users, tells a second user (a guest on a socket of
// the test) and gets an answer, and clicks a command button; and the help viewer in English
// and in Chinese.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace {

bool Contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// The lines of a text file without their line ends.
std::vector<std::string> FileLines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// The middle of the command button of XQNT.cmd labelled label: the buttons follow each other
// from x 43, each 8 x (label length) + 10 wide and 3 apart; -1 when there is none.
int ButtonMiddle(const std::string &cmd_file, const std::string &label) {
    int x = 43;
    for (const std::string &line : FileLines(cmd_file)) {
        if (line.empty() || line[0] == '!' || line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const int x2 = x + 8 * (int)line.size() + 10;
        if (line == label) return (x + x2) / 2;
        x = x2 + 3;
    }
    return -1;
}

class ServerSession : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeKitDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(ServerSession, RegisteredUserListsTellsAndClicksACommandButton) {
    XqntdServer server;
    ASSERT_TRUE(server.AddUser("hank", "hunter22"));
    ASSERT_TRUE(server.Start());
    Peer bob;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    const int help_x = ButtonMiddle(dir + "/XQNT.cmd", "help");
    ASSERT_GT(help_x, 43);
    // Big5 text in both tells: xiang qi (chess) and hao (good).
    const std::string chess = "\xB6\x48\xB4\xD1", good = "\xA6\x6E";
    const std::string script = Script({
        "waitfor Welcome to XQNT, hank",
        "waitfor users logged in", // XQNT.cmd's start-up command
        "waitfor XQNT%",
        // The help list first: the lines after it stay within the last lines printed.
        "click " + std::to_string(help_x) + " 450",
        "waitfor make a move: square text",
        "waitfor XQNT%",
        "type who",
        "enter",
        "waitfor users logged in",
        "waitfor XQNT%",
        "type tell bob " + chess + "?",
        "enter",
        "waitfor Told bob.",
        "waitfor #bob:: " + good,
        "waitfor XQNT%",
        "click 20 450",
        "wait 1000",
    });
    ClientRun run;
    StartClient(run, dir, script,
                {"NAME", "hank", "PASS", "hunter22", "127.0.0.1", std::to_string(server.port)});
    // The tell reaches bob as a message line between an empty line and his prompt.
    EXPECT_EQ(bob.ReadUntil("\r\nXQNT% ", 60), "\r\n#hank:: " + chess + "?\r\nXQNT% ");
    bob.Send("tell hank " + good + "\n");
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "tell: Told hank.\r\nXQNT% ");
    ASSERT_EQ(run.Wait(60), 0) << run.err();

    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u) << run.out();
    const std::vector<std::string> tail = {
        // The end of the help list.
        "  resign                 resign your game",
        "  set prompt TEXT        make TEXT the prompt of your client",
        "  shout TEXT             send TEXT to every user logged in",
        "  takeback [HALF-MOVES]  ask to take moves back (1), or agree",
        "  tell NAME TEXT         send TEXT to NAME (\".\": the user you told last)",
        "  who                    list the users logged in",
        "  H2-E2 [GAME]           make a move: square text, the game number",
        "XQNT% ",
        "XQNT% who",
        "2 users logged in:",
        "  bob (guest)",
        "  hank",
        "XQNT% ",
        "XQNT% tell bob " + chess + "?",
        "Told bob.",
        "XQNT% ",
        "#bob:: " + good,
        "XQNT% ",
        "XQNT% quit",
        "Goodbye, hank.",
        "", // the server closed the connection: no final message
    };
    EXPECT_EQ(std::vector<std::string>(lines.end() - (long)tail.size(), lines.end()), tail)
        << run.out();
    EXPECT_FALSE(Contains(run.out(), "hunter22"));
}

// The HELP button shows the help file in the output window: the Chinese one when the
// 16-dot Chinese font is open, else the English one; a right click shows the English one
// beside Chinese, and English stays English.
struct HelpCase {
    const char *name;
    bool fonts;
    int button; // 1 left, 2 right
    const char *file;
};
void PrintTo(const HelpCase &c, std::ostream *os) {
    *os << c.name;
}

class HelpViewer : public ::testing::TestWithParam<HelpCase> {
  protected:
    void SetUp() override { dir = MakeKitDir(GetParam().fonts); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_P(HelpViewer, HelpButtonShowsTheHelpFile) {
    ClientRun run;
    // The HELP button (568..606, 461..479), then quit, which offline ends at once.
    StartClient(run, dir,
                Script({"click 587 470 " + std::to_string(GetParam().button), "click 20 450"}),
                {"-guest"});
    ASSERT_EQ(run.Wait(60), 0) << run.err();
    std::vector<std::string> lines = OutputLines(run.out());
    ASSERT_EQ(lines.size(), 25u) << run.out();
    EXPECT_EQ(lines[23], "XQNT% quit");
    // The 23 lines before it are the end of the file, an empty line shown as a blank.
    std::vector<std::string> file =
        FileLines(std::string(XQ_SOURCE_DIR "/data/") + GetParam().file);
    ASSERT_GE(file.size(), 23u);
    std::vector<std::string> want(file.end() - 23, file.end());
    for (std::string &l : want)
        if (l.empty()) l = " ";
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 23), want) << run.out();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpViewer,
                         ::testing::Values(HelpCase{"English", false, 1, "XQCLIENT.TXT"},
                                           HelpCase{"Chinese", true, 1, "XQCLIENT.BG5"},
                                           HelpCase{"ChineseRightClick", true, 2, "XQCLIENT.TXT"},
                                           HelpCase{"EnglishRightClick", false, 2, "XQCLIENT.TXT"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

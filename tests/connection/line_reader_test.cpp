// The server line reader: line classes, the login dialogue, telnet commands, line groups,
// messages, and bytes a server or a network fault can produce.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/game_lines.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "platform/platform.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

const std::string kTelnetAnswer = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFC\x18";

class LineReader : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
    }
    void TearDown() override { LeaveTempDir(); }
    // The state after a login and a first prompt.
    void LoggedIn() {
        std::strcpy(my_name, "alice");
        login = 5;
        Feed("XQNT% ");
        ASSERT_EQ(xqnt_ready, -1);
    }
};

// One byte string in one read: the class GetLine gives and what stays in head_buf.
struct ClassCase {
    const char *name;
    std::string bytes;
    int login;
    int xqnt_ready;
    int result;
    std::string head;
};

TEST_F(LineReader, ClassesOfLines) {
    const ClassCase cases[] = {
        {"prompt", "XQNT% ", 5, 0, kPromptLine, "XQNT% "},
        {"prompt without its blank", "XQNT%", 5, 0, 0, "XQNT%"},
        {"login prompt", "Login: ", -1, 0, kLoginLine, "Login: "},
        {"password prompt", "Password: ", 1, 0, kPasswordLine, "Password: "},
        {"tab at the start", "\tx\n", 5, 0, kPlainLine, "        x"},
        {"tab in the middle", "ab\tc\n", 5, 0, kPlainLine, "ab      c"},
        {"message", "#bob:: hi\n", 5, 0, kMarkedLine, "#bob:: hi"},
        {"brace", "{x} y\n", 5, 0, kMarkedLine, "{x} y"},
        {"bang", "!x\n", 5, 0, kMarkedLine, "!x"},
        {"word line after a prompt", "alice: hello\n", 5, -1, 7, "alice: hello"},
        {"word line later", "alice: hello\n", 5, 0, kPlainLine, "alice: hello"},
        {"word line before the login", "Name: x\n", -1, 0, kPlainLine, "Name: x"},
        {"line without blanks", "word\n", 5, 0, kPlainLine, "word"},
        {"empty line", "\n", 5, 0, kPlainLine, ""},
        {"carriage returns dropped", "a\r\rb\r\n", 5, 0, kPlainLine, "ab"},
        {"incomplete plain line", "abc def", 5, 0, 0, "abc def"},
    };
    for (const ClassCase &c : cases) {
        SCOPED_TRACE(c.name);
        head_ndx = -1;
        login = c.login;
        xqnt_ready = c.xqnt_ready;
        read_game = -1;
        std::string bytes = c.bytes;
        char *p = bytes.data();
        int left = (int)bytes.size();
        EXPECT_EQ(GetLine(&p, &left), c.result);
        EXPECT_EQ(std::string(head_buf), c.head);
        EXPECT_EQ(left, 0);
    }
}

// The server prompt means the login is complete, whatever the dialogue had reached.
TEST_F(LineReader, ThePromptCompletesTheLogin) {
    for (int state : {-1, 1, 2, 3}) {
        SCOPED_TRACE(state);
        ResetClient();
        login = state;
        Feed("Welcome.\r\nXQNT% ");
        EXPECT_EQ(login, 5);
        EXPECT_EQ(xqnt_ready, -1);
        // Logged in, telnet bytes are text.
        Feed("a\xFF\xFD\x01"
             "b\n");
        EXPECT_EQ(Line(0), "a\xFF\xFD\x01"
                           "b");
    }
}

TEST_F(LineReader, PromptSplitOverTwoReads) {
    LoggedIn();
    Feed("x\n");
    EXPECT_EQ(xqnt_ready, 0);
    Feed("XQN");
    EXPECT_EQ(Line(0), "x"); // nothing happens yet
    EXPECT_EQ(xqnt_ready, 0);
    Feed("T% ");
    EXPECT_EQ(Line(0), "XQNT% ");
    EXPECT_EQ(Colour(0), 7);
    EXPECT_EQ(xqnt_ready, -1);
    EXPECT_EQ(login, 5);
    EXPECT_EQ(head_ndx, -1);
}

TEST_F(LineReader, BytesAfterAPromptStartTheNextLine) {
    LoggedIn();
    Feed("XQNT% who\n");
    EXPECT_EQ(Line(1), "XQNT% ");
    EXPECT_EQ(Line(0), "who");
}

TEST_F(LineReader, LoginNameSentOnceThenAsked) {
    std::strcpy(my_name, "alice");
    Feed("Welcome.\r\nLogin: ");
    EXPECT_EQ(Sent(), "alice\n");
    EXPECT_EQ(login, 1);
    EXPECT_EQ(Line(0), "Login: alice");
    EXPECT_EQ(Line(1), " "); // the hot keys end with a blank line
    EXPECT_EQ(Line(5), "[ Ctrl C ]: Abort (exit).");
    EXPECT_EQ(Colour(5), 2);
    EXPECT_EQ(Line(6), "Welcome.");
    // The name was refused: the prompt comes again and the user is asked.
    Feed("Invalid name.\r\nLogin: ");
    EXPECT_EQ(Sent(), "");
    EXPECT_STREQ(prompt_mark, "Login name: ");
    EXPECT_EQ(Line(0), "Login: ");
    EXPECT_EQ(Line(1), "Invalid name.");
}

TEST_F(LineReader, LoginPromptWithoutANameAsksTheUser) {
    Feed("Login: ");
    EXPECT_EQ(Sent(), "");
    EXPECT_STREQ(prompt_mark, "Login name: ");
    EXPECT_EQ(login, 1);
}

TEST_F(LineReader, PasswordSentAtEveryPrompt) {
    std::strcpy(my_name, "alice");
    std::strcpy(my_password, "s3cret");
    Feed("Login: ");
    EXPECT_EQ(Sent(), "alice\n");
    Feed("\xFF\xFB\x01Password: ");
    EXPECT_EQ(Sent(), "s3cret\n");
    EXPECT_EQ(login, 2);
    Feed("\xFF\xFC\x01\r\nWrong password.\r\nPassword: ");
    EXPECT_EQ(Sent(), "s3cret\n");
    for (int k = 0; k < 30; k++) EXPECT_EQ(Line(k).find("s3cret"), std::string::npos) << k;
    EXPECT_EQ(std::string(send_buf).find("s3cret"), std::string::npos);
}

TEST_F(LineReader, PasswordPromptWithoutAPasswordAsksTheUser) {
    Feed("Password: ");
    EXPECT_EQ(Sent(), "");
    EXPECT_STREQ(prompt_mark, "Password: ");
    EXPECT_EQ(login, 2);
}

TEST_F(LineReader, TelnetDoAnsweredAndHiddenBeforeTheLogin) {
    Feed("Hello\xFF\xFD\x01 world\n");
    EXPECT_EQ(Sent(), kTelnetAnswer);
    EXPECT_EQ(Line(0), "Hello world");
    // WILL: the server will echo, the password follows; WONT and DONT need no answer.
    Feed("a\xFF\xFB\x01"
         "b\xFF\xFC\x01"
         "c\xFF\xFE\x03"
         "d\n");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Line(0), "abcd");
    EXPECT_EQ(login, 2);
    // Option 0 (BINARY) is a NUL byte: still the option, not padding to drop.
    login = -1;
    Feed(std::string("\xFF\xFD\0Login: ", 10));
    EXPECT_EQ(Sent(), kTelnetAnswer);
    EXPECT_EQ(login, 1);
    EXPECT_STREQ(prompt_mark, "Login name: ");
    Feed(std::string("\xFF\xFB\0x\0y\n", 7));
    EXPECT_EQ(Line(0), "xy");
    EXPECT_EQ(login, 2);
}

TEST_F(LineReader, TelnetCommandSplitAcrossReads) {
    Feed({"Hi\xFF", "\xFD", "\x01", "!\n"});
    EXPECT_EQ(Sent(), kTelnetAnswer);
    EXPECT_EQ(Line(0), "Hi!");
}

TEST_F(LineReader, TelnetBytesAreTextAfterTheLogin) {
    LoggedIn();
    Feed("x\xFF\xFD\x01y\n");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Line(0), "x\xFF\xFD\x01y");
}

TEST_F(LineReader, IncompleteLineShownBeforeTheLoginAndReplaced) {
    Feed("Welcome to XQNT.");
    EXPECT_EQ(Line(0), "Welcome to XQNT.");
    EXPECT_EQ(last_line_has_data, 1);
    EXPECT_EQ(last_line_len, 16);
    Feed(" Have fun");
    EXPECT_EQ(Line(0), "Welcome to XQNT. Have fun");
    EXPECT_EQ(Line(1), "Press [ Ctrl C ] to abort (exit).");
    Feed(".\r\n");
    EXPECT_EQ(Line(0), "Welcome to XQNT. Have fun.");
    EXPECT_EQ(Line(1), "Press [ Ctrl C ] to abort (exit).");
    // The complete line that is just what was shown is not added again.
    Feed("Banner");
    Feed("\n");
    EXPECT_EQ(Line(0), "Banner");
    EXPECT_EQ(Line(1), "Welcome to XQNT. Have fun.");
}

TEST_F(LineReader, IncompleteLineHidesAPendingTelnetCommandAndHalfCharacters) {
    Feed("Hi\xFF\xFD");
    EXPECT_EQ(Line(0), "Hi");
    ResetClient();
    Feed("Hi\xA4");
    EXPECT_EQ(Line(0), "Hi");
    Feed("\x40\n");
    EXPECT_EQ(Line(0), "Hi\xA4\x40");
    ResetClient();
    // Shown cut to 80 characters, never within a Big5 character.
    Feed(std::string(79, 'a') + "\xA4\x40" + "bbb");
    EXPECT_EQ(Line(0), std::string(79, 'a'));
}

TEST_F(LineReader, IncompleteLineNotShownAfterTheLoginNorScrolledBack) {
    LoggedIn();
    Feed("partial");
    EXPECT_EQ(Line(0), "XQNT% ");
    ResetClient();
    offset_oh = 3;
    Feed("partial");
    EXPECT_EQ(Line(0), "Press [ Ctrl C ] to abort (exit).");
}

TEST_F(LineReader, EmptyLines) {
    LoggedIn();
    Feed("\n");
    EXPECT_EQ(Line(0), "XQNT% "); // right after the prompt: not shown
    Feed("text\n\n");
    EXPECT_EQ(Line(0), " ");
    EXPECT_EQ(Colour(0), 15);
    EXPECT_EQ(Line(1), "text");
}

TEST_F(LineReader, WordLineOnlyAsTheFirstLineOfAnAnswer) {
    LoggedIn();
    Feed("alice: hello\nalice: hello\n");
    EXPECT_EQ(Line(1), "hello");
    EXPECT_EQ(Line(0), "alice: hello");
}

TEST_F(LineReader, ServerSetsThePrompt) {
    LoggedIn();
    Feed("prompt: Set your . to chess> \n");
    EXPECT_STREQ(prompt_mark, "chess> ");
    EXPECT_EQ(Line(0), "Set your . to chess> ");
    // Not while remarks are typed.
    command_mode = 240;
    Feed("XQNT% prompt: Set your . to other \n");
    EXPECT_STREQ(prompt_mark, "chess> ");
    command_mode = 0;
    // A text too short to hold a prompt gives an empty one, a long one is cut.
    Feed("XQNT% prompt: Set your . \n");
    EXPECT_STREQ(prompt_mark, "");
    Feed("XQNT% prompt: Set your . to " + std::string(200, 'p') + "\n");
    EXPECT_EQ(std::strlen(prompt_mark), 60u);
}

TEST_F(LineReader, LineGroupsAreHandedOver) {
    LoggedIn();
    // The game groups stay open for the game's lines up to the prompt; a first line that names
    // no game is shown (the observe and sendfile groups then close at once).
    struct {
        const char *word;
        void (*handler)(char *);
        bool stays_open;
    } const groups[] = {{"look", LookGame, true},
                        {"observe", ObserveGame, false},
                        {"moves", MovesRefreshRestart, true},
                        {"refresh", MovesRefreshRestart, true},
                        {"sendfile", SendFile, false}};
    for (const auto &g : groups) {
        SCOPED_TRACE(g.word);
        Feed(std::string("XQNT% ") + g.word + ": Game 5 x\n");
        EXPECT_EQ(game_func, g.handler);
        EXPECT_EQ(read_game, g.stays_open ? 0 : -1);
        EXPECT_EQ(Line(0), "Game 5 x");
        Feed("#bob:: hi\n");
        EXPECT_EQ(read_game, g.stays_open ? 1 : -1); // the group's handler had the line
        if (!g.stays_open) {
            EXPECT_EQ(Line(0), "#bob:: hi"); // an ordinary line again
            EXPECT_EQ(Colour(0), 3);
        }
    }
}

TEST_F(LineReader, OpenGroupTakesEveryLineUntilThePrompt) {
    LoggedIn();
    static std::string seen;
    seen.clear();
    game_func = [](char *line) { seen += std::to_string(read_game) + ":" + line + "|"; };
    read_game = 0;
    Feed("(1) H2-E2\n#bob:: hi\nGame 3 a\nXQNT% after\n");
    EXPECT_EQ(seen, "1:(1) H2-E2|2:#bob:: hi|3:Game 3 a|");
    EXPECT_EQ(read_game, -1);
    EXPECT_EQ(game_func, nullptr);
    EXPECT_EQ(Line(0), "after");
}

TEST_F(LineReader, GameLinesGoToTheGameTracking) {
    LoggedIn();
    // Shown, then looked up: no game 12 is held.
    Feed("Game 12 alice vs bob 7 H2-E2 100 100 0 1500 1500 0\n");
    EXPECT_EQ(Line(1), "Game 12 alice vs bob 7 H2-E2 100 100 0 1500 1500 0");
    EXPECT_EQ(Line(0), "Game not found: please set client on or try it again");
    EXPECT_EQ(Colour(0), 12);
    // Also inside an answer; a line too short to name a game is only shown.
    Feed("x\nGame 13 y\n");
    EXPECT_EQ(Line(0), "Game 13 y");
}

TEST_F(LineReader, MessagesFromUsers) {
    LoggedIn();
    Feed("#bob:: hello there\n");
    EXPECT_EQ(Line(0), "#bob:: hello there");
    EXPECT_EQ(Colour(0), 3);
    // A game record: the sender's name drops the two characters before the blank.
    from_player[0] = 0;
    Feed("#bob:: \x01send1 0 HGAME\n");
    EXPECT_STREQ(from_player, "bob");
    EXPECT_EQ(Line(0), "bob sends you a game."); // an offer: the main loop asks about it
    from_player[0] = 0;
    Feed("#carol:: \x01SEND1 0 HGAME\n");
    EXPECT_STREQ(from_player, "carol");
    // While a dialog is open a record is still taken (held until it is closed), never shown.
    from_player[0] = 0;
    no_echo_string = 1;
    Feed("#dave:: \x01send1 0 HGAME\n");
    EXPECT_STREQ(from_player, "dave");
    EXPECT_NE(Line(0), "#dave:: \x01send1 0 HGAME");
    no_echo_string = 0;
    // Odd shapes: no blank, a name shorter than its two marks, a very long name.
    Feed("#x\n#a \x01send\n#" + std::string(40, 'n') + ":: \x01send\n");
    EXPECT_EQ(std::strlen(from_player), 16u);
    // A name cut at 16 bytes keeps a Big5 character whole or leaves it out.
    Feed(std::string("#").append(15, 'n').append("\xA4\xA4zz:: \x01send\n"));
    EXPECT_EQ(std::string(from_player), std::string(15, 'n'));
    Feed(std::string("#").append(14, 'n').append("\xA4\xA4zz:: \x01send\n"));
    EXPECT_EQ(std::string(from_player), std::string(14, 'n') + "\xA4\xA4");
    Feed("!notice\n{brace}\n");
    EXPECT_EQ(Colour(1), 2);
    EXPECT_EQ(Colour(0), 7);
}

TEST_F(LineReader, MessageOnTheStatusLineWithABoardOnTheLeft) {
    LoggedIn();
    // The bottom 16 rows: how many pixels have colour 1 and colour 14.
    auto count = [](int colour) {
        int n = 0;
        for (int y = 464; y < 480; y++)
            for (int x = 0; x < 640; x++) n += plat::frame[y][x] == colour;
        return n;
    };
    const struct {
        int et_pos, flag;
        bool shown;
    } cases[] = {{55, 3, true}, {55, 5, true}, {55, 2, false}, {0, 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.et_pos * 10 + c.flag);
        for (int y = 464; y < 480; y++) std::memset(plat::frame[y], 0, 640);
        ET_POS = c.et_pos;
        screen_flag = c.flag;
        Feed("#bob:: hello\n");
        ET_POS = 0;
        screen_flag = 0;
        EXPECT_EQ(Line(0), "#bob:: hello");
        EXPECT_EQ(Colour(0), 3);
        EXPECT_EQ(count(14) > 0, c.shown);
        EXPECT_EQ(count(1) + count(14), c.shown ? 640 * 16 : 0);
    }
}

TEST_F(LineReader, MarkedLinesBeforeTheLogin) {
    Feed("#bob:: hi\n!x\n");
    EXPECT_EQ(Colour(1), 7);
    EXPECT_EQ(Colour(0), 7);
}

TEST_F(LineReader, YouHaveMessages) {
    LoggedIn();
    int beeps = plat::beep_count;
    Feed("You have messages.\n");
    EXPECT_EQ(Line(0), "You have messages. Type    message   to see them.");
    EXPECT_EQ(Colour(0), 12);
    EXPECT_EQ(plat::beep_count, beeps + 1);
}

TEST_F(LineReader, BellBeepsAndIsDropped) {
    LoggedIn();
    int beeps = plat::beep_count;
    Feed("ding\x07!\n");
    EXPECT_EQ(Line(0), "ding!");
    EXPECT_EQ(plat::beep_count, beeps + 1);
    // However many a read holds, it beeps once; the next read may beep again.
    Feed(std::vector<std::string>{std::string(500, '\x07') + "x\n\x07y\n", "\x07\x07z\n"});
    EXPECT_EQ(Line(2), "x");
    EXPECT_EQ(Line(1), "y");
    EXPECT_EQ(Line(0), "z");
    EXPECT_EQ(plat::beep_count, beeps + 3);
}

TEST_F(LineReader, LoginAsCompletesTheLogin) {
    Feed("Login as bob\n");
    EXPECT_EQ(login, 5);
    EXPECT_STREQ(my_name, "bob");
    EXPECT_STREQ(prompt_mark, "bob: ");
    for (int k = 0; k < 8; k++) EXPECT_EQ(Line(k).find("Login as"), std::string::npos);
}

TEST_F(LineReader, LongLinesAreCut) {
    LoggedIn();
    std::string longline = std::string(3000, 'x');
    Feed(longline + "\nnext\n");
    EXPECT_EQ(Line(0), "next");
    // 1029 characters kept: 13 history lines of 79 and one of 2.
    EXPECT_EQ(Line(1), "xx");
    // A tab near the end cannot write past the line either.
    Feed(std::string(1025, 'y') + "\t\tz\n");
    EXPECT_EQ(Line(0).size(), 2u);
    // A cut never leaves half of a Big5 character.
    std::string big5;
    for (int i = 0; i < 600; i++) big5 += "\xA4\x40";
    Feed(big5 + "\n");
    EXPECT_EQ(head_ndx, -1);
    int total = 0;
    for (int k = 0; k < 14; k++) total += (int)Line(k).size();
    EXPECT_EQ(total, 1028);
    EXPECT_EQ(Line(13).size(), 78u);
}

TEST_F(LineReader, AnyBytesAreSafe) {
    // NUL and control bytes, 0xFF runs, lone lead bytes, everything before and after the login.
    std::string junk;
    for (int i = 0; i < 4096; i++) junk += (char)((i * 7919 + i / 3) & 0xFF);
    for (char &c : junk)
        if (c == 7) c = 'x'; // each bell beeps for a fifth of a second
    for (int l : {-1, 5}) {
        ResetClient();
        login = l;
        Feed(junk);
        Feed(std::string("\n\0\0\0ok\0\n", 9));
        EXPECT_EQ(Line(0), "ok");
    }
}

} // namespace

namespace {
TEST_F(LineReader, UnfinishedLineAtTheCloseIsShownWithoutHalfCharacters) {
    const struct {
        const char *bytes;
        const char *shown;
    } cases[] = {
        {"bye", "bye"},
        {"bye \xA4\xA4\xA4", "bye \xA4\xA4"}, // a Big5 lead byte without its trail
        {"bye\xFF", "bye"},                   // a telnet command without its verb
        {"bye\xFF\xFD", "bye"},               // ... or without its option
    };
    for (const auto &c : cases) {
        SetUp();
        LoggedIn();
        Feed("done\n");
        Feed(c.bytes);
        ShowUnfinishedLine();
        EXPECT_EQ(Line(0), c.shown) << c.bytes;
    }
}
} // namespace

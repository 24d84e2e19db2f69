// The command line: keywords in any case, the accepted forms, the usage text, the cuts, the
// password from the environment; and the login's completion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "devices/input.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

// Checks how arguments become the login globals, and what the program prints when it refuses them
// or logs in. Accepted forms run in the test process through Read, which hands over pointers into
// its own strings. Command lines that end the process run in a forked child, and its exit status
// and final text are examined instead. Each test starts in an empty temporary directory with no
// password in the environment, so neither a command file nor the user's settings can change the
// result.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
        // An empty host and port -1 are what the offline cases expect to find afterwards, so a
        // command line that wrote to either would show.
        server[0] = 0;
        port_num = -1;
        unsetenv("XQNT_PASSWORD");
    }
    // The variable is removed here too, so a password set by one test cannot reach the next.
    void TearDown() override {
        unsetenv("XQNT_PASSWORD");
        LeaveTempDir();
    }
    // Reads the arguments (after a program name); the offline name or "(online)".
    std::string Read(std::vector<std::string> args) {
        // The copy is a member because argv points into it, and because a test looks at the
        // strings again after the call.
        storage = args;
        argv.clear();
        static char program[] = "xqclient";
        argv.push_back(program);
        for (std::string &a : storage) argv.push_back(a.data());
        const char *offline = ReadCommandLine((int)argv.size(), argv.data());
        // Null means online. An empty string is still an offline name: a lone "-" gives "".
        return offline ? offline : "(online)";
    }
    std::vector<std::string> storage;
    std::vector<char *> argv;
};

// One command line with the globals it must leave behind; an empty text or port -1 means that
// value was not set.
struct Accepted {
    std::vector<std::string> args;
    std::string result; // offline name or "(online)"
    std::string name, password, host;
    int port;
};

TEST_F(CommandLine, AcceptedForms) {
    // The keyword cases cover "Pass" in mixed case and "NAMEX", which is taken as NAME. For the
    // cut, 15 letters and a two-byte character make 17 bytes, so the character is dropped whole;
    // 14 letters and the same character make exactly 16 and stay.
    const Accepted cases[] = {
        {{}, "(online)", "", "", "localhost", 5555},
        {{"host.example", "6000"}, "(online)", "", "", "host.example", 6000},
        {{"name", "alice", "Pass", "pw", "h", "5555"}, "(online)", "alice", "pw", "h", 5555},
        {{"h", "5555", "NAMEX", "bob"}, "(online)", "bob", "", "h", 5555},
        {{"-guest"}, "guest", "", "", "", -1},
        {{"NAME", "alice", "-guest"}, "guest", "alice", "", "", -1},
        {{"PASS", "pw", "-"}, "", "", "pw", "", -1},
        {{"NAME", std::string(20, 'n')}, "(online)", std::string(16, 'n'), "", "localhost", 5555},
        {{"PASS", std::string(30, 'p')}, "(online)", "", std::string(20, 'p'), "localhost", 5555},
        {{"h", "40000"}, "(online)", "", "", "h", 40000},
        {{"h", "1"}, "(online)", "", "", "h", 1},
        {{"h", "65535"}, "(online)", "", "", "h", 65535},
        {{"h", "005555"}, "(online)", "", "", "h", 5555},
        {{"::1", "5555"}, "(online)", "", "", "::1", 5555},
        // A name is cut to 16 bytes, never inside a Big5 character.
        {{"NAME", std::string(15, 'n') + "\xA4\xA4x"},
         "(online)",
         std::string(15, 'n'),
         "",
         "localhost",
         5555},
        {{"NAME", std::string(14, 'n') + "\xA4\xA4x"},
         "(online)",
         std::string(14, 'n') + "\xA4\xA4",
         "",
         "localhost",
         5555},
    };
    for (const Accepted &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Emptied for every case, since a value left by the previous one would show up where none
        // is expected.
        my_name[0] = my_password[0] = server[0] = 0;
        port_num = -1;
        EXPECT_EQ(Read(c.args), c.result);
        EXPECT_EQ(std::string(my_name), c.name);
        EXPECT_EQ(std::string(my_password), c.password);
        EXPECT_EQ(std::string(server), c.host);
        EXPECT_EQ(port_num, c.port);
    }
}

TEST_F(CommandLine, PasswordFromTheEnvironmentUnlessGiven) {
    setenv("XQNT_PASSWORD", "fromenv-which-is-longer-than-twenty", 1);
    Read({"NAME", "alice"});
    // The first 20 characters of the variable; the rest is cut off.
    EXPECT_STREQ(my_password, "fromenv-which-is-lon");
    EXPECT_EQ(std::strlen(my_password), 20u);
    my_password[0] = 0;
    // The test does not unset the variable in between, so the argument has to win over it.
    Read({"PASS", "given"});
    EXPECT_STREQ(my_password, "given");
}

TEST_F(CommandLine, PasswordWipedFromTheArguments) {
    Read({"NAME", "alice", "PASS", "s3cret", "h", "1"});
    EXPECT_STREQ(my_password, "s3cret");
    // The wipe goes through argv into storage, one asterisk for each of the six characters.
    // storage has no program name, so index 3 here is argv[4].
    EXPECT_EQ(storage[3].c_str(), std::string("******"));
    EXPECT_EQ(storage[1].c_str(), std::string("alice"));
}

// The program's final text when the command line is refused.
std::string Refused(const std::vector<std::string> &args) {
    // A refusal ends the process, so it needs a child. Should the call return, the child exits
    // with 1 and the check for 0 below fails.
    ChildResult r = RunInChild([&] {
        std::vector<std::string> storage = args;
        std::vector<char *> argv{const_cast<char *>("xqclient")};
        for (std::string &a : storage) argv.push_back(a.data());
        ReadCommandLine((int)argv.size(), argv.data());
        std::printf("ACCEPTED\n");
        std::exit(1);
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return r.out;
}

TEST_F(CommandLine, UsageForWrongCommandLines) {
    // Among the ports, 65536 and 70000 would become 0 and 4464 if cut to 16 bits, and the twenty
    // nines do not fit in 64 bits, so the range has to be checked on the full number. "4464xyz"
    // starts with a valid port but has text after it.
    const std::vector<std::vector<std::string>> cases = {
        {"NAME"},
        {"PASS"},
        {"h", "1", "NAME"},
        {"/?"},
        {"/", "?x"},
        {"/x", "?"},
        {"host"},
        {"a", "b", "c"},
        {"NAME", "x", "a", "b", "c"},
        {"-x", "/?"},
        // A port must be a number from 1 to 65535, all of the argument.
        {"h", "abc"},
        {"h", "70000"},
        {"h", "4464xyz"},
        {"h", "0"},
        {"h", "65536"},
        {"h", ""},
        {"h", "-5"},
        {"h", "99999999999999999999"},
        {"h", "/"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> lines = OutputLines(Refused(args));
        // The lines are indexed back from the end, because history lines may come before the
        // usage; with fewer than six, n - 6 would wrap around.
        ASSERT_GE(lines.size(), 6u);
        size_t n = lines.size();
        EXPECT_EQ(lines[n - 1], "US1 server: *.exe 127.0.0.1 5555");
        EXPECT_EQ(lines[n - 2], "Or Usage: *.exe -login_name           for off line use.");
        EXPECT_EQ(lines[n - 3], "US server: *.exe 127.0.0.1 5555");
        EXPECT_EQ(lines[n - 4], "PASS means password.");
        EXPECT_EQ(lines[n - 5],
                  "Usage: *.exe NAME login_name PASS my_password ip_address port_num");
        EXPECT_EQ(lines[n - 6], "Arguments needed.");
    }
}

TEST_F(CommandLine, WrongPortIsNamed) {
    std::vector<std::string> lines = OutputLines(Refused({"NAME", "x", "h", "4464xyz"}));
    ASSERT_GE(lines.size(), 7u);
    // Seventh from the end, which is just above the six usage lines.
    EXPECT_EQ(lines[lines.size() - 7], "The port 4464xyz is not a number from 1 to 65535.");
}

// -h, -? and --help anywhere (but as the value of NAME or PASS) give the usage on standard
// output before anything else happens.
TEST_F(CommandLine, HelpArguments) {
    struct Case {
        std::vector<std::string> args;
        bool help;
    };
    const Case cases[] = {
        {{"-h"}, true},
        {{"-?"}, true},
        {{"--help"}, true},
        {{"NAME", "alice", "-h"}, true},
        {{"h", "5555", "-?"}, true},
        {{"PASS", "-h", "-guest"}, false},
        {{"NAME", "-?"}, false},
        {{"-hx"}, false},
        {{"-guest"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ChildResult r = RunInChild([&] {
            std::vector<std::string> storage = c.args;
            std::vector<char *> argv{const_cast<char *>("xqclient")};
            for (std::string &a : storage) argv.push_back(a.data());
            EarlyOptions((int)argv.size(), argv.data());
            // Printed only when EarlyOptions comes back, which tells an ordinary command line from
            // a request for help.
            std::printf("RETURNED\n");
            std::exit(1);
        });
        if (c.help) {
            EXPECT_EQ(r.exit_code, 0);
            // rfind with position 0 can match only at the very start, so nothing may be printed
            // before the usage.
            EXPECT_EQ(r.out.rfind("Arguments needed.\n", 0), 0u) << r.out;
        } else {
            EXPECT_EQ(r.out, "RETURNED\n");
        }
    }
}

TEST_F(CommandLine, KeywordWithoutValueIsLost) {
    // The keyword is typed in lower case here, yet the message names it in capitals.
    std::vector<std::string> lines = OutputLines(Refused({"h", "1", "name"}));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[lines.size() - 7], "NAME lost.");
    lines = OutputLines(Refused({"pass"}));
    EXPECT_EQ(lines[lines.size() - 7], "PASS lost.");
    // The colour of the loss and of the usage lines.
    ChildResult r = RunInChild([] {
        std::vector<char *> argv{const_cast<char *>("xqclient"), const_cast<char *>("NAME")};
        struct Colours {
            static void Print() {
                // Colour(0) is the newest history line, so counting down from 5 prints the oldest
                // of the six first. Standard error keeps the numbers apart from the final text on
                // standard output.
                for (int k = 5; k >= 0; k--) std::fprintf(stderr, "%d ", Colour(k));
            }
        };
        // The call below ends the process, so the colours are read by an exit handler, which runs
        // in the child while its history still exists.
        std::atexit(Colours::Print);
        ReadCommandLine(2, argv.data());
    });
    // Six colours for seven printed lines: the loss and five usage lines are in the history, while
    // the last usage line is the closing message and is not.
    EXPECT_EQ(r.err, "12 7 7 7 7 7 ") << "NAME lost. in 12, the usage in 7";
}

TEST_F(CommandLine, OfflineLogin) {
    std::string name = Read({"NAME", "alice", "-guest"});
    // The offline name replaces the one given with NAME, so alice becomes guest.
    OfflineLogin(name.c_str());
    EXPECT_STREQ(my_name, "guest");
    EXPECT_EQ(login, 5);
    EXPECT_STREQ(prompt_mark, "OFF-LINE:");
    // The hot keys come first, then the login's report.
    bool hot_keys = false, date = false;
    // Searches the newest 20 lines instead of fixed rows, so the test does not depend on how many
    // lines the login adds.
    for (int k = 0; k < 20; k++) {
        hot_keys = hot_keys || Line(k) == "[Tab] : Switch leading command string.";
        date = date || Line(k).rfind("Date and time ==> ", 0) == 0;
    }
    EXPECT_TRUE(hot_keys);
    EXPECT_TRUE(date);
}

TEST_F(CommandLine, LoginReport) {
    // DoLoginAs takes its input from head_buf; the name is the word after "Login as", and the
    // words behind it are ignored.
    std::strcpy(head_buf, "Login as bob more words");
    DoLoginAs();
    EXPECT_STREQ(my_name, "bob");
    EXPECT_STREQ(prompt_mark, "bob: ");
    // Newest first: the disk, the version, the missing command file, the memory, the date.
    EXPECT_TRUE(std::regex_match(Line(0), std::regex("Drive C: [0-9]+\\.[0-9] mega bytes free")))
        << Line(0);
    EXPECT_EQ(Line(1), "Version 5.2");
    // Certain to appear, because the temporary directory holds no command file.
    EXPECT_EQ(Line(2), "XQNT.CMD file not found. You can put XQNT commands to it");
    EXPECT_TRUE(std::regex_match(Line(3), std::regex("Conventional memory left: [0-9]+K bytes")));
    // The date line in the 24-character form, with '.' between minutes and seconds.
    EXPECT_TRUE(std::regex_match(
        Line(4), std::regex("Date and time ==> (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
                            "[0-2][0-9]:[0-5][0-9]\\.[0-6][0-9] [0-9]{4}")))
        << Line(4);
    // All five report lines share colour 2.
    for (int k = 0; k < 5; k++) EXPECT_EQ(Colour(k), 2);
    // A name is at most 16 characters; a missing name leaves it empty.
    std::strcpy(head_buf, "Login as abcdefghijklmnopqrstuvwxyz");
    // The 26 letters are cut after the sixteenth, p.
    DoLoginAs();
    EXPECT_STREQ(my_name, "abcdefghijklmnop");
    std::strcpy(head_buf, "Login as ");
    DoLoginAs();
    EXPECT_STREQ(my_name, "");
    // The cut never splits a Big5 character.
    std::strcpy(head_buf, "Login as abcdefghijklmno\xA4\xA4 x");
    DoLoginAs();
    EXPECT_STREQ(my_name, "abcdefghijklmno");
    // One letter fewer makes exactly 16 bytes, and the character stays.
    std::strcpy(head_buf, "Login as abcdefghijklmn\xA4\xA4 x");
    DoLoginAs();
    EXPECT_STREQ(my_name, "abcdefghijklmn\xA4\xA4");
}

} // namespace

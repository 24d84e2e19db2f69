// The users file of xqntd and its command line: salted hashes only, updates, and logins
// against what the file holds.
#include "support_xqntd.h"

#include "common/child_process.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <regex>

namespace {

std::vector<std::string> RecordLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

TEST(UsersFile, HoldsSaltedHashesAndNeverThePasswords) {
    XqntdServer s;
    const std::string password = "same-Secret-99";
    XqntdRun from_stdin = RunXqntd({"--users", s.users, "--add-user", "alice"}, password + "\n");
    EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
    XqntdRun from_env =
        RunXqntd({"--users", s.users, "--add-user", "Bob"}, "", {"XQNTD_PASSWORD=" + password});
    EXPECT_EQ(from_env.exit_code, 0) << from_env.err;
    std::string text = ReadFile(s.users);
    EXPECT_EQ(text.find(password), std::string::npos);
    EXPECT_EQ(text.find("Secret"), std::string::npos);
    std::vector<std::string> lines = RecordLines(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    const std::regex record(
        "(alice|Bob):\\$y\\$[./A-Za-z0-9]+\\$[./A-Za-z0-9]+\\$[./A-Za-z0-9]{43}");
    for (const std::string &l : lines) EXPECT_TRUE(std::regex_match(l, record)) << l;
    // The same password, two salts: two different hashes.
    EXPECT_NE(lines[0].substr(lines[0].find(':')), lines[1].substr(lines[1].find(':')));
    struct stat st {};
    ASSERT_EQ(stat(s.users.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UsersFile, ANewPasswordReplacesTheOldAndRemovedUsersBecomeGuests) {
    XqntdServer s;
    ASSERT_TRUE(s.AddUser("alice", "first-pw"));
    ASSERT_TRUE(s.AddUser("carol", "carol-pw"));
    ASSERT_TRUE(s.AddUser("ALICE", "second-pw")); // the same user: the line is replaced
    EXPECT_EQ(RecordLines(ReadFile(s.users)).size(), 2u);
    XqntdRun removed = RunXqntd({"--users", s.users, "--remove-user", "Carol"});
    EXPECT_EQ(removed.exit_code, 0) << removed.err;
    EXPECT_EQ(RunXqntd({"--users", s.users, "--remove-user", "carol"}).exit_code, 1);
    ASSERT_TRUE(s.Start());
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, s.port));
    p.Send("alice\nfirst-pw\nsecond-pw\n");
    p.ReadUntil("Invalid password.\r\nPassword: ");
    EXPECT_NE(p.ReadUntil(kXqntPrompt).find("Login as ALICE\r\n"), std::string::npos);
    Peer q;
    EXPECT_TRUE(LoginGuest(q, s.port, "carol"));
    EXPECT_EQ(s.Stop(), 0);
}

TEST(UsersFile, AClearTextOrBrokenEntryKeepsTheNameButMatchesNoPassword) {
    XqntdServer s;
    WriteFile(s.users, "# hand-edited\ncarol:secret\ndave:\n-bad:$y$x\n");
    ASSERT_TRUE(s.Start());
    for (const char *name : {"carol", "dave"}) {
        Peer p;
        ASSERT_TRUE(ConnectToLogin(p, s.port));
        p.Send(std::string(name) + "\nsecret\n\n");
        EXPECT_EQ(p.ReadUntil("Login: "), kIacWillEcho +
                                              "Password: \r\nInvalid password.\r\n"
                                              "Password: " +
                                              kIacWontEcho + "\r\nInvalid password.\r\nLogin: ")
            << name;
    }
    EXPECT_EQ(s.Stop(), 0);
    std::string log = ReadLog(s);
    EXPECT_NE(log.find(":2: not a salted password hash"), std::string::npos) << log;
    EXPECT_NE(log.find(":4: not a NAME:HASH line"), std::string::npos) << log;
}

TEST(UsersFile, RefusesBadNamesAndEmptyPasswordsWithoutTouchingTheFile) {
    XqntdServer s;
    ASSERT_TRUE(s.AddUser("alice", "pw"));
    std::string before = ReadFile(s.users);
    struct Case {
        std::string name, input;
    } cases[] = {{"9lives", "pw\n"}, {"a", "pw\n"}, {"bo:b", "pw\n"}, {"bob", "\n"}, {"bob", ""}};
    for (const Case &c : cases) {
        XqntdRun r = RunXqntd({"--users", s.users, "--add-user", c.name}, c.input);
        EXPECT_EQ(r.exit_code, 1) << c.name;
    }
    EXPECT_EQ(ReadFile(s.users), before);
}

TEST(CommandLine, HelpErrorsAndABusyPort) {
    XqntdRun help = RunXqntd({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Usage: xqntd [--port N] [--bind ADDRESS] [--users FILE]"),
              std::string::npos);
    for (const char *limit : {"--max-connections N", "--max-per-address N", "--login-timeout",
                              "--guess-delay", "--message-wait", "--max-games N"})
        EXPECT_NE(help.out.find(limit), std::string::npos) << limit;
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--port"},
                                               {"--port", "70000"},
                                               {"--port", "55x"},
                                               {"--frobnicate", "1"},
                                               {"NAME"},
                                               {"--max-connections", "0"},
                                               {"--max-per-address", "x"},
                                               {"--login-timeout", "0"},
                                               {"--guess-delay", "-1"},
                                               {"--message-wait", "1e9"},
                                               {"--max-games", "126"},
                                               {"--max-games", "1000"}})
        EXPECT_EQ(RunXqntd(args).exit_code, 2) << args[0];

    XqntdServer first;
    ASSERT_TRUE(first.Start());
    XqntdRun second = RunXqntd({"--port", std::to_string(first.port), "--users", first.users});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1 port"), std::string::npos) << second.err;
    EXPECT_EQ(first.Stop(), 0);
}

} // namespace

// The login dialogue of xqntd over real loopback connections: greeting, telnet, names,
// passwords, and connections that go away at awkward moments.
#include "support_xqntd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kAlicePassword = "camel-horse-7";

class LoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.AddUser("alice", kAlicePassword));
        // Short waits after wrong passwords: the tests of the dialogue do not wait for them.
        ASSERT_TRUE(server.Start({"--guess-delay", "0.05"}));
    }
    // The server must end cleanly (a sanitizer report in it would change the status).
    void TearDown() override { EXPECT_EQ(server.Stop(), 0); }
    XqntdServer server;
};

TEST_F(LoginTest, GreetingIsABannerWithoutLineEndThenTheLoginPrompt) {
    Peer p;
    ASSERT_TRUE(p.Connect(server.port));
    std::string greeting = p.ReadUntil("Login: ");
    EXPECT_EQ(greeting.rfind("XQNT -- Chinese chess server", 0), 0u) << greeting;
    // The banner's last line has no line end: the telnet request follows it directly, and the
    // login prompt starts a line of its own and has no line end either.
    size_t iac = greeting.find(kIacDoTerminalType);
    ASSERT_NE(iac, std::string::npos);
    EXPECT_EQ(greeting.substr(0, iac).substr(iac - 16), "Welcome to XQNT.");
    EXPECT_EQ(greeting.substr(iac), kIacDoTerminalType + "\r\nLogin: ");
    EXPECT_EQ(std::count(greeting.begin(), greeting.end(), '\xFF'), 1);
}

TEST_F(LoginTest, TheClientsTelnetAnswerIsDeclinedBeforeTheLoginAndIgnoredAfterIt) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send(kClientDoAnswer + "bob\n");
    EXPECT_EQ(p.ReadUntil(kXqntPrompt),
              "\xFF\xFC\x01\xFF\xFC\x03" // WONT ECHO, WONT SUPPRESS-GO-AHEAD; WONT needs no answer
              "Login as bob\r\n"
              "Welcome to XQNT, bob (guest). Type help for a list of commands.\r\n"
              "XQNT% ");
    // After the login telnet bytes are swallowed and never answered (the client would show
    // them as text).
    p.Send(kClientDoAnswer + "who\n");
    EXPECT_EQ(p.ReadUntil(kXqntPrompt), "1 user logged in:\r\n  bob (guest)\r\nXQNT% ");
    std::string log = ReadLog(server);
    EXPECT_NE(log.find("peer sent DO ECHO"), std::string::npos) << log;
    EXPECT_NE(log.find("peer sent WONT TERMINAL-TYPE"), std::string::npos) << log;
}

TEST_F(LoginTest, TelnetCommandsSplitAcrossReadsAndInsideTheNameAreRemoved) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send("\xFF");
    p.Send("\xFD");
    p.Send(Bytes("\x18"
                 "bo\xFF\xFA\x18\x00xterm\xFF\xF0"
                 "b\xFF\xF1\n")); // SB ... SE, NOP
    std::string answer = p.ReadUntil(kXqntPrompt);
    EXPECT_NE(answer.find("Login as bob\r\n"), std::string::npos) << answer;
}

TEST_F(LoginTest, RefusedNamesAskAgain) {
    Peer bob;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    const std::string invalid =
        "Invalid name: a name has 2 to 15 letters and digits and begins with a letter.\r\n";
    struct Case {
        const char *name;
        std::string answer;
    } cases[] = {
        {"x", invalid},
        {"9lives", invalid},
        {"abcdefghijklmnop", invalid}, // 16 letters
        {"bo b", invalid},
        {"bo\x1b"
         "b",
         "The name bob is in use: please choose another one.\r\n"}, // ESC dropped
        {"BOB", "The name BOB is in use: please choose another one.\r\n"},
    };
    for (const Case &c : cases) {
        Peer p;
        ASSERT_TRUE(ConnectToLogin(p, server.port));
        p.Send(std::string(c.name) + "\n");
        EXPECT_EQ(p.ReadUntil("Login: "), c.answer + "Login: ") << c.name;
    }
    // An empty line only asks again; the longest name is taken.
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send("\n  \nabcdefghijklmno\n");
    EXPECT_EQ(p.ReadUntil("Login: "), "Login: ");
    EXPECT_EQ(p.ReadUntil("Login: "), "Login: ");
    EXPECT_NE(p.ReadUntil(kXqntPrompt).find("Login as abcdefghijklmno\r\n"), std::string::npos);
}

TEST_F(LoginTest, RegisteredUserGetsASecondTryAfterAWrongPassword) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send(kClientDoAnswer + "ALICE\n");
    // The server says it will echo (so the password is not shown), then asks.
    EXPECT_EQ(p.ReadUntil("Password: "), "\xFF\xFC\x01\xFF\xFC\x03" + kIacWillEcho + "Password: ");
    p.Send("camel\n");
    EXPECT_EQ(p.ReadUntil("Password: "), "\r\nInvalid password.\r\nPassword: ");
    p.Send(kAlicePassword + "\n");
    EXPECT_EQ(p.ReadUntil(kXqntPrompt), kIacWontEcho +
                                            "\r\nLogin as alice\r\n"
                                            "Welcome to XQNT, alice. Type help for a list of "
                                            "commands.\r\nXQNT% ");
    EXPECT_EQ(ReadLog(server).find(kAlicePassword), std::string::npos);
}

TEST_F(LoginTest, TwoWrongPasswordsAskTheNameAgainAndFiveFailuresClose) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send("alice\n");
    p.ReadUntil("Password: ");
    p.Send("one\n");
    p.ReadUntil("Password: ");
    p.Send("two\n");
    EXPECT_EQ(p.ReadUntil("Login: "), kIacWontEcho + "\r\nInvalid password.\r\nLogin: ");
    // Failures 3 and 4, then a refused name as the fifth.
    p.Send("alice\nthree\nfour\n");
    EXPECT_EQ(p.ReadUntil("Login: "), kIacWillEcho +
                                          "Password: \r\nInvalid password.\r\n"
                                          "Password: " +
                                          kIacWontEcho + "\r\nInvalid password.\r\nLogin: ");
    p.Send("x!\n");
    EXPECT_EQ(p.ReadToEnd(), "Invalid name: a name has 2 to 15 letters and digits and begins "
                             "with a letter.\r\nToo many failed logins.\r\n");
    // The right password on a fresh connection still works.
    Peer q;
    EXPECT_TRUE(LoginRegistered(q, server.port, "alice", kAlicePassword));
}

TEST_F(LoginTest, AGuestCannotUseARegisteredName) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send("Alice\n\n");
    p.ReadUntil("Password: ");
    // An empty password is a wrong one, the name needs its password.
    EXPECT_EQ(p.ReadUntil("Password: "), "\r\nInvalid password.\r\nPassword: ");
}

TEST_F(LoginTest, ALoginAsTheSameRegisteredUserTakesOverTheOlderConnection) {
    Peer first, second;
    ASSERT_TRUE(LoginRegistered(first, server.port, "alice", kAlicePassword));
    ASSERT_TRUE(LoginRegistered(second, server.port, "alice", kAlicePassword));
    EXPECT_EQ(first.ReadToEnd(),
              "\r\nYou have logged in from another connection: this one is closed.\r\n");
    second.Send("who\n");
    EXPECT_EQ(second.ReadUntil(kXqntPrompt), "1 user logged in:\r\n  alice\r\nXQNT% ");
}

TEST_F(LoginTest, QuitAtTheLoginPromptCloses) {
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    p.Send("quit\n");
    EXPECT_EQ(p.ReadToEnd(), "Goodbye.\r\n");
}

TEST_F(LoginTest, ConnectionsLostMidLineOrMidLoginLeaveTheOthersServed) {
    Peer bob;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    {
        Peer p; // gone in the middle of a command
        ASSERT_TRUE(LoginGuest(p, server.port, "carol"));
        p.Send("tell bo");
    }
    {
        Peer p; // gone while the password is asked
        ASSERT_TRUE(ConnectToLogin(p, server.port));
        p.Send("alice\n");
        p.ReadUntil("Password: ");
        p.Send("cam");
    }
    {
        Peer p; // gone in the middle of a telnet command
        ASSERT_TRUE(p.Connect(server.port));
        p.Send("\xFF\xFA\x18");
    }
    // Wait until the server has seen carol go: who is answered in order, so poll it.
    std::string who;
    for (int i = 0; i < 500; i++) {
        bob.Send("who\n");
        who = bob.ReadUntil(kXqntPrompt);
        if (who.find("carol") == std::string::npos) break;
    }
    EXPECT_EQ(who, "1 user logged in:\r\n  bob (guest)\r\nXQNT% ");
}

TEST_F(LoginTest, StoppingTheServerTellsTheUsers) {
    Peer bob;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(bob.ReadToEnd(), "\r\nThe server is shutting down.\r\n");
    ASSERT_TRUE(server.Start()); // for TearDown
}

} // namespace

// What keeps xqntd serving everybody when some users misbehave, over real loopback
// connections: the login time-out, the connection limits, the waits after wrong passwords and
// the checks off the server's loop, what one user may queue for another, and the log's limits.
#include "support_xqntd.h"

#include "common/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The answer to one command line, up to and including the prompt.
std::string Ask(Peer &p, const std::string &line, int seconds = 10) {
    p.Send(line + "\n");
    return p.ReadUntil(kXqntPrompt, seconds);
}

size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(LoginTimeout, ClosesConnectionsThatDoNotLogInAndLeavesTheLoggedIn) {
    XqntdServer server;
    ASSERT_TRUE(server.AddUser("alice", "pw-alice"));
    ASSERT_TRUE(server.Start({"--login-timeout", "0.5"}));
    Peer silent, at_password, user;
    ASSERT_TRUE(ConnectToLogin(silent, server.port));
    ASSERT_TRUE(ConnectToLogin(at_password, server.port));
    at_password.Send("alice\n");
    at_password.ReadUntil("Password: ");
    ASSERT_TRUE(LoginGuest(user, server.port, "bob"));
    EXPECT_EQ(silent.ReadToEnd(), "\r\nLogin timed out.\r\n");
    // The telnet program at the password prompt gets its echo back.
    EXPECT_EQ(at_password.ReadToEnd(), kIacWontEcho + "\r\nLogin timed out.\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Ask(user, "who"), "1 user logged in:\r\n  bob (guest)\r\nXQNT% ");
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ConnectionLimits, PerAddressAndInAllWithTheSlotsComingBack) {
    struct Case {
        std::vector<std::string> flags;
        std::string refusal;
    } cases[] = {
        {{"--max-per-address", "3"},
         "Too many connections from your address: please try again later.\r\n"},
        {{"--max-connections", "3"}, "Too many users are connected: please try again later.\r\n"},
    };
    for (const Case &c : cases) {
        XqntdServer server;
        ASSERT_TRUE(server.Start(c.flags));
        Peer held[3];
        for (Peer &p : held) ASSERT_TRUE(ConnectToLogin(p, server.port)); // they never log in
        Peer refused;
        ASSERT_TRUE(refused.Connect(server.port));
        EXPECT_EQ(refused.ReadToEnd(), c.refusal) << c.flags[0];
        // A slot that is given up is taken again.
        held[0].Send("quit\n");
        EXPECT_EQ(held[0].ReadToEnd(), "Goodbye.\r\n");
        held[0].Close();
        std::string got;
        for (int i = 0; i < 100; i++) {
            Peer again;
            ASSERT_TRUE(again.Connect(server.port));
            got = again.ReadUntil("\r\n");
            if (got.rfind("XQNT -- ", 0) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(got.rfind("XQNT -- ", 0), 0u) << c.flags[0] << ": " << got;
        EXPECT_EQ(server.Stop(), 0);
    }
}

// Three failures in a row cost nothing; the fourth is answered a guess delay after the third,
// the fifth two delays after the fourth, and so on; the series is the name's and the address's.
TEST(PasswordGuessing, WrongPasswordsWaitLongerEachTimeForTheNameAndTheAddress) {
    XqntdServer server;
    ASSERT_TRUE(server.AddUser("alice", "pw-alice"));
    ASSERT_TRUE(server.AddUser("carol", "pw-carol"));
    const double delay = 0.4;
    ASSERT_TRUE(server.Start({"--guess-delay", "0.4"}));
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    // Each step: the password and how long its answer may take at least.
    auto wrong = [&](const char *name, double at_least) {
        if (name) {
            p.Send(std::string(name) + "\n");
            p.ReadUntil("Password: ");
        }
        Clock::time_point start = Clock::now();
        p.Send("guess\n");
        p.ReadUntil("Invalid password.\r\n");
        EXPECT_GE(SecondsSince(start), at_least * 0.9) << name;
        return SecondsSince(start);
    };
    EXPECT_LT(wrong("alice", 0), delay); // 1
    EXPECT_LT(wrong(nullptr, 0), delay); // 2
    EXPECT_LT(wrong("alice", 0), delay); // 3
    wrong(nullptr, delay);               // 4: one delay
    // Another name from the same address waits too, twice as long now; the fifth failure
    // closes the connection as before.
    wrong("carol", 2 * delay);
    EXPECT_EQ(p.ReadToEnd(), "Too many failed logins.\r\n");
    // The right password is taken, after the address's wait.
    Peer q;
    ASSERT_TRUE(ConnectToLogin(q, server.port));
    Clock::time_point start = Clock::now();
    q.Send("alice\npw-alice\n");
    EXPECT_NE(q.ReadUntil(kXqntPrompt).find("Login as alice\r\n"), std::string::npos);
    EXPECT_GE(SecondsSince(start), 4 * delay * 0.9);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(PasswordGuessing, PasswordsAreCheckedWhileEverybodyElseIsServed) {
    XqntdServer server;
    // A hash that takes a long time to check (many rounds of SHA-512): the check must not
    // stop the server.
    std::string hash = "$6$rounds=4000000$saltsalt$";
    hash += std::string(86, 'x');
    WriteFile(server.users, "carol:" + hash + "\n");
    ASSERT_TRUE(server.Start());
    Peer bob, carol;
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    ASSERT_TRUE(ConnectToLogin(carol, server.port));
    carol.Send("carol\n");
    carol.ReadUntil("Password: ");
    carol.Send("guess\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the check is under way
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Ask(bob, "who"), "1 user logged in:\r\n  bob (guest)\r\nXQNT% ");
    EXPECT_TRUE(carol.Quiet(0)) << "the check ended before the others were served";
    EXPECT_EQ(carol.ReadUntil("Password: ", 60), "\r\nInvalid password.\r\nPassword: ");
    EXPECT_EQ(server.Stop(), 0);
}

// A user who reads slowly (a small receive buffer, and nothing read for a while) and the
// users who send to him.
class MessageLimits : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start({"--message-wait", "0.4"})); }
    void TearDown() override {
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_EQ(ReadLog(server).find("dropped"), std::string::npos) << ReadLog(server);
    }
    // Runs the command (with a numbered text when it takes one) until its answer has the
    // refusal: how often it went through; the refused one must have waited the message wait
    // when waits is set.
    int UntilRefused(Peer &sender, const std::string &command, bool text,
                     const std::string &refusal, bool waits = true) {
        for (int i = 1; i <= 5000; i++) {
            Clock::time_point start = Clock::now();
            std::string line = command;
            if (text) line.append(" ").append(std::to_string(i)).append(" ").append(900, 'm');
            std::string answer = Ask(sender, line);
            if (answer.find(refusal) != std::string::npos) {
                if (waits) {
                    EXPECT_GE(SecondsSince(start), 0.4 * 0.9) << command;
                }
                return i - 1;
            }
        }
        ADD_FAILURE() << command << ": never refused";
        return 0;
    }
    XqntdServer server;
};

TEST_F(MessageLimits, AFloodOfTellsSlowsTheSenderAndNeverDropsTheReaderOrHisGame) {
    Peer alice, bob, carol;
    ASSERT_TRUE(LoginGuest(alice, server.port, "alice"));
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob", 4096));
    ASSERT_TRUE(LoginGuest(carol, server.port, "carol"));
    Ask(carol, "match bob");
    bob.ReadUntil(kXqntPrompt);
    EXPECT_NE(Ask(bob, "accept").find("Game 1 carol vs. bob created."), std::string::npos);
    carol.ReadUntil(kXqntPrompt);
    // bob reads nothing from now on.
    int told = UntilRefused(alice, "tell bob", true,
                            "tell: bob has not read your messages yet: not told.");
    // What alice could queue for bob is bounded by the server's limit (with what the kernel
    // takes), and she is served as ever.
    EXPECT_GE(told, 60);
    EXPECT_LT(told, 400);
    EXPECT_NE(Ask(alice, "who").find("3 users logged in"), std::string::npos);
    // carol's move reaches bob after alice's messages: his game goes on.
    EXPECT_NE(Ask(carol, "H2-E2 1").find("Game 1 carol vs. bob 1 H2-E2"), std::string::npos);
    std::string got = bob.ReadUntil("Game 1 carol vs. bob 1 H2-E2", 30);
    for (int i = 1; i <= told; i++)
        EXPECT_NE(got.find("#alice:: " + std::to_string(i) + " mmm"), std::string::npos) << i;
    EXPECT_EQ(got.find("#alice:: " + std::to_string(told + 1) + " "), std::string::npos);
    bob.ReadUntil(kXqntPrompt);
    EXPECT_NE(Ask(bob, "H7-E7 1").find("Game 1 carol vs. bob 2 H7-E7"), std::string::npos);
    // Read up, he takes alice's tells again.
    EXPECT_EQ(Ask(alice, "tell bob read?"), "tell: Told bob.\r\nXQNT% ");
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "\r\n#alice:: read?\r\nXQNT% ");
    EXPECT_EQ(got.find("adjourned"), std::string::npos);
}

TEST(MessageWait, AGameSentToASlowReaderWaitsForHimAndArrivesWhole) {
    XqntdServer server;
    ASSERT_TRUE(server.Start({"--message-wait", "60"}));
    Peer alice, bob;
    ASSERT_TRUE(LoginGuest(alice, server.port, "alice"));
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob", 4096));
    // alice's client sends one record a prompt, as a game is sent; bob reads nothing until
    // a record waits for him.
    const std::string text(900, 'r');
    int records = 0;
    for (; records < 1000; records++) {
        alice.Send("tell bob \x01send" + std::to_string(records + 1) + " 0 " + text + "\n");
        if (alice.Quiet(300)) break; // held: bob has not read enough yet
        ASSERT_EQ(alice.ReadUntil(kXqntPrompt), kXqntPrompt);
    }
    ASSERT_LT(records, 1000) << "the sender was never held";
    // bob reads: the held record goes, and every record arrives once and in order.
    std::string got;
    for (int k = 1; k <= records + 1; k++) {
        got = bob.ReadUntil("\x01send" + std::to_string(k) + " 0 " + text + "\r\nXQNT% ");
        EXPECT_EQ(got.size(), 2 + 9 + 5 + std::to_string(k).size() + 3 + text.size() + 8) << k;
    }
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), kXqntPrompt);
    alice.Send("tell bob \x01sendO\n");
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), kXqntPrompt);
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "\r\n#alice:: \x01sendO\r\nXQNT% ");
    EXPECT_EQ(server.Stop(), 0);
}

// An offer waits for the slow reader before it is refused; a shout passes him by at once (it
// waits for nobody).
TEST_F(MessageLimits, OffersWaitForTheSlowReaderAndShoutsPassHimBy) {
    struct Case {
        const char *reader, *command;
        bool text;
        const char *refusal;
        bool waits;
    } cases[] = {
        {"bob", "shout", true,
         "shout: 1 user has not read your messages yet and did not get this one.", false},
        {"dave", "match dave 5", false,
         "match: dave has not read your messages yet: no offer sent.", true},
    };
    Peer alice;
    ASSERT_TRUE(LoginGuest(alice, server.port, "alice"));
    for (const Case &c : cases) {
        Peer reader;
        ASSERT_TRUE(LoginGuest(reader, server.port, c.reader, 4096));
        int sent = UntilRefused(alice, c.command, c.text, c.refusal, c.waits);
        EXPECT_GE(sent, 60) << c.command;
        // The reader is still there and answers once he reads.
        reader.Send("who\n");
        std::string got = reader.ReadUntil("users logged in", 30);
        EXPECT_GE(Count(got, "alice"), size_t(sent)) << c.command;
    }
}

TEST(OwnOutput, AUserWhoNeverReadsHisOwnAnswersIsDropped) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    Peer alice, bob;
    ASSERT_TRUE(LoginGuest(alice, server.port, "alice"));
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob", 4096));
    std::string lines;
    for (int i = 0; i < 2000; i++) lines += "help\n";
    bob.Send(lines);
    std::string who;
    for (int i = 0; i < 500; i++) {
        who = Ask(alice, "who");
        if (who.find("bob") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(who, "1 user logged in:\r\n  alice (guest)\r\nXQNT% ");
    EXPECT_NE(ReadLog(server).find("unread, dropped"), std::string::npos);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(LogLimits, NegotiationsAreLoggedOncePerConnectionAndFloodsAreCut) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    Peer p;
    ASSERT_TRUE(ConnectToLogin(p, server.port));
    std::string flood;
    for (int i = 0; i < 20000; i++) flood += "\xFF\xFD\x18\xFF\xFB\x1F";
    p.Send(flood + "bob\n");
    p.ReadUntil(kXqntPrompt);
    p.Send(flood + "who\n");
    p.ReadUntil("1 user logged in");
    // 300 lines too long to keep: one log line each, cut down to a burst.
    std::string long_lines;
    for (int i = 0; i < 300; i++) long_lines += std::string(1100, 'x') + "\n";
    p.Send(long_lines);
    for (int i = 0; i < 300; i++) p.ReadUntil(kXqntPrompt);
    std::string log;
    for (int i = 0; i < 100; i++) { // the report comes once the flood has been quiet a second
        log = ReadLog(server);
        if (log.find("left out") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Count(log, "peer sent DO TERMINAL-TYPE"), 1u) << log;
    EXPECT_EQ(Count(log, "peer sent WILL NAWS"), 1u);
    size_t cut = Count(log, "input line longer than");
    EXPECT_GE(cut, 10u);
    EXPECT_LE(cut, 60u);
    EXPECT_NE(log.find("more lines like \"#%d input line longer than %zu bytes, cut\" left out"),
              std::string::npos)
        << log;
    EXPECT_LT(log.size(), 20000u);
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace

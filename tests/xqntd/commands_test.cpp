// The commands of xqntd between logged-in users over real loopback connections: tell, shout,
// who, set prompt, help, quit, and what the server does with odd input.
#include "support_xqntd.h"

#include <gtest/gtest.h>

namespace {

// Two users logged in: alice (registered) and bob (a guest).
class CommandsTest : public ::testing::Test {
  protected:
    // The account has to exist before alice can log in as a registered user, while bob needs none
    // because he comes in as a guest. A failed ASSERT here keeps the test body from running, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(server.AddUser("alice", "camel-horse-7"));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(LoginRegistered(alice, server.port, "alice", "camel-horse-7"));
        ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    }
    // Runs after every test, so a nonzero result from Stop fails a test whose answers were all
    // right. The peers are members and are destroyed only later, so connections a test has not
    // ended are still open at this point.
    void TearDown() override { EXPECT_EQ(server.Stop(), 0); }
    // The answer to one command line, up to and including the prompt.
    std::string Ask(Peer &p, const std::string &line) {
        p.Send(line + "\n");
        // Reads up to one prompt only. A delivery that p has not read yet would be returned in
        // place of the answer, so a test reads what was delivered to a user before it asks again
        // as that user.
        return p.ReadUntil(kXqntPrompt);
    }
    XqntdServer server;
    Peer alice, bob;
};

// The sender of a message line as the client takes it apart: the text between '#' and the
// first blank, without its last two characters.
std::string ClientSender(const std::string &line) {
    size_t blank = line.find(' ');
    // A blank before index 3 would make blank - 3 wrap around, as size_t is unsigned.
    if (line.empty() || line[0] != '#' || blank == std::string::npos || blank < 3) return "";
    // For "#alice:: hello" the blank is at 8, so 5 characters are taken from index 1: "alice",
    // without the two colons.
    return line.substr(1, blank - 3);
}

TEST_F(CommandsTest, TellArrivesAsAMessageLineFollowedByThePrompt) {
    EXPECT_EQ(Ask(alice, "tell bob hello there"), "tell: Told bob.\r\nXQNT% ");
    std::string got = bob.ReadUntil(kXqntPrompt);
    EXPECT_EQ(got, "\r\n#alice:: hello there\r\nXQNT% ");
    // substr(2) drops the "\r\n" that opens a delivery, because ClientSender wants '#' as the
    // first character.
    EXPECT_EQ(ClientSender(got.substr(2)), "alice");
    // "te . " (the client's leading string) answers the user who told last; names in any case.
    EXPECT_EQ(Ask(bob, "te . hi   alice "), "tell: Told alice.\r\nXQNT% ");
    // Bob has told nobody so far, so "." can only have come from alice's tell to him. The blanks
    // inside and after the text arrive unchanged.
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), "\r\n#bob:: hi   alice \r\nXQNT% ");
    // The answer gives the name as bob logged in with it, not as alice typed it.
    EXPECT_EQ(Ask(alice, "tell BOB again"), "tell: Told bob.\r\nXQNT% ");
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "\r\n#alice:: again\r\nXQNT% ");
    // A tell to oneself comes within the answer.
    EXPECT_EQ(Ask(bob, "tell bob note"), "tell: Told bob.\r\n#bob:: note\r\nXQNT% ");
}

TEST_F(CommandsTest, TellToSomebodyAbsentOrWithoutTextIsRefused) {
    EXPECT_EQ(Ask(alice, "tell carol hi"), "tell: carol is not logged in.\r\nXQNT% ");
    // Has to come before any tell that arrives, since "." would then stand for somebody.
    EXPECT_EQ(Ask(alice, "tell . hi"), "tell: You have told nobody yet.\r\nXQNT% ");
    EXPECT_EQ(Ask(alice, "tell bob   "), "tell: Usage: tell NAME TEXT\r\nXQNT% ");
    // The last told is remembered only for a tell that arrived.
    EXPECT_EQ(Ask(alice, "tell bob x"), "tell: Told bob.\r\nXQNT% ");
    EXPECT_EQ(Ask(alice, "tell carol y"), "tell: carol is not logged in.\r\nXQNT% ");
    EXPECT_EQ(Ask(alice, "tell . z"), "tell: Told bob.\r\nXQNT% ");
}

TEST_F(CommandsTest, AGameRecordInATellKeepsItsMarkAndGetsThePromptAlone) {
    const std::string record = "\x01send1 0 HGAME test";
    // With the \x01 mark at the start of the text the sender gets no "Told bob." line, only the
    // prompt.
    EXPECT_EQ(Ask(alice, "tell bob " + record), kXqntPrompt);
    std::string got = bob.ReadUntil(kXqntPrompt);
    EXPECT_EQ(got, "\r\n#alice:: " + record + "\r\nXQNT% ");
    EXPECT_EQ(Ask(alice, "tell bob \x01sendO"), kXqntPrompt);
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "\r\n#alice:: \x01sendO\r\nXQNT% ");
}

TEST_F(CommandsTest, ControlBytesAreDroppedAndTwoByteCharactersKept) {
    const std::string big5 = "\xA4\xA4\xB0\xEA"; // two Big5 characters
    // The literal is split after \x07 because a hex escape takes every hex digit that follows, and
    // the 'c' would become part of it.
    Ask(alice, "tell bob a\x1b[31mb\x07"
               "c\x7f\td" +
                   big5);
    // ESC, BEL and DEL vanish, the tab becomes a blank, and the printable rest of the escape
    // sequence, "[31m", stays. The Big5 bytes are all above 0x7F and pass unchanged.
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "\r\n#alice:: a[31mbc d" + big5 + "\r\nXQNT% ");
    // A shout never carries the game-record mark.
    EXPECT_EQ(Ask(bob, "shout \x01sendC"), "!bob shouts: sendC\r\nXQNT% ");
}

TEST_F(CommandsTest, ALongLineIsCutWithoutSplittingACharacterAndAnsweredOnce) {
    // 11 bytes before the characters: the cut at 1024 falls inside the 507th character.
    std::string text = "ab";
    for (int i = 0; i < 2000; i++) text += "\xA4\xA4";
    // Both lines go out in one Send. If the cut-off rest of the long line were run as a command,
    // its answer would come before the one to who.
    alice.Send("tell bob " + text + "\nwho\n");
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), "tell: Told bob.\r\nXQNT% ");
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), "2 users logged in:\r\n  alice\r\n  bob (guest)\r\n"
                                            "XQNT% ");
    std::string got = bob.ReadUntil(kXqntPrompt);
    std::string expected = "#alice:: ab";
    // "tell bob " and "ab" take 11 bytes, which leaves 1013 of the 1024: 506 whole characters and
    // one odd byte, which is dropped with the rest of its character.
    for (int i = 0; i < 506; i++) expected += "\xA4\xA4";
    EXPECT_EQ(got, "\r\n" + expected + "\r\nXQNT% ");
}

TEST_F(CommandsTest, ShoutReachesEveryoneAndWhoListsThem) {
    Peer carol; // not yet logged in: gets no shouts
    ASSERT_TRUE(ConnectToLogin(carol, server.port));
    EXPECT_EQ(Ask(bob, "sh hello all"), "!bob shouts: hello all\r\nXQNT% ");
    // Bob finds his own shout within his answer; alice, who sent no command, gets it as a delivery
    // with the opening empty line.
    EXPECT_EQ(alice.ReadUntil(kXqntPrompt), "\r\n!bob shouts: hello all\r\nXQNT% ");
    carol.Send("Carol\n");
    // The exact match also shows that the earlier shout was not kept for carol: nothing stands
    // before the login lines.
    EXPECT_EQ(carol.ReadUntil(kXqntPrompt),
              "Login as Carol\r\nWelcome to XQNT, Carol (guest). Type help for a list of "
              "commands.\r\nXQNT% ");
    EXPECT_EQ(Ask(carol, "who"),
              "3 users logged in:\r\n  alice\r\n  bob (guest)\r\n  Carol (guest)\r\nXQNT% ");
    bob.Send("quit\n");
    // Reading to the end waits until the server has closed bob's connection, before carol's list
    // is expected to lack him.
    EXPECT_EQ(bob.ReadToEnd(), "Goodbye, bob.\r\n");
    EXPECT_EQ(Ask(carol, "w"), "2 users logged in:\r\n  alice\r\n  Carol (guest)\r\nXQNT% ");
}

TEST_F(CommandsTest, SetPromptAnswersWithTheWordLineTheClientTakesItsPromptFrom) {
    std::string answer = Ask(alice, "set prompt alice> ");
    // The blank at the end of the wanted prompt is kept, and the server's own prompt stays as it
    // was.
    EXPECT_EQ(answer, "prompt: Set your . to alice> \r\nXQNT% ");
    // What the client does with the first line of an answer when it is a "word: " line.
    std::string first = answer.substr(0, answer.find("\r\n"));
    std::string after = first.substr(first.find(' ') + 1);
    ASSERT_EQ(first.substr(0, first.find(' ')).back(), ':');
    EXPECT_EQ(after.rfind("Set your .", 0), 0u);
    // "Set your . to " is 14 characters long, so what follows is exactly the prompt asked for.
    EXPECT_EQ(after.substr(14), "alice> ");
    EXPECT_EQ(Ask(alice, "set prompt " + std::string(41, 'p')),
              "set: A prompt has at most 40 characters.\r\nXQNT% ");
    // 40 characters is the longest prompt taken, one less than the refused one above. Both the
    // command and the word "prompt" may be shortened.
    EXPECT_EQ(Ask(alice, "se p " + std::string(40, 'p')),
              "prompt: Set your . to " + std::string(40, 'p') + "\r\nXQNT% ");
}

TEST_F(CommandsTest, AnswersToSingleCommandLines) {
    struct Case {
        std::string line, answer;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"\x01", ""}, // Ctrl-A from the client
        {"WHO", "2 users logged in:\r\n  alice\r\n  bob (guest)\r\n"},
        {"foo bar", "Unknown command: foo. Type help for a list of commands.\r\n"},
        {"look 1", "look: There is no game 1.\r\n"},
        {"s x", "Ambiguous command: s (set, shout).\r\n"},
        {"t", "Ambiguous command: t (takeback, tell).\r\n"},
        {"tell", "tell: Usage: tell NAME TEXT\r\n"},
        {"set", "set: Usage: set prompt TEXT\r\n"},
        {"set prompt", "set: Usage: set prompt TEXT\r\n"},
        {"set colour red", "set: No such variable: colour.\r\n"},
        {"shout   ", "shout: Usage: shout TEXT\r\n"},
        {"help qu", "  quit                   log out\r\n"},
        {"help nothing", "help: No such command: nothing.\r\n"},
        {"help", "Commands (each may be shortened to an unambiguous beginning):\r\n"
                 "  accept [NAME]          accept the match offer of NAME\r\n"
                 "  adjourn [GAME]         adjourn your game (match resumes it)\r\n"
                 "  decline [NAME]         decline the match offer of NAME\r\n"
                 "  draw                   offer a draw, or accept the one offered\r\n"
                 "  games                  list the games in play and the games kept\r\n"
                 "  help [COMMAND]         show this list, or the line of one command\r\n"
                 "  look GAME              the moves of a game and how it ended\r\n"
                 "  match NAME [MIN [INC]] offer NAME a game (10 minutes, 0 seconds a move)\r\n"
                 "  moves [GAME]           every move and take-back of a game\r\n"
                 "  observe GAME           watch a game, or stop watching it\r\n"
                 "  quit                   log out\r\n"
                 "  refresh [GAME]         the same as moves\r\n"
                 "  resign                 resign your game\r\n"
                 "  set prompt TEXT        make TEXT the prompt of your client\r\n"
                 "  shout TEXT             send TEXT to every user logged in\r\n"
                 "  takeback [HALF-MOVES]  ask to take moves back (1), or agree\r\n"
                 "  tell NAME TEXT         send TEXT to NAME (\".\": the user you told last)\r\n"
                 "  who                    list the users logged in\r\n"
                 "  H2-E2 [GAME]           make a move: square text, the game number\r\n"},
    };
    // The answers in the table leave out the prompt, so an empty one means that the prompt alone
    // comes back. All cases run on bob's one connection, so an unexpected extra line would also
    // upset the cases after it.
    for (const Case &c : cases) EXPECT_EQ(Ask(bob, c.line), c.answer + kXqntPrompt) << c.line;
}

TEST_F(CommandsTest, QuitEndsTheConnectionAndTheLinesAfterItAreNotRun) {
    bob.Send("quit\nshout still here\n");
    EXPECT_EQ(bob.ReadToEnd(), "Goodbye, bob.\r\n");
    // Had the shout been run, its delivery would stand before this answer.
    EXPECT_EQ(Ask(alice, "who"), "1 user logged in:\r\n  alice\r\nXQNT% ");
}

} // namespace

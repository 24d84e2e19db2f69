// Games sent between users on the local server, end to end: a game with a variation and
// remarks sent by a test user to one client, on from it to a second client and back, and
// every copy the same; then stops from either side, a stranger's records and a record out of
// order, against a client.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace fs = std::filesystem;

namespace {

// The transfer file of a game as the client writes it: header lines, a main line, a variation
// of the third move, remarks (one of them a standard remark, black is better).
const std::string kGame = "HGAME\r\n"
                          "HTIME    0\t0\t0\t0\r\n"
                          "HSUBJECT A game with a variation\r\n"
                          "HRESULT  Red wins\r\n"
                          "HRED     dave; 1500\r\n"
                          "HBLACK   erin; 1450\r\n"
                          "HDATE    2026-01-02\r\n"
                          "HPLACE   Taipei\r\n"
                          "HSTART\r\n"
                          "M" +
                          std::string{char(33 + 70), char(33 + 67), char(33 + 7), char(33 + 24)} +
                          "\r\n"
                          "H# the cannon first\r\n"
                          "HBB\r\n"
                          "M" +
                          std::string{char(33 + 88), char(33 + 69), char(33 + 1), char(33 + 20)} +
                          "\r\n"
                          "HBE\r\n"
                          "HBB\r\n"
                          "M" +
                          std::string{char(33 + 82), char(33 + 65)} +
                          "\r\n"
                          "H# @*\xB6\xC2\xC0\x75\r\n"
                          "HBE\r\n";

// The lines of a transfer file without their line ends (tabs as the wire has them: blanks).
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    std::string l;
    for (char c : text) {
        if (c == '\n') {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
            l.clear();
        } else {
            l += c == '\t' ? ' ' : c;
        }
    }
    return out;
}

// Sends the game as records from a test user, one after each prompt of the server.
void SendAsRecords(Peer &from, const std::string &to, const std::string &text) {
    const std::vector<std::string> lines = Lines(text);
    long read = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        read += (long)lines[i].size() + 2;
        from.Send("tell " + to + " \x01send" + std::to_string(i + 1) + " " +
                  std::to_string(read * 100 / (long)text.size()) + " " + lines[i] + "\n");
        from.ReadUntil(kXqntPrompt, 60);
    }
    from.Send("tell " + to + " \x01sendO\n");
    from.ReadUntil(kXqntPrompt, 60);
}

// Waits until the users are logged in (the test user asks who is).
bool LoggedIn(Peer &p, const std::vector<std::string> &users) {
    for (int tries = 0; tries < 200; tries++) {
        p.Send("who\n");
        const std::string who = p.ReadUntil(kXqntPrompt);
        bool all = true;
        for (const std::string &u : users) all = all && who.find("  " + u) != std::string::npos;
        if (all) return true;
        usleep(100000);
    }
    return false;
}

class GameTransfer : public ::testing::Test {
  protected:
    void SetUp() override {
        bob_dir = MakeKitDir();
        alice_dir = MakeKitDir();
    }
    void TearDown() override {
        fs::remove_all(bob_dir);
        fs::remove_all(alice_dir);
    }
    std::string bob_dir, alice_dir;
};

TEST_F(GameTransfer, AGameGoesFromClientToClientAndBackTheSame) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    const std::string port = std::to_string(server.port);
    // bob takes dave's game, sends it to alice, and takes it back from her.
    ClientRun bob, alice;
    StartClient(bob, bob_dir,
                Script({
                    "waitfor dave sends you a game.",
                    "wait 2",
                    "type y",
                    "waitfor The game from dave was received.",
                    "shot received.png",
                    "click 443 27", // Send, on the right board
                    "wait 2",
                    "type alice",
                    "enter",
                    "waitfor The game was sent to alice.",
                    "waitfor alice sends you a game.",
                    "wait 2",
                    "type y",
                    "waitfor The game from alice was received.",
                    "shot back.png",
                    "click 20 450",
                    "wait 20",
                }),
                {"NAME", "bob", "127.0.0.1", port});
    StartClient(alice, alice_dir,
                Script({
                    "waitfor bob sends you a game.",
                    "wait 2",
                    "type y",
                    "waitfor The game from bob was received.",
                    "click 443 27",
                    "wait 2",
                    "type bob",
                    "enter",
                    "waitfor The game was sent to bob.",
                    "click 20 450",
                    "wait 20",
                }),
                {"NAME", "alice", "127.0.0.1", port});
    Peer dave;
    ASSERT_TRUE(LoginGuest(dave, server.port, "dave"));
    ASSERT_TRUE(LoggedIn(dave, {"alice", "bob"}));
    SendAsRecords(dave, "bob", kGame);
    EXPECT_EQ(alice.Wait(120), 0) << alice.out() << alice.err();
    EXPECT_EQ(bob.Wait(120), 0) << bob.out() << bob.err();
    // What bob sent (the game as he received it) and what alice sent back are dave's game.
    EXPECT_EQ(ReadFile(bob_dir + "/game.tmp"), kGame);
    EXPECT_EQ(ReadFile(alice_dir + "/game.tmp"), kGame);
    Shot shot;
    ASSERT_TRUE(shot.Load(bob_dir + "/back.png"));
}

// Against the client bob: a game whose record goes missing (a stranger's stop and end in
// between change nothing) is kept marked incomplete; bob sends it on, a stranger's stop
// changes nothing, bob stops; a second game is accepted and bob stops receiving it.
TEST_F(GameTransfer, StopsStrangersAndARecordOutOfOrder) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    ClientRun bob;
    StartClient(bob, bob_dir,
                Script({
                    "waitfor dave sends you a game.",
                    "wait 2",
                    "type y",
                    "waitfor The game from dave is incomplete: a record was missing.",
                    "click 443 27", // Send, on the right board
                    "wait 2",
                    "type erin",
                    "enter",
                    "wait 30",
                    "click 443 27", // Stop
                    "waitfor dave sends you a game.",
                    "wait 2",
                    "type y",
                    "waitfor START",
                    "wait 4",
                    "shot receiving.png",
                    "click 123 27", // Stop, on the left board where the second game is
                    "wait 4",
                    "click 20 450",
                    "wait 20",
                }),
                {"NAME", "bob", "127.0.0.1", std::to_string(server.port)});
    Peer dave, carol, erin;
    ASSERT_TRUE(LoginGuest(dave, server.port, "dave"));
    ASSERT_TRUE(LoginGuest(carol, server.port, "carol"));
    ASSERT_TRUE(LoginGuest(erin, server.port, "erin"));
    ASSERT_TRUE(LoggedIn(dave, {"bob"}));
    auto record = [](Peer &from, const std::string &line) {
        from.Send("tell bob \x01" + line + "\n");
        from.ReadUntil(kXqntPrompt, 60);
    };
    for (const char *r : {"send1 10 HGAME", "send2 20 HSUBJECT Cut short",
                          "send3 30 HRESULT  Red wins", "send4 40 HSTART"})
        record(dave, r);
    record(dave, std::string("send5 50 M") + char(33 + 70) + char(33 + 67));
    record(carol, "sendC");
    record(carol, "sendO");
    record(dave, std::string("send7 70 M") + char(33 + 7) + char(33 + 24)); // 6 is missing
    EXPECT_NE(dave.ReadUntil("#bob:: \x01sendR", 60).find("#bob:: \x01sendR"), std::string::npos);

    // bob sends the game on to erin; carol's stop on the way changes nothing.
    std::string got = erin.ReadUntil("\x01send1 ", 60);
    record(carol, "sendR");
    got += erin.ReadUntil("\x01send2 ", 60);
    got += erin.ReadUntil("#bob:: \x01sendC", 60);
    EXPECT_NE(got.find(" HGAME\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("HRESULT  Incomplete: Red wins"), std::string::npos) << got;
    EXPECT_EQ(got.find("sendO"), std::string::npos) << got;

    // A second game from dave, stopped by bob while it arrives.
    for (const char *r : {"send1 10 HGAME", "send2 20 HSUBJECT Stopped", "send3 30 HSTART"})
        record(dave, r);
    EXPECT_NE(dave.ReadUntil("#bob:: \x01sendR", 60).find("sendR"), std::string::npos);
    ASSERT_EQ(bob.Wait(120), 0) << bob.out() << bob.err();
    const std::string out = bob.out();
    EXPECT_NE(out.find("Send order error"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sender canceled the game"), std::string::npos) << out;
    EXPECT_EQ(out.find("Receiver cancel the game"), std::string::npos) << out;
}

// While the question about an offered game is open the client goes on reading the server: a
// flood of long messages meanwhile does not make the server drop it, and every record of the
// game, those that come during the question included, is taken.
TEST_F(GameTransfer, TheQuestionAboutAGameKeepsTheNetworkServed) {
    XqntdServer server;
    ASSERT_TRUE(server.Start());
    ClientRun alice;
    StartClient(alice, alice_dir,
                Script({
                    "waitfor eve sends you a game.",
                    "waitfor flood-done",
                    "type y",
                    "waitfor The game from eve was received.",
                    "click 20 450",
                    "wait 20",
                }),
                {"NAME", "alice", "127.0.0.1", std::to_string(server.port)});
    Peer eve;
    ASSERT_TRUE(LoginGuest(eve, server.port, "eve"));
    ASSERT_TRUE(LoggedIn(eve, {"alice"}));
    const std::vector<std::string> lines = Lines(kGame);
    auto record = [&](size_t i) {
        eve.Send("tell alice \x01send" + std::to_string(i + 1) + " 50 " + lines[i] + "\n");
        eve.ReadUntil(kXqntPrompt, 60);
    };
    record(0);
    sleep(2); // the question is open now
    const std::string talk(400, 'x');
    for (int i = 0; i < 10000; i++) {
        eve.Send("tell alice " + talk + "\n");
        eve.ReadUntil(kXqntPrompt, 60);
    }
    for (size_t i = 1; i < lines.size() / 2; i++) record(i);
    eve.Send("tell alice flood-done\n");
    eve.ReadUntil(kXqntPrompt, 60);
    for (size_t i = lines.size() / 2; i < lines.size(); i++) record(i);
    eve.Send("tell alice \x01sendO\n");
    eve.ReadUntil(kXqntPrompt, 60);
    ASSERT_TRUE(LoggedIn(eve, {"alice"})) << "the server dropped alice";
    EXPECT_EQ(alice.Wait(120), 0) << alice.err();
    const std::string out = alice.out();
    EXPECT_NE(out.find("The game from eve was received."), std::string::npos) << alice.err();
    EXPECT_EQ(out.find("Send order error"), std::string::npos);
}

} // namespace

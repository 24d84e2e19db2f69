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

} // namespace

// xqntd --idle-exit: the shared local server stays while anyone is connected and stops once
// the last connection has ended (or when nobody came at all).
#include "support_xqntd.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

// Waits up to seconds for the server to end: its exit status, or -2 while it still runs.
int EndsWithin(XqntdServer &server, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
            server.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= end) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(IdleExit, StaysWhileAnyoneIsConnectedAndStopsAfterTheLast) {
    XqntdServer server;
    ASSERT_TRUE(server.Start({"--idle-exit", "1"}));
    Peer alice, bob;
    ASSERT_TRUE(LoginGuest(alice, server.port, "alice"));
    ASSERT_TRUE(LoginGuest(bob, server.port, "bob"));
    EXPECT_EQ(EndsWithin(server, 1.5), -2) << "two users are connected";
    alice.Send("quit\n");
    alice.ReadToEnd();
    alice.Close(); // her connection is gone, not only closing
    EXPECT_EQ(EndsWithin(server, 1.5), -2) << "bob is still connected";
    bob.Send("who\n");
    EXPECT_EQ(bob.ReadUntil(kXqntPrompt), "1 user logged in:\r\n  bob (guest)\r\nXQNT% ");
    // A user who comes and goes within the time keeps the server up too.
    bob.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Peer carol;
    ASSERT_TRUE(LoginGuest(carol, server.port, "carol"));
    EXPECT_EQ(EndsWithin(server, 1.5), -2) << "carol came within the time";
    carol.Close();
    EXPECT_EQ(EndsWithin(server, 5), 0);
    EXPECT_NE(ReadLog(server).find("no connection for 1 seconds"), std::string::npos)
        << ReadLog(server);
}

TEST(IdleExit, StopsWhenNobodyComes) {
    XqntdServer server;
    ASSERT_TRUE(server.Start({"--idle-exit", "0.5"}));
    EXPECT_EQ(EndsWithin(server, 5), 0);
}

TEST(IdleExit, WrongTimesAreRefused) {
    for (const char *v : {"0", "-1", "soon", "", "1x"})
        EXPECT_EQ(RunXqntd({"--idle-exit", v}).exit_code, 2) << v;
}

} // namespace

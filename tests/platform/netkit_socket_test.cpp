// The TCP connection's sends on a real loopback socket: a line goes at once, and the queue
// keeps only what the socket did not take, sent in order later.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/netkit_socket.h"

namespace {

class NetSend : public ::testing::Test {
  protected:
    void SetUp() override {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len), 0);
        plat::NetAddress to;
        std::memcpy(to.ip, &a.sin_addr, 4);
        ASSERT_TRUE(plat::NetConnectStart(c, {to}, ntohs(a.sin_port)));
        int r = 0;
        for (int i = 0; i < 100 && r == 0; i++) r = plat::NetConnectStep(c, 50);
        ASSERT_EQ(r, 1);
        peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        plat::NetClose(c);
        close(peer);
        close(listener);
    }
    // What the peer can read now, without waiting.
    std::string Received() {
        std::string got;
        char buf[65536];
        pollfd p{peer, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            const ssize_t n = read(peer, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, (size_t)n);
        }
        return got;
    }
    plat::NetConn c;
    int listener = -1, peer = -1;
};

TEST_F(NetSend, ALineIsWrittenAtOnceAndNothingIsQueued) {
    ASSERT_EQ(plat::NetWrite(c, "who\n", 4), 4);
    EXPECT_EQ(plat::NetPending(c), 0u);
    EXPECT_TRUE(c.out.empty());
    EXPECT_EQ(Received(), "who\n");
}

TEST_F(NetSend, TheQueueKeepsOnlyWhatTheSocketDidNotTake) {
    // More than the socket buffers hold while the peer reads nothing.
    std::string big;
    for (int i = 0; big.size() < 8u << 20; i++) big += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(plat::NetWrite(c, big.data(), (int)big.size()), (int)big.size());
    const size_t pending = plat::NetPending(c);
    ASSERT_GT(pending, 0u);
    EXPECT_LT(pending, big.size());
    EXPECT_EQ(c.out.size(), pending); // not a copy of what went already
    EXPECT_EQ(c.out_pos, 0u);
    // A later line waits behind the queue; the network poll sends the rest in order.
    ASSERT_EQ(plat::NetWrite(c, "tail\n", 5), 5);
    std::string got;
    for (int i = 0; i < 100000 && got.size() < big.size() + 5; i++) {
        got += Received();
        plat::NetFlush(c);
    }
    EXPECT_EQ(got.size(), big.size() + 5);
    EXPECT_TRUE(got == big + "tail\n");
    EXPECT_EQ(plat::NetPending(c), 0u);
}

TEST_F(NetSend, AClosedPeerIsAnErrorNotASignal) {
    close(peer);
    peer = -1;
    // The first write may still be taken; the reset shows at the next.
    int r = 0;
    for (int i = 0; i < 50 && r >= 0; i++) {
        r = plat::NetWrite(c, "who\n", 4);
        usleep(2000);
    }
    EXPECT_EQ(r, -1);
    EXPECT_NE(c.error, 0);
    EXPECT_EQ(plat::NetPending(c), 0u);
}

} // namespace

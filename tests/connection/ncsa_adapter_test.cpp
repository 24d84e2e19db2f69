// XQCLIENT's network adapter over the NCSA kit, in-process: the events of the kit that belong
// to another connection are not the client's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/input.h"
#include "platform/netkit_ncsa.h"
#include "shared/pubvar.h"
#include "support_connection.h"

namespace {

class NcsaAdapter : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        ResetClient();
        WriteFile("config.tel", "connect_timeout = 5\n");
    }
    void TearDown() override {
        netshut();
        network_f = nullptr;
        net_send_f = nullptr;
        net_close_f = nullptr;
        network_status = 0;
        LeaveTempDir();
    }
    // Polls the network as the input wait does, until the newest history line is text or the
    // seconds are over.
    static bool PollUntilShown(const std::string &text, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (network_f) network_f();
            if (Line(0) == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(NcsaAdapter, AnotherConnectionClosingLeavesTheClientsOwn) {
    Peer server, other;
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(other.Listen());
    std::strcpy(::server, "127.0.0.1");
    port_num = server.port();
    StartConnection();
    ASSERT_TRUE(server.Accept());
    ASSERT_EQ(network_f, Network);
    // A second connection of the kit, which is not the client's, is closed by its peer.
    machinfo *m = gethostinfo("127.0.0.1");
    ASSERT_NE(m, nullptr);
    int cn = connect_sock(m, 0, other.port());
    ASSERT_GT(cn, 0);
    ASSERT_TRUE(other.Accept());
    other.Close();
    for (int i = 0; i < 100 && network_status == 0; i++) {
        Network();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(network_status, 0) << "the client's own connection was taken for closed";
    // The client's own connection still works both ways.
    server.Send("hello\r\n");
    EXPECT_TRUE(PollUntilShown("hello"));
    SendCmd("who\n");
    EXPECT_EQ(server.ReadUntil("who\n"), "who\n");
}

} // namespace

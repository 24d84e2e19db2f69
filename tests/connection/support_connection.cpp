// The connection tests' helpers: the scripted peer, the programs' working directory, and the
// in-process client on a loopback socket.
#include "support_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "common/child_process.h"
#include "connection/exit_routine.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/netkit_socket.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- Peer ----

Peer::~Peer() {
    Close();
    if (listen_fd_ >= 0) close(listen_fd_);
}

bool Peer::Listen(bool ipv6, int receive_buffer) {
    listen_fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return false;
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Set before listening, so that the accepted connection has it from its start.
    if (receive_buffer > 0)
        setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    // The zeroed address leaves the port at 0, so bind lets the kernel pick a free one;
    // getsockname reads it back for port_.
    sockaddr_storage ss{};
    socklen_t len;
    if (ipv6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&ss), len) != 0 || listen(listen_fd_, 4) != 0)
        return false;
    len = sizeof ss;
    getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&ss), &len);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port
                       : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    return true;
}

bool Peer::Accept(double seconds) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, (int)(seconds * 1000)) <= 0) return false;
    fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd_ >= 0;
}

// A send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
// client that has gone into an error return instead of a SIGPIPE that would end the test program;
// the remaining bytes are then dropped silently.
void Peer::Send(const std::string &bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += (size_t)n;
    }
}

// Makes one wait and one read of at most 4096 bytes. False covers both a time-out and the end of
// the stream, and callers look at eof_ to tell them apart. A failed recv counts as the end too.
bool Peer::ReadSome(double seconds) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, (int)(seconds * 1000)) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    received_.append(buf, (size_t)n);
    return true;
}

// The search comes before the read, so bytes that arrived earlier can match at once. With "one two
// three" received and "two" expected, it returns "one two" and sets used_ to 7, and the next call
// starts at " three". A failed call leaves used_ alone, so its bytes can still be matched later.
std::string Peer::ReadUntil(const std::string &expected, double seconds) {
    double give_up = Now() + seconds;
    for (;;) {
        size_t at = received_.find(expected, used_);
        if (at != std::string::npos) {
            std::string got = received_.substr(used_, at + expected.size() - used_);
            used_ = at + expected.size();
            return got;
        }
        double left = give_up - Now();
        if (left <= 0 || (!ReadSome(left) && eof_)) return "";
    }
}

std::string Peer::ReadToEnd(double seconds) {
    double give_up = Now() + seconds;
    while (!eof_ && Now() < give_up) ReadSome(give_up - Now());
    std::string rest = received_.substr(used_);
    used_ = received_.size();
    // A time-out is marked in the text, so a comparison with the expected bytes fails even when
    // those bytes are right.
    return eof_ ? rest : "(no end) " + rest;
}

void Peer::StopListening() {
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
}

// The -1 makes Send and ReadSome return at once afterwards, and lets the destructor call this
// again without closing a descriptor twice.
void Peer::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

std::string MakeWorkDir() {
    char name[] = "/tmp/xqtest-conn-XXXXXX";
    std::string dir = mkdtemp(name);
    // The piece glyphs are read at start-up; blank glyphs will do.
    WriteFile(dir + "/font.24", std::string(13450, '\0'));
    WriteFile(dir + "/config.tel", "server = 127.0.0.1\nconnect_timeout = 5\n");
    WriteFile(dir + "/NETWORK.CFG", "server = 127.0.0.1\nsock_delay = 5\n");
    return dir;
}

// ---- The in-process client ----

int peer_fd = -1;
bool script_ended = false;

namespace {

plat::NetConn conn;
// Opened by the first Loopback and kept, so later resets connect to the same port.
int listen_fd = -1;

int SendToPeer(const char *text, unsigned len) {
    return plat::NetWrite(conn, text, (int)len);
}
// Installed as network_f, so that hook reads nothing from the socket; server bytes reach the
// client through Feed.
void NoNetwork() {}
void KeepScript() {
    script_ended = true;
}

// Both old ends are closed first, so that bytes left over from an earlier case cannot turn up in
// Sent.
void Loopback() {
    plat::NetClose(conn);
    if (peer_fd >= 0) close(peer_fd);
    if (listen_fd < 0) {
        listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(listen_fd, 4);
    }
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(listen_fd, reinterpret_cast<sockaddr *>(&a), &len);
    plat::NetAddress to;
    std::memcpy(to.ip, "\x7f\0\0\x01", 4);
    plat::NetConnectStart(conn, {to}, ntohs(a.sin_port));
    // The connection can complete while it waits in the listen backlog, so one thread can finish
    // connecting first and accept afterwards.
    while (plat::NetConnectStep(conn, 100) == 0) {
    }
    peer_fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    fcntl(peer_fd, F_SETFL, fcntl(peer_fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

void ResetClient() {
    static bool started = false;
    if (!started) {
        started = true;
        plat::script_end = KeepScript; // no event script: the polls find no input
        InitGraph();
        AllocateHistory();
    }
    for (int i = 0; i <= kHistoryLines; i++) output_history[i] = SCREEN{{0}, 7, 0};
    oh = kHistoryLines;
    offset_oh = 0;
    last_line_has_data = 0;
    no_echo_string = 0;
    ClientTerminal(1);
    my_name[0] = 0;
    my_password[0] = 0;
    head_ndx = -1;
    xqnt_ready = 0;
    last_line_len = 0;
    network_status = 0;
    Loopback();
    network_f = NoNetwork;
    net_send_f = SendToPeer;
    net_close_f = nullptr;
}

// Waits up to 200 ms for the first bytes, then up to 50 ms for each further piece, so a check that
// nothing was sent costs the full 200 ms.
std::string Sent() {
    std::string got;
    for (;;) {
        pollfd p{peer_fd, POLLIN, 0};
        if (poll(&p, 1, got.empty() ? 200 : 50) <= 0) break;
        char buf[4096];
        ssize_t n = recv(peer_fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    return got;
}

void Feed(const std::vector<std::string> &reads) {
    for (const std::string &r : reads) {
        // A read longer than kReadSize is split, one HandleRead for each part: kReadSize + 1 bytes
        // make two calls, the second with 1 byte. An empty read makes none.
        for (size_t at = 0; at < r.size(); at += kReadSize) {
            size_t n = std::min<size_t>(kReadSize, r.size() - at);
            std::memcpy(buffer, r.data() + at, n);
            HandleRead((int)n);
        }
    }
}

std::string Line(int k) {
    return output_history[kHistoryLines - 1 - k].s;
}
int Colour(int k) {
    return output_history[kHistoryLines - 1 - k].c;
}

void RunMainLoopScript(const std::string &script) {
    WriteFile("events.txt", script);
    script_ended = false;
    ASSERT_EQ(plat::ScriptLoad("events.txt"), "");
    // The cap of 1000 passes ends the loop even if KeepScript is never called.
    for (int i = 0; i < 1000 && !script_ended; i++) Commander();
    for (int i = 0; i < 3; i++) Commander();
}

std::string InputLineText() {
    std::string s(key_buf, kFieldLength);
    // For a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
    // goes; "ab" with its padding is cut at 2.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

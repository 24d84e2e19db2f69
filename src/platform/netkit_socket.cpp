// The TCP connection of the network kits over the system's sockets.
#include "platform/netkit_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/platform.h"

namespace plat {

std::vector<NetAddress> NetResolve(const char *host) {
    std::vector<NetAddress> v4, v6;
    if (!host || !*host) return v4;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return v4;
    for (addrinfo *a = list; a; a = a->ai_next) {
        NetAddress n;
        if (a->ai_family == AF_INET) {
            n.family = 4;
            std::memcpy(n.ip, &reinterpret_cast<sockaddr_in *>(a->ai_addr)->sin_addr, 4);
            v4.push_back(n);
        } else if (a->ai_family == AF_INET6) {
            n.family = 6;
            std::memcpy(n.ip, &reinterpret_cast<sockaddr_in6 *>(a->ai_addr)->sin6_addr, 16);
            v6.push_back(n);
        }
    }
    freeaddrinfo(list);
    // getaddrinfo repeats an address for each socket type it might serve.
    std::vector<NetAddress> all;
    for (auto *group : {&v4, &v6})
        for (const NetAddress &n : *group) {
            bool seen = false;
            for (const NetAddress &m : all)
                seen = seen || (m.family == n.family && std::memcmp(m.ip, n.ip, 16) == 0);
            if (!seen) all.push_back(n);
        }
    return all;
}

std::string NetAddressText(const NetAddress &a) {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(a.family == 6 ? AF_INET6 : AF_INET, a.ip, text, sizeof text);
    return text;
}

namespace {

socklen_t MakeSockaddr(const NetAddress &a, int port, sockaddr_storage &ss) {
    std::memset(&ss, 0, sizeof ss);
    if (a.family == 6) {
        auto *s6 = reinterpret_cast<sockaddr_in6 *>(&ss);
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons((uint16_t)port);
        std::memcpy(&s6->sin6_addr, a.ip, 16);
        return sizeof *s6;
    }
    auto *s4 = reinterpret_cast<sockaddr_in *>(&ss);
    s4->sin_family = AF_INET;
    s4->sin_port = htons((uint16_t)port);
    std::memcpy(&s4->sin_addr, a.ip, 4);
    return sizeof *s4;
}

// Starts the attempt at the next address that accepts a start; false when none is left.
bool StartNext(NetConn &c) {
    while (c.next_target < c.targets.size()) {
        const NetAddress &a = c.targets[c.next_target++];
        int fd = socket(a.family == 6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            c.error = errno;
            continue;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        sockaddr_storage ss;
        socklen_t len = MakeSockaddr(a, c.port, ss);
        if (connect(fd, reinterpret_cast<sockaddr *>(&ss), len) == 0 || errno == EINPROGRESS) {
            c.fd = fd;
            return true;
        }
        c.error = errno;
        close(fd);
    }
    return false;
}

void Established(NetConn &c) {
    c.connected = true;
    c.error = 0;
    int one = 1;
    // Commands are short lines typed by a person: send each at once.
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    WatchSocket(c.fd);
}

} // namespace

bool NetConnectStart(NetConn &c, const std::vector<NetAddress> &to, int port) {
    NetClose(c);
    c = NetConn{};
    c.targets = to;
    c.port = port;
    c.error = EHOSTUNREACH;
    return StartNext(c);
}

int NetConnectStep(NetConn &c, int wait_ms) {
    if (c.connected) return 1;
    if (c.fd < 0) return -1;
    pollfd p{c.fd, POLLOUT, 0};
    int r = poll(&p, 1, wait_ms < 0 ? 0 : wait_ms);
    if (r == 0) return 0;
    if (r < 0) return errno == EINTR ? 0 : -1;
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0) {
        Established(c);
        return 1;
    }
    c.error = err;
    close(c.fd);
    c.fd = -1;
    if (!StartNext(c)) return -1;
    return 0;
}

void NetFill(NetConn &c) {
    if (c.fd < 0 || !c.connected || c.peer_closed || c.error || c.in_pos < c.in_len) return;
    c.in_pos = c.in_len = 0;
    ssize_t n = recv(c.fd, c.in, sizeof c.in, MSG_DONTWAIT);
    if (n > 0)
        c.in_len = (int)n;
    else if (n == 0)
        c.peer_closed = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        c.error = errno;
}

int NetRead(NetConn &c, char *buf, int max) {
    NetFill(c);
    int n = NetWaiting(c);
    if (n > max) n = max;
    if (n <= 0) return 0;
    std::memcpy(buf, c.in + c.in_pos, (size_t)n);
    c.in_pos += n;
    return n;
}

namespace {
// Forgets the queued bytes, leaving no copy of them (they may hold a password).
void DropQueued(NetConn &c) {
    std::fill(c.out.begin(), c.out.end(), '\0');
    c.out.clear();
    c.out_pos = 0;
}

// Sends what the socket takes of the n bytes at once, never waiting: the count it took. A
// failure of the connection sets error.
size_t SendNow(int fd, const char *data, size_t n, int &error) {
    size_t taken = 0;
    while (taken < n) {
        const ssize_t k = send(fd, data + taken, n - taken, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (k > 0) {
            taken += (size_t)k;
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK) error = errno;
        break; // the socket is full (or failed)
    }
    return taken;
}
} // namespace

int NetWrite(NetConn &c, const char *buf, int len) {
    if (c.fd < 0 || !c.connected || c.error) return -1;
    if (len <= 0) return 0;
    size_t taken = 0;
    if (NetPending(c) == 0) {
        // Nothing waits before these bytes: what the socket takes goes at once, only the rest is
        // queued for the network poll.
        DropQueued(c);
        c.out_moved = NetSeconds();
        taken = SendNow(c.fd, buf, (size_t)len, c.error);
        if (c.error) return -1;
        if (taken == (size_t)len) return len;
    }
    c.out.append(buf + taken, (size_t)len - taken);
    NetFlush(c);
    return c.error ? -1 : len;
}

void NetFlush(NetConn &c) {
    if (c.fd < 0 || !c.connected || c.error || NetPending(c) == 0) return;
    const size_t taken = SendNow(c.fd, c.out.data() + c.out_pos, NetPending(c), c.error);
    if (c.error) {
        DropQueued(c);
        return;
    }
    if (taken > 0) {
        c.out_pos += taken;
        c.out_moved = NetSeconds();
    }
    if (NetPending(c) == 0) {
        DropQueued(c);
    } else if (NetSeconds() - c.out_moved >= kSendTimeout) {
        c.error = kSendStuck;
        DropQueued(c);
    }
}

void NetClose(NetConn &c) {
    if (c.fd >= 0) {
        if (c.connected) WatchSocket(-1);
        close(c.fd);
    }
    c.fd = -1;
    c.connected = false;
    c.in_pos = c.in_len = 0;
    DropQueued(c);
}

std::string NetLocalAddress(const NetConn &c, NetAddress *out) {
    if (c.fd < 0) return "";
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getsockname(c.fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0) return "";
    NetAddress a;
    if (ss.ss_family == AF_INET6) {
        auto *s6 = reinterpret_cast<sockaddr_in6 *>(&ss);
        a.family = 6;
        std::memcpy(a.ip, &s6->sin6_addr, 16);
        // An IPv4 address seen through an IPv6 socket reads as the IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&s6->sin6_addr)) {
            a.family = 4;
            std::memmove(a.ip, a.ip + 12, 4);
            std::memset(a.ip + 4, 0, 12);
        }
    } else if (ss.ss_family == AF_INET) {
        a.family = 4;
        std::memcpy(a.ip, &reinterpret_cast<sockaddr_in *>(&ss)->sin_addr, 4);
    } else {
        return "";
    }
    if (out) *out = a;
    return NetAddressText(a);
}

std::string NetErrorText(int error) {
    if (error == 0) return "";
    if (error == kSendStuck) {
        char text[100];
        std::snprintf(text, sizeof text,
                      "Connection timed out: the server took nothing of what was sent for %g "
                      "seconds",
                      kSendTimeout);
        return text;
    }
    return std::strerror(error);
}

double NetSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int ReadSettings(const char *path, std::map<std::string, std::string> &out, bool fold_keys) {
    std::ifstream in(path);
    if (!in) return -1;
    std::string line;
    int number = 0, bad = 0;
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        size_t e = s.find_last_not_of(" \t\r\n");
        return s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        number++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : trim(line.substr(0, eq));
        if (key.empty()) {
            if (!bad) bad = number;
            continue;
        }
        if (fold_keys)
            for (char &ch : key)
                if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
        out[key] = trim(line.substr(eq + 1));
    }
    return bad;
}

} // namespace plat

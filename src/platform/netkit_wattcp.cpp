// WATTCP's operations over the system's TCP sockets. Settings of NETWORK.CFG used here:
// my_ip (the own address: auto, the default, takes the connection's; an address is the one
// shown; a value that is no address counts as the wrong address 1) and sock_delay (seconds
// to wait for a connection, 30). Other keys belong to the client.
#include "platform/netkit_wattcp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/netkit_socket.h"
#include "platform/platform.h"

longword my_ip_addr = 0;
int sock_delay = 30;

namespace {

constexpr longword kIpv6Tokens = 0xF0000000u; // first value that stands for an IPv6-only host
bool own_address_configured = false;          // my_ip names the own address (not auto)
std::map<longword, std::vector<plat::NetAddress>> resolved; // the hosts looked up

longword FromBytes(const unsigned char *ip) {
    return (longword)ip[0] << 24 | (longword)ip[1] << 16 | (longword)ip[2] << 8 | ip[3];
}

// The configured own address: its value, or 1 when the text is no address.
longword ParseOwnAddress(const std::string &text) {
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) return (longword)std::strtoul(text.c_str(), nullptr, 10);
    unsigned b[4];
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) == 4 &&
        b[0] < 256 && b[1] < 256 && b[2] < 256 && b[3] < 256)
        return b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
    return 1;
}

void SetOwnAddressText(const std::string &text) {
    std::snprintf(my_ip_string, sizeof my_ip_string, "%s", text.c_str());
}

// Takes the own address from the connection once it is known, unless my_ip names it.
void OwnAddressFromConnection(tcp_Socket *s) {
    if (own_address_configured) return;
    plat::NetAddress a;
    std::string text = plat::NetLocalAddress(s->net, &a);
    if (text.empty()) return;
    SetOwnAddressText(text);
    if (a.family == 4) my_ip_addr = FromBytes(a.ip);
}

void SetSystemError(tcp_Socket *s, int error) {
    std::snprintf(s->err_text, sizeof s->err_text, "%s", plat::NetErrorText(error).c_str());
    s->err_msg = s->err_text;
}

} // namespace

int sock_init() {
    std::map<std::string, std::string> settings;
    plat::ReadSettings("NETWORK.CFG", settings);
    my_ip_addr = 0;
    SetOwnAddressText("");
    own_address_configured = false;
    auto ip = settings.find("my_ip");
    if (ip != settings.end() && ip->second != "auto" && !ip->second.empty()) {
        my_ip_addr = ParseOwnAddress(ip->second);
        SetOwnAddressText(ip->second);
        own_address_configured = true;
    }
    auto delay = settings.find("sock_delay");
    if (delay != settings.end()) {
        int v = std::atoi(delay->second.c_str());
        if (v > 0) sock_delay = v;
    }
    return 0;
}

longword resolve(const char *name) {
    std::vector<plat::NetAddress> found = plat::NetResolve(name);
    if (found.empty()) return 0;
    longword value = 0;
    for (const plat::NetAddress &a : found)
        if (a.family == 4) {
            value = FromBytes(a.ip);
            break;
        }
    if (value == 0) value = kIpv6Tokens + (longword)resolved.size() + 1;
    resolved[value] = found;
    return value;
}

int tcp_open(tcp_Socket *s, word, longword ina, word port, int (*)()) {
    s->err_msg = nullptr;
    s->err_text[0] = 0;
    s->timer = 0;
    std::vector<plat::NetAddress> to;
    auto it = resolved.find(ina);
    if (it != resolved.end()) {
        to = it->second;
    } else {
        plat::NetAddress a;
        a.family = 4;
        a.ip[0] = (unsigned char)(ina >> 24);
        a.ip[1] = (unsigned char)(ina >> 16);
        a.ip[2] = (unsigned char)(ina >> 8);
        a.ip[3] = (unsigned char)ina;
        to.push_back(a);
    }
    if (!plat::NetConnectStart(s->net, to, port)) {
        SetSystemError(s, s->net.error);
        return 0;
    }
    OwnAddressFromConnection(s);
    return 1;
}

int _ip_delay0(tcp_Socket *s, int seconds, int (*fn)(), int *statusptr) {
    double give_up = plat::NetSeconds() + seconds;
    for (;;) {
        int r = plat::NetConnectStep(s->net, 50);
        if (r > 0) {
            OwnAddressFromConnection(s);
            return 0;
        }
        if (r < 0 || plat::NetSeconds() >= give_up) {
            SetSystemError(s, r < 0 ? s->net.error : ETIMEDOUT);
            plat::NetClose(s->net);
            if (statusptr) *statusptr = -1;
            return 1;
        }
        if (fn && fn()) {
            plat::NetClose(s->net);
            if (statusptr) *statusptr = 1;
            return 1;
        }
        plat::WaitIdle(0); // keeps the window alive while waiting
    }
}

int sock_dataready(tcp_Socket *s) {
    plat::NetFill(s->net);
    return plat::NetWaiting(s->net) > 0;
}

int sock_fastread(tcp_Socket *s, char *buf, int len) {
    return plat::NetRead(s->net, buf, len);
}

int tcp_tick(tcp_Socket *s) {
    plat::NetFlush(s->net);
    plat::NetFill(s->net);
    if (s->net.fd < 0 || !s->net.connected) return 0;
    if (s->net.error) {
        if (!s->err_msg) SetSystemError(s, s->net.error);
        return 0;
    }
    return !(s->net.peer_closed && plat::NetWaiting(s->net) == 0);
}

void ip_timer_init(tcp_Socket *s, unsigned seconds) {
    s->timer = seconds ? plat::NetSeconds() + seconds : 0;
}

int ip_timer_expired(tcp_Socket *s) {
    return s->timer != 0 && plat::NetSeconds() >= s->timer;
}

int sock_puts(tcp_Socket *s, const char *text) {
    return plat::NetWrite(s->net, text, (int)std::strlen(text));
}

void sock_flush(tcp_Socket *s) {
    plat::NetFlush(s->net);
}

int sock_close(tcp_Socket *s) {
    plat::NetClose(s->net);
    return 0;
}

const char *sockerr(tcp_Socket *s) {
    return s->err_msg ? s->err_msg : "";
}

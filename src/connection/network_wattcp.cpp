// The server connection of XQCLIENTW through WATTCP: starting it, reading it, ending it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "chinesetext/history.h"
#include "connection/game_lines.h"
#include "connection/game_transfer.h"
#include "connection/line_reader.h"
#include "connection/login.h"
#include "connection/network.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "platform/netkit_socket.h"
#include "platform/netkit_wattcp.h"
#include "shared/pubvar.h"

tcp_Socket xqnt_sock; // the TCP socket to the server

namespace {

// Seconds without a byte from the server before the connection times out (NETWORK.CFG's
// idle_timeout, 3000 unless set; 0 never); the idle timer restarts after every read.
unsigned idle_seconds = 3000;

int Send(const char *text, unsigned) {
    sock_flush(&xqnt_sock);
    return sock_puts(&xqnt_sock, text);
}

void Close() {
    sock_close(&xqnt_sock);
}

[[noreturn]] void ErrorEnd() {
    char message[160];
    std::snprintf(message, sizeof message, "ERROR: %s\n", sockerr(&xqnt_sock));
    Over(message);
}

void NetKey(tcp_Socket *s, int timeout) {
    if (network_status != 0) return;
    TransferPoll();    // a game record whose pause is over
    HandleHeldLines(); // the lines read while they were held
    if (sock_dataready(s)) {
        int n = sock_fastread(s, buffer, kReadSize);
        if (n > 0) HandleRead(n);
        ip_timer_init(s, (unsigned)timeout);
        sock_flush(s);
        if (xqnt_ready == -1 && send_no) SendRecord();
    }
    if (!tcp_tick(s)) {
        // A failed connection ends with its error text, a closed one without.
        network_status = *sockerr(s) ? -1 : 1;
    } else if (ip_timer_expired(s)) {
        s->err_msg = "Connection timed out";
        sock_close(s);
        network_status = -1;
    }
}

} // namespace

void LoadServerSettings() {
    std::strcpy(default_server, "127.0.0.1");
    ReadServerSettings("NETWORK.CFG");
    std::map<std::string, std::string> settings;
    plat::ReadSettings("NETWORK.CFG", settings);
    auto it = settings.find("idle_timeout");
    if (it != settings.end()) {
        char *end = nullptr;
        unsigned long v = std::strtoul(it->second.c_str(), &end, 10);
        if (end != it->second.c_str() && !*end && v <= 100000000) idle_seconds = (unsigned)v;
    }
}

void StartConnection() {
    sock_init();
    longword ip = resolve(server);
    if (ip == 0) {
        char message[300];
        std::snprintf(message, sizeof message, "Could not resolve host '%s'", server);
        Over(message);
    }
    if (my_ip_addr == 1)
        Over("Your PC's IP address is wrong. Please edit the file NETWORK.CFG now.");
    if (!tcp_open(&xqnt_sock, 0, ip, (word)port_num, nullptr))
        Over("Sorry, unable to connect to that machine right now!");
    ArgHis(2, "Connected to %s", server);
    ArgHis(7, "From %s", my_ip_string);
    if (_ip_delay0(&xqnt_sock, sock_delay, nullptr, &network_status)) {
        if (network_status == -1) ErrorEnd();
        Over("");
    }
    if (network_status == 0) {
        ip_timer_init(&xqnt_sock, idle_seconds);
        sock_flush(&xqnt_sock);
        network_f = Network;
        net_send_f = Send;
        net_close_f = Close;
    }
}

void Network() {
    NetKey(&xqnt_sock, (int)idle_seconds);
}

void EndProgram() {
    if (network_f && network_status == -1) ErrorEnd();
    Over("");
}

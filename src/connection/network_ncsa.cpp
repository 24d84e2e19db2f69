// The server connection of XQCLIENT through the NCSA kernel: starting it, reading it, ending it.
#include <cstdio>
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
#include "platform/netkit_ncsa.h"
#include "platform/netkit_socket.h"
#include "shared/pubvar.h"

char Config_file[50] = "config.tel"; // the kernel's configuration file
machinfo *xqnt_host = nullptr;       // the server's host record
int ncsa_id = -1;                    // the connection number

namespace {

int Send(const char *text, unsigned len) {
    netpush(ncsa_id);
    return netwrite(ncsa_id, text, (int)len);
}

void Close() {
    netclose(ncsa_id);
    netshut();
}

void NetKey(int cn, int timeout) {
    if (network_status != 0) return;
    TransferPoll();    // a game record whose pause is over
    HandleHeldLines(); // the lines read while they were held
    if (netest(cn)) {
        // Why, when the kernel knows (a reset, a server that took nothing of what was sent).
        const char *why = neterrtext(cn);
        if (*why) ArgHis(7, "%s", why);
        network_status = 1;
        return;
    }
    Stask();
    int cls = 0, data = 0;
    int event = Sgetevent(USERCLASS | CONCLASS, &cls, &data);
    if (event == 0) return;
    if (cls == USERCLASS && event == CONTIMEOUT) {
        ArgHis(7, "Connection timed out in %d clicks", timeout);
        network_status = 1;
        return;
    }
    if (data != cn) return;
    if (event == CONCLOSE) {
        netclose(cn);
        network_status = 1;
        return;
    }
    if (event != CONDATA) return;
    int n = netread(cn, buffer, kReadSize);
    if (n <= 0) return;
    HandleRead(n);
    if (xqnt_ready == -1 && send_no) SendRecord();
}

} // namespace

void LoadServerSettings() {
    ReadServerSettings(Config_file);
}

void StartConnection() {
    if (!File(Config_file)) Over("Can not find CONFIG.TEL");
    Shostfile(Config_file);
    int r = Snetinit();
    if (r != 0) {
        InsertHistory("Error initializing network(maybe file CONFIG.TEL not found)", 7);
        if (r == -3) netshut();
        Over("");
    }
    xqnt_host = gethostinfo(server);
    if (!xqnt_host) {
        ArgHis(7, "Couldn't lookup host [%s]: try run it again.", server);
        netshut();
        Over("");
    }
    if (xqnt_host->ipv6_only) {
        ArgHis(7, "Connecting to %s", xqnt_host->ip_text);
    } else {
        const uint8_t *ip = xqnt_host->hostip;
        ArgHis(7, "Connecting to %d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
    }
    ncsa_id = connect_sock(xqnt_host, 0, port_num);
    if (ncsa_id < 0) {
        ArgHis(7, "Disconnected. 'connect_sock' returned %d.", ncsa_id);
        netshut();
        Over("");
    }
    config cfg;
    Sgetconfig(&cfg);
    if (cfg.myip_text[0] && std::strchr(cfg.myip_text, ':'))
        std::snprintf(my_ip_string, sizeof my_ip_string, "%s", cfg.myip_text);
    else
        std::snprintf(my_ip_string, sizeof my_ip_string, "%d.%d.%d.%d", cfg.myipnum[0],
                      cfg.myipnum[1], cfg.myipnum[2], cfg.myipnum[3]);
    std::snprintf(defaultdomain, sizeof defaultdomain, "%s", cfg.defdom);
    ArgHis(2, "From %s, %s", my_ip_string, defaultdomain);
    network_status = 0;
    network_f = Network;
    net_send_f = Send;
    net_close_f = Close;
    netpush(ncsa_id);
}

void Network() {
    NetKey(ncsa_id, 3000);
}

void EndProgram() {
    if (network_f) netshut();
    Over("");
}

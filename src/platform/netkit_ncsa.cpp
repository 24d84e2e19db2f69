// The NCSA kernel's operations over the system's TCP sockets. Settings of config.tel used
// here: domain (the default domain), connect_timeout (seconds to wait for a connection, 30)
// and idle_timeout (seconds without any byte from the server before the time-out event,
// 3000; 0 never). Other keys belong to the client.
#include "platform/netkit_ncsa.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/netkit_socket.h"
#include "platform/platform.h"

namespace {

struct Connection {
    plat::NetConn net;
    bool open = false;
    bool data_posted = false;  // a CONDATA event waits in the queue
    bool close_posted = false; // the CONCLOSE event has been posted
    bool timeout_posted = false;
    double last_data = 0; // when the last byte arrived
};

struct Event {
    int cls, event, cn;
};

struct Kernel {
    std::string host_file = "config.tel";
    std::map<std::string, std::string> settings;
    bool running = false;
    double connect_timeout = 30;
    double idle_timeout = 3000;
    Connection conn[kMaxConnections];
    std::deque<Event> events;
    std::vector<std::unique_ptr<machinfo>> hosts;
    std::map<const machinfo *, std::vector<plat::NetAddress>> addresses;
};

Kernel kernel;

Connection *Conn(int cn) {
    if (cn < 0 || cn >= kMaxConnections || !kernel.conn[cn].open) return nullptr;
    return &kernel.conn[cn];
}

// A setting read as a number of seconds; false when it is not one.
bool Seconds(const char *key, double &value) {
    auto it = kernel.settings.find(key);
    if (it == kernel.settings.end()) return true;
    char *end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    if (end == it->second.c_str() || *end || v < 0) return false;
    value = v;
    return true;
}

void Post(int cls, int event, int cn) {
    kernel.events.push_back(Event{cls, event, cn});
}

} // namespace

int Shostfile(const char *name) {
    kernel.host_file = name ? name : "";
    return 0;
}

int Snetinit() {
    kernel.settings.clear();
    int r = plat::ReadSettings(kernel.host_file.c_str(), kernel.settings);
    if (r < 0) return -1;
    kernel.running = true;
    kernel.connect_timeout = 30;
    kernel.idle_timeout = 3000;
    if (r > 0 || !Seconds("connect_timeout", kernel.connect_timeout) ||
        !Seconds("idle_timeout", kernel.idle_timeout))
        return -3;
    return 0;
}

machinfo *gethostinfo(const char *host) {
    std::vector<plat::NetAddress> found = plat::NetResolve(host);
    if (found.empty()) return nullptr;
    auto m = std::make_unique<machinfo>();
    std::memset(m.get(), 0, sizeof *m);
    std::snprintf(m->sname, sizeof m->sname, "%s", host);
    std::snprintf(m->ip_text, sizeof m->ip_text, "%s", plat::NetAddressText(found[0]).c_str());
    m->ipv6_only = found[0].family == 6;
    if (!m->ipv6_only) std::memcpy(m->hostip, found[0].ip, 4);
    machinfo *p = m.get();
    kernel.addresses[p] = found;
    kernel.hosts.push_back(std::move(m));
    return p;
}

int connect_sock(machinfo *m, int, int port) {
    auto it = kernel.addresses.find(m);
    if (it == kernel.addresses.end()) return -1;
    int cn = 0;
    while (cn < kMaxConnections && kernel.conn[cn].open) cn++;
    if (cn == kMaxConnections) return -1;
    Connection &c = kernel.conn[cn];
    c = Connection{};
    if (!plat::NetConnectStart(c.net, it->second, port)) return -(c.net.error ? c.net.error : 1);
    double give_up = plat::NetSeconds() + kernel.connect_timeout;
    for (;;) {
        int r = plat::NetConnectStep(c.net, 50);
        if (r > 0) break;
        if (r < 0 || plat::NetSeconds() >= give_up) {
            int err = r < 0 ? c.net.error : ETIMEDOUT;
            plat::NetClose(c.net);
            return -(err ? err : 1);
        }
        plat::WaitIdle(0); // keeps the window alive while waiting
    }
    c.open = true;
    c.last_data = plat::NetSeconds();
    Post(CONCLASS, CONOPEN, cn);
    return cn;
}

int Sgetconfig(config *cp) {
    std::memset(cp, 0, sizeof *cp);
    for (Connection &c : kernel.conn) {
        if (!c.open) continue;
        plat::NetAddress a;
        std::string text = plat::NetLocalAddress(c.net, &a);
        std::snprintf(cp->myip_text, sizeof cp->myip_text, "%s", text.c_str());
        if (!text.empty() && a.family == 4) std::memcpy(cp->myipnum, a.ip, 4);
        break;
    }
    auto it = kernel.settings.find("domain");
    if (it != kernel.settings.end())
        std::snprintf(cp->defdom, sizeof cp->defdom, "%s", it->second.c_str());
    return 0;
}

int netest(int cn) {
    Connection *c = Conn(cn);
    if (!c) return -1;
    return c->net.error ? -1 : 0;
}

void Stask() {
    double now = plat::NetSeconds();
    for (int cn = 0; cn < kMaxConnections; cn++) {
        Connection &c = kernel.conn[cn];
        if (!c.open) continue;
        plat::NetFlush(c.net);
        int before = plat::NetWaiting(c.net);
        plat::NetFill(c.net);
        if (plat::NetWaiting(c.net) > before) {
            c.last_data = now;
            c.timeout_posted = false;
        }
        if (plat::NetWaiting(c.net) > 0) {
            if (!c.data_posted) Post(CONCLASS, CONDATA, cn);
            c.data_posted = true;
        } else if (c.net.peer_closed && !c.close_posted) {
            Post(CONCLASS, CONCLOSE, cn);
            c.close_posted = true;
        }
        if (kernel.idle_timeout > 0 && now - c.last_data >= kernel.idle_timeout &&
            !c.timeout_posted) {
            Post(USERCLASS, CONTIMEOUT, cn);
            c.timeout_posted = true;
        }
    }
}

int Sgetevent(int classes, int *cls, int *data) {
    for (auto it = kernel.events.begin(); it != kernel.events.end(); ++it) {
        if (!(it->cls & classes)) continue;
        Event e = *it;
        kernel.events.erase(it);
        if (e.cls == CONCLASS && e.event == CONDATA && e.cn >= 0 && e.cn < kMaxConnections)
            kernel.conn[e.cn].data_posted = false;
        *cls = e.cls;
        *data = e.cn;
        return e.event;
    }
    return 0;
}

int netread(int cn, char *buf, int n) {
    Connection *c = Conn(cn);
    if (!c || n <= 0) return 0;
    return plat::NetRead(c->net, buf, n);
}

int netwrite(int cn, const char *buf, int n) {
    Connection *c = Conn(cn);
    if (!c) return -1;
    return plat::NetWrite(c->net, buf, n);
}

int netpush(int cn) {
    if (Connection *c = Conn(cn)) plat::NetFlush(c->net);
    return 0;
}

const char *neterrtext(int cn) {
    static std::string text;
    Connection *c = Conn(cn);
    text = c ? plat::NetErrorText(c->net.error) : "";
    return text.c_str();
}

int netclose(int cn) {
    Connection *c = Conn(cn);
    if (!c) return 0;
    plat::NetClose(c->net);
    c->open = false;
    for (auto it = kernel.events.begin(); it != kernel.events.end();)
        it = it->cn == cn ? kernel.events.erase(it) : it + 1;
    return 0;
}

void netshut() {
    for (int cn = 0; cn < kMaxConnections; cn++) netclose(cn);
    kernel.events.clear();
    kernel.addresses.clear();
    kernel.hosts.clear();
    kernel.running = false;
}

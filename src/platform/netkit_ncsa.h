// Interface of the NCSA TCP/IP kernel as XQCLIENT uses it, over the system's TCP sockets;
// its settings come from config.tel.
#pragma once

#include <cstdint>

constexpr int USERCLASS = 1;       // event class of the kernel's own events (the time-out)
constexpr int CONCLASS = 0x10;     // event class of connection events
constexpr int CONOPEN = 1;         // connection event: opened
constexpr int CONDATA = 2;         // connection event: bytes are waiting
constexpr int CONCLOSE = 3;        // connection event: closed by the peer
constexpr int CONTIMEOUT = 128;    // user-class event: nothing arrived for the idle time-out
constexpr int kMaxConnections = 4; // connections open at once

// A host record: the address to show and everything needed to connect.
struct machinfo {
    uint8_t hostip[4]; // the first IPv4 address of the host, zero for an IPv6-only host
    char sname[256];   // the name looked up
    char ip_text[64];  // the first address as text (IPv4 or IPv6)
    int ipv6_only;     // 1 when the host has IPv6 addresses only
};

// The kernel's configuration as the client reads it after connecting.
struct config {
    uint8_t myipnum[4]; // the own IPv4 address of the connection (zero for IPv6)
    char myip_text[46]; // the own address of the connection as text
    char defdom[80];    // the default domain
};

// Names the configuration file; 0.
int Shostfile(const char *name);
// Starts the kernel from its configuration file: 0 started; -1 the file cannot be read;
// -3 a line or a value is wrong (the kernel must still be shut down with netshut).
int Snetinit();
// Looks the host up; nullptr when it is unknown. The record stays valid until netshut.
machinfo *gethostinfo(const char *host);
// Opens a connection to the host's port, waiting at most connect_timeout seconds:
// the connection number (0 or more) or minus the system error number.
int connect_sock(machinfo *m, int local_port, int port);
// Fills the configuration record; 0.
int Sgetconfig(config *cp);
// Non-zero when the connection cannot be used any more.
int netest(int cn);
// Lets the kernel do its work: sends what is queued, reads what has arrived and posts the
// events.
void Stask();
// Takes the next event of the given classes: its number (0 when none), its class and its
// connection number.
int Sgetevent(int classes, int *cls, int *data);
// Reads at most n waiting bytes; the count (0 when none).
int netread(int cn, char *buf, int n);
// Queues n bytes to be sent (sent as the peer takes them, from Stask and netpush); the count,
// or -1 when the connection cannot be used.
int netwrite(int cn, const char *buf, int n);
// Sends what the peer takes now of what is queued for the connection; 0.
int netpush(int cn);
// Why the connection cannot be used (after netest reported it): a text, "" when not known.
const char *neterrtext(int cn);
// Closes the connection; 0.
int netclose(int cn);
// Stops the kernel: every connection is closed.
void netshut();

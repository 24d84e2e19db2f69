// Interface of the TCP connection both network kits are built on: host look-up (IPv4 and
// IPv6), connecting with a time-out, reads that never wait, writes, and the kits' settings files.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace plat {

// One address of a host.
struct NetAddress {
    int family = 4;         // 4 or 6
    unsigned char ip[16]{}; // the first 4 bytes for IPv4
};

// Looks a host up: a name, a dotted IPv4 address or an IPv6 address. IPv4 addresses come
// first. Empty when the host is unknown.
std::vector<NetAddress> NetResolve(const char *host);
// The address as text ("127.0.0.1", "::1").
std::string NetAddressText(const NetAddress &a);

// Bytes kept from one read of the socket.
constexpr int kNetChunk = 512;
// Seconds the peer may take nothing of what waits to be sent before the connection fails.
constexpr double kSendTimeout = 10;
// The error of a connection whose peer took nothing for kSendTimeout (a code of no system
// error; NetErrorText gives its text).
constexpr int kSendStuck = -1000;

// One TCP connection and its state.
struct NetConn {
    int fd = -1;                     // the socket, -1 when none
    bool connected = false;          // the connection is established
    bool peer_closed = false;        // the peer has ended its side (end of stream seen)
    int error = 0;                   // the system error that made the connection fail, 0 when none
    std::vector<NetAddress> targets; // addresses still to try while connecting
    size_t next_target = 0;          // the next of them
    int port = 0;                    // the server's port
    char in[kNetChunk];              // bytes read from the socket and not yet handed out
    int in_pos = 0, in_len = 0;
    std::string out; // bytes to send; out_pos of them are sent already
    size_t out_pos = 0;
    double out_moved = 0; // when the peer last took bytes of out (or out began)
};

// Starts connecting to the addresses in turn (the socket never blocks); false when not one
// attempt could be started (error set).
bool NetConnectStart(NetConn &c, const std::vector<NetAddress> &to, int port);
// Drives the attempt for at most wait_ms milliseconds: 1 connected (the socket is then watched
// by the input wait), 0 still trying, -1 every address failed (error set).
int NetConnectStep(NetConn &c, int wait_ms);
// Reads from the socket, without waiting, when the connection's buffer is empty.
void NetFill(NetConn &c);
// Bytes waiting in the connection's buffer (after NetFill).
inline int NetWaiting(const NetConn &c) {
    return c.in_len - c.in_pos;
}
// Hands out at most max waiting bytes (reading first when none wait); the count.
int NetRead(NetConn &c, char *buf, int max);
// Queues len bytes to be sent and sends what the socket takes now, never waiting; len, or -1
// when the connection cannot be used (error set).
int NetWrite(NetConn &c, const char *buf, int len);
// Sends what the socket takes of the queued bytes, never waiting (the network poll calls it).
// When the peer has taken nothing for kSendTimeout while bytes wait, the connection fails
// with the error kSendStuck.
void NetFlush(NetConn &c);
// Bytes queued and not yet sent.
inline size_t NetPending(const NetConn &c) {
    return c.out.size() - c.out_pos;
}
// Closes the socket (no longer watched).
void NetClose(NetConn &c);
// The own address of the connection, or an empty text.
std::string NetLocalAddress(const NetConn &c, NetAddress *out = nullptr);
// The text of a system error number ("Connection refused"), or of kSendStuck.
std::string NetErrorText(int error);
// Seconds on a steady clock.
double NetSeconds();

// Reads a settings file of "key = value" lines; '#' starts a comment, keys are not case
// sensitive (stored in lower case, or as written when fold_keys is false), blank lines are
// skipped. Returns 0 when read, -1 when the file cannot be read, or the number of the first
// line that is not "key = value".
int ReadSettings(const char *path, std::map<std::string, std::string> &out,
                 bool fold_keys = true);

} // namespace plat

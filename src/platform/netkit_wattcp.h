// Interface of WATTCP as XQCLIENTW uses it, over the system's TCP sockets; its settings come
// from NETWORK.CFG.
#pragma once

#include <cstdint>

#include "platform/netkit_socket.h"

typedef uint32_t longword; // a 32-bit IPv4 address, most significant byte first in value
typedef uint16_t word;

// One TCP socket of the kit.
struct tcp_Socket {
    plat::NetConn net;   // the connection
    const char *err_msg; // the socket's error text (sockerr); nullptr while none
    char err_text[80];   // storage of a system error's text
    double timer;        // when the idle timer runs out; 0 while not armed
};

extern longword my_ip_addr;   // the own address: configured, then the connection's; 1 is wrong
extern int sock_delay;        // seconds to wait for a connection to be established
extern char my_ip_string[46]; // the own address as text (the client's, filled by the kit)

// Starts the kit: reads NETWORK.CFG (a missing file leaves the defaults); 0.
int sock_init();
// The address of a host (name, dotted IPv4 or IPv6 address); 0 when it is unknown. An
// IPv6-only host gets a value of the reserved range 240.0.0.0/4 that stands for it.
longword resolve(const char *name);
// Starts opening a connection to ina's port; non-zero when started.
int tcp_open(tcp_Socket *s, word lport, longword ina, word port, int (*datahandler)());
// Waits at most seconds for the connection to be established: 0 when it is; otherwise
// *statusptr becomes -1 (failed, text in sockerr) or 1 (closed) and the result is non-zero.
int _ip_delay0(tcp_Socket *s, int seconds, int (*fn)(), int *statusptr);
// Non-zero when bytes are waiting.
int sock_dataready(tcp_Socket *s);
// Reads at most len waiting bytes; the count.
int sock_fastread(tcp_Socket *s, char *buf, int len);
// Lets the kit work (sends what is queued); 0 when the connection is gone (closed and every
// byte read, or failed: sockerr then says why).
int tcp_tick(tcp_Socket *s);
// Arms the idle timer for seconds from now.
void ip_timer_init(tcp_Socket *s, unsigned seconds);
// Non-zero when the armed idle timer has run out.
int ip_timer_expired(tcp_Socket *s);
// Queues the text to be sent unchanged (sent as the peer takes it, from tcp_tick and
// sock_flush); its length, or -1 when the connection cannot be used.
int sock_puts(tcp_Socket *s, const char *text);
// Sends what the peer takes now of what is queued.
void sock_flush(tcp_Socket *s);
// Closes the socket; 0.
int sock_close(tcp_Socket *s);
// The socket's error text ("" while none).
const char *sockerr(tcp_Socket *s);

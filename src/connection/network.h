// Interface of the server connection: the half each program's network kit supplies, and the
// hooks through which the rest of the client sends commands and closes the connection.
#pragma once

// Sends text unchanged to the server (the kit's write); null while not connected.
extern int (*net_send_f)(const char *text, unsigned len);
// Closes the connection and stops the kit at a user's break; null while not connected.
extern void (*net_close_f)();

// The kit's half (network_ncsa.cpp in xqclient, network_wattcp.cpp in xqclientw):
// reads the servers of the usage text and the default server from the kit's settings file;
void LoadServerSettings();
// opens the connection to server and port_num, or ends the program with the kit's message;
void StartConnection();
// the network poll (network_f): reads and handles what the server sent;
void Network();
// ends the program after the main loop with the kit's final message.
[[noreturn]] void EndProgram();

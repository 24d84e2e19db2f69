// Interface of the start-up and the login: the command line, the server to reach, the name and
// password, and completing a login.
#pragma once

extern char my_password[21];      // the password from the command line or XQNT_PASSWORD; "" if none
extern char server[256];          // the server host: a name, a dotted or an IPv6 address
extern int port_num;              // the server's TCP port, 1..65535 (5555 by default)
extern const char version[4];     // the version text "5.2"
extern char my_ip_string[46];     // the workstation's own address as text
extern char defaultdomain[80];    // the network kit's default domain (XQCLIENT)
extern char default_server[256];  // the server used when the command line names none
extern char example_server1[256]; // the first example server of the usage text
extern char example_server2[256]; // the second example server of the usage text
extern const char *program_title; // "XQCLIENT" or "XQCLIENTW"

constexpr int kDefaultPort = 5555; // the server's usual port

// Takes the default server and the two example servers from a kit's configuration file (keys
// server, example_server, example_server2); absent keys keep their values.
void ReadServerSettings(const char *config_file);

// Handles -h, -?, --help and --version (anywhere on the command line but after NAME or PASS)
// on standard output, before the screen is built; returns only when none is given.
void EarlyOptions(int argc, char **argv);
// Reads the command line into my_name, my_password, server and port_num (the password can also
// come from XQNT_PASSWORD). Returns the login name for the offline mode ("-name"), or nullptr
// for a connection. Gives the usage and ends the program on a wrong command line.
const char *ReadCommandLine(int argc, char **argv);
// The usage text in the output window; ends the program.
[[noreturn]] void Usage();
// The offline start: the hot keys, the login under name, the prompt "OFF-LINE:".
void OfflineLogin(const char *name);
// Completes a login; head_buf holds "Login as " and the name.
void DoLoginAs();
// Draws the version number in large characters.
void Version();

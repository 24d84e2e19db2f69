// Interface of the shared state read across subsystems.
#pragma once

extern int login;          // login state: -1, 0, 1, 2, 3, 5 (5 logged in; below 5 before the login)
extern char my_name[17];   // the login name, at most 16 characters
extern int network_status; // 0 while the main loop runs; 1 once the connection has ended
// Above 0 while the lines read are held (the network is still read, its lines handled after):
// a question asked in the middle of a line, the full-screen output window, a copy being made.
extern int network_hold;
extern int command_mode;   // the main loop's command mode
extern int screen_flag;    // which halves show a board: 0 none, 3 left, 2 right, 5 both
// Brings lg, rg and screen_flag up to date from the open games (set by the open games;
// null: screen_flag stays as it stands).
extern void (*screen_flag_refresh)();

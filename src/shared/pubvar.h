// Interface of the shared state read across subsystems.
#pragma once

extern int login;          // login state: -1, 0, 1, 2, 3, 5 (5 logged in; below 5 before the login)
extern char my_name[17];   // the login name, at most 16 characters
extern int network_status; // 0 while the main loop runs; 1 once the connection has ended
// Above 0 while the lines read are held (the network is still read, its lines handled after):
// a question asked in the middle of a line, the full-screen output window, a copy being made.
extern int network_hold;
extern int command_mode;   // the main loop's command mode
extern int ET_POS;         // 0 without the resident Chinese system, 55 with it
extern int area;           // where the last mouse event was: 3 left board, 2 right, 10 buttons, -1
extern int read_game;      // the line group open: -1 none; else lines handed to its handler so far
extern unsigned send_no;   // 0, or the number of the next game record to send
extern char button_buf[221]; // labels: the game buttons' at 0..19, XQNT.cmd's from 22 on
extern int screen_flag;    // which halves show a board: 0 none, 3 left, 2 right, 5 both
// Brings lg, rg and screen_flag up to date from the open games (set by the open games;
// null: screen_flag stays as it stands).
extern void (*screen_flag_refresh)();

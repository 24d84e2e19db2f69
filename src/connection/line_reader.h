// Interface of the server line reader: received bytes into lines, their classes, and what the
// client does with each line.
#pragma once

#include "shared/pubvar.h"

constexpr int kReadSize = 512; // bytes read from the connection at a time
constexpr int kHeadMax = 1029; // characters kept of one line; the rest of a longer line is cut

extern char buffer[1030];   // the receive buffer; at most kReadSize bytes are read into it
extern char head_buf[1030]; // the server line being assembled, zero-terminated
extern char *head_ptr;      // write position in head_buf
extern int head_ndx;        // characters in head_buf; -1: no line in progress
extern int begin_pos;       // class of the current line (see GetLine)
extern int xqnt_ready;      // -1 from a server prompt until the next non-empty line, else 0
extern void (*game_func)(char *line); // handler of the open line group, or null
extern int last_line_len;             // length of the incomplete line last shown before the login

// Line classes (GetLine's result and begin_pos).
constexpr int kPromptLine = -1;   // the server prompt "XQNT% "
constexpr int kLoginLine = -2;    // the login-name prompt "Login: "
constexpr int kPasswordLine = -3; // the password prompt "Password: "
constexpr int kMarkedLine = -5;   // a line that begins with '{', '#' or '!'
constexpr int kPlainLine = -6;    // an ordinary line
// (n > 0: a "word: " line whose text starts at offset n.)

// Takes bytes from *position (remaining of them) into head_buf until a line is complete or a
// prompt is recognised; both are updated. Returns 0 when the bytes ran out first, else the
// class of the line.
int GetLine(char **position, int *remaining);
// Shows the line the server had not ended when the connection closed (without a pending
// telnet command or half a Big5 character).
void ShowUnfinishedLine();
// Handles the count bytes just read into buffer: every line they complete, then (before the
// login) the incomplete line at their end. Their BEL bytes beep once at most. Bytes read while
// lines are being handled, or while the lines are held, wait in memory and are handled after.
void HandleRead(int count);
// Handles the lines held, once nothing holds them.
void HandleHeldLines();
// Forgets the lines held (a new connection).
void DropHeldLines();

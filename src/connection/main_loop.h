// Interface of the main loop and the command entry: one pass of the loop, sending a command,
// redrawing the input line and listing the hot keys.
#pragma once

#include "shared/pubvar.h"

constexpr unsigned kTabKey = 0x0F09;   // the Tab key's code
constexpr unsigned kCtrlCKey = 0x2E03; // Ctrl-C
constexpr unsigned kPgUpKey = 0x4900;  // PgUp (also the mouse wheel turned up)
constexpr unsigned kPgDnKey = 0x5100;  // PgDn (also the mouse wheel turned down)
constexpr unsigned kEscKey = 0x011B;   // Esc

// One pass of the main loop: the clocks, one input event, and what it asks for.
void Commander();
// Sends the text (already ending in LF) unchanged to the server; nothing offline.
void SendCmd(const char *text);
// Redraws the input line under the prompt; with reset it first ends the server line in progress.
void ShowInputLine(int reset);
// Lists the hot keys and draws the version.
void HotKey();

// Interface of the client screen and the program's last routine.
#pragma once

#include "devices/buttons.h"

extern int client_mode; // 1: the client screen with the board, opening book, load, setup, help
// The buttons of the main row below the boards.
extern ASCIIBUTTON setup_but;      // "Setup": the settings dialogs
extern ASCIIBUTTON load_game_but;  // "Load Game": the book manager without a game
extern ASCIIBUTTON load_gbook_but; // "G-Load": the opening book's view (handled by the main loop)
extern ASCIIBUTTON help_but;       // "HELP": the help text

// Builds the client screen around the output window and the input line, and resets the
// connection's state (login becomes -1).
void ClientTerminal(int client);
// Redraws the screen after a window that covered it; with all, the output window and every
// button too.
void RestoreScreen(int all);
// The exit routine: stores changed settings, leaves graphics, prints the last 24 history
// lines and the message on standard output, and ends the program with status 0.
[[noreturn]] void OverPrint(const char *message);

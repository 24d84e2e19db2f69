// Interface of the command buttons made from XQNT.cmd, the quit button, and the help viewer.
#pragma once

#include "devices/buttons.h"
#include "shared/pubvar.h"

constexpr int kMaxCommandButtons = 10; // buttons of the command row, the quit button included

extern ASCIIBUTTON command_but[kMaxCommandButtons]; // 0 the quit button, then XQNT.cmd's
extern unsigned max_command;                        // buttons in use in command_but

// Makes element 0 of command_but the quit button and max_command 1 (the screen is built).
void ResetCommandButtons();
// Draws the quit button and adds a button for each line of XQNT.cmd; sends its start-up
// commands ("!" lines).
void InitialCommandButton();
// The action of every command button: a left click sends its label as a command, a right
// click puts it into the input line; the quit button ends the program.
void XQNTCommand();
// Shows the help text (XQCLIENT.BG5 when Chinese can be shown, else XQCLIENT.TXT) in the
// output window; a right click on HELP shows the other one (English when Chinese is shown).
void Help();

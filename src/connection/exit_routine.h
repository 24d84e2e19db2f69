// Interface of the client screen and the program's last routine.
#pragma once

// The exit routine: stores changed settings, leaves graphics, prints the last 24 history
// lines and the message on standard output, and ends the program with status 0.
[[noreturn]] void OverPrint(const char *message);

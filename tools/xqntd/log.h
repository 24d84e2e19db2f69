// Interface of the server's log: one time-stamped line per event on standard error, with
// floods of lines of one kind cut down.
#pragma once

// Writes a line. Lines of one format are let through in a burst of 30 and then 5 a second;
// the others are counted and reported by LogLeftOut.
void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Reports the lines left out of each format whose flood has been quiet for a second (every
// one when all is true); called from the server loop. Milliseconds until the next report is
// due, -1 when none waits.
int LogLeftOut(bool all = false);

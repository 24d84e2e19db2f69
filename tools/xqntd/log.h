// Interface of the server's log: one time-stamped line per event on standard error.
#pragma once

void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));

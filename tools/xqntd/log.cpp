// The server's log on standard error.
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

// Writes each message to standard error behind a local time stamp, adding the newline itself and
// flushing at once, so callers pass no line end.
void Log(const char *format, ...) {
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s xqntd: ", stamp);
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

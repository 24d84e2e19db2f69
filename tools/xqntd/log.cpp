// The server's log on standard error, with a budget of lines for each format.
#include "log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Lines of one format written at once, and the steady rate after that (lines a second).
constexpr double kBurst = 30, kRate = 5;

// The budget of one format string (told apart by its address: every call site passes a
// literal).
struct Budget {
    const char *format;
    double tokens;
    Clock::time_point refilled; // when tokens were last brought up to date
    long left_out;              // lines not written since the last report
    Clock::time_point last_left_out;
};

std::mutex log_mutex;        // Log may be called from more than one thread
std::vector<Budget> budgets; // one for each format seen

void Stamp() {
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s xqntd: ", stamp);
}

void ReportLeftOut(Budget &b) {
    Stamp();
    std::fprintf(stderr, "%ld more lines like \"%s\" left out\n", b.left_out, b.format);
    std::fflush(stderr);
    b.left_out = 0;
}

Budget &BudgetOf(const char *format, Clock::time_point now) {
    for (Budget &b : budgets)
        if (b.format == format) return b;
    budgets.push_back({format, kBurst, now, 0, now});
    return budgets.back();
}

} // namespace

void Log(const char *format, ...) {
    std::lock_guard<std::mutex> lock(log_mutex);
    Clock::time_point now = Clock::now();
    Budget &b = BudgetOf(format, now);
    b.tokens += std::chrono::duration<double>(now - b.refilled).count() * kRate;
    if (b.tokens > kBurst) b.tokens = kBurst;
    b.refilled = now;
    if (b.tokens < 1) {
        b.left_out++;
        b.last_left_out = now;
        return;
    }
    b.tokens -= 1;
    if (b.left_out) ReportLeftOut(b);
    Stamp();
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

int LogLeftOut(bool all) {
    std::lock_guard<std::mutex> lock(log_mutex);
    Clock::time_point now = Clock::now();
    long long next = -1;
    for (Budget &b : budgets) {
        if (!b.left_out) continue;
        auto quiet = now - b.last_left_out;
        if (all || quiet >= std::chrono::seconds(1)) {
            ReportLeftOut(b);
            continue;
        }
        long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(1) - quiet)
                .count() +
            1;
        if (next < 0 || ms < next) next = ms;
    }
    return int(next);
}

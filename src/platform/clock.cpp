// The BIOS clock: ticks of 1/18.2065 s counted from program start, sleeping, the local time.
#include <ctime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point start_time = Clock::now(); // the program's start (tick 0)
} // namespace

long Ticks() {
    std::chrono::duration<double> elapsed = Clock::now() - start_time;
    return (long)(elapsed.count() * kTicksPerSecond);
}

int MsToNextTick() {
    double elapsed = std::chrono::duration<double>(Clock::now() - start_time).count();
    double next = (std::floor(elapsed * kTicksPerSecond) + 1) / kTicksPerSecond;
    return (int)std::ceil((next - elapsed) * 1000) + 1; // past the tick, whatever the rounding
}

void SleepTicks(unsigned long n) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(n / kTicksPerSecond));
    // The window stays drawn and its events are kept (keys go to the buffer) meanwhile.
    while (true) {
        auto now = Clock::now();
        if (now >= deadline) break;
        auto slice = std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10));
        std::this_thread::sleep_for(slice);
        if (!Headless() && VideoMode() == 0x12) {
            detail::SdlPump();
            detail::SdlPresent(false);
        }
    }
}

DateTime Now() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1,          tm.tm_mday, tm.tm_hour, tm.tm_min,
                    tm.tm_sec,         (int)(ms.count() / 10), tm.tm_wday};
}

} // namespace plat

// The BIOS clock: 18.2065 ticks a second from program start, sleeping without spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/platform.h"

namespace {

// The clock is read before the first tick count and after the second, so the measured time covers
// the whole tick span. At 18.2065 ticks a second, 600 ms is about 10.9 ticks; a difference of
// whole counts is then 10 or 11, which the tolerance of one tick allows.
TEST(Clock, TicksAtTheBiosRate) {
    auto t0 = std::chrono::steady_clock::now();
    long k0 = plat::Ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    long k1 = plat::Ticks();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    double want = took.count() * plat::kTicksPerSecond;
    EXPECT_NEAR((double)(k1 - k0), want, 1.0);
    EXPECT_GE(k0, 0);
}

TEST(Clock, NeverGoesBack) {
    long last = plat::Ticks();
    for (int i = 0; i < 100000; i++) {
        long now = plat::Ticks();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Clock, SleepSleeps) {
    std::clock_t cpu0 = std::clock();
    auto t0 = std::chrono::steady_clock::now();
    // Five ticks are about 0.275 s, the least time the sleep may take.
    plat::SleepTicks(5);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    double cpu = (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    EXPECT_GE(took.count(), 5 / plat::kTicksPerSecond);
    // std::clock counts processor time, so a loop polling the clock would use nearly as much of it
    // as took and fail.
    EXPECT_LT(cpu, took.count() / 4); // not a busy wait
}

// A tone plays by itself: the program (the network, the screen) goes on meanwhile.
TEST(Clock, BeepsAreCountedAndNeverHoldTheProgram) {
    int before = plat::beep_count;
    auto t0 = std::chrono::steady_clock::now();
    plat::Tone(200, 4);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(plat::beep_count, before + 1);
    // Four ticks last about 0.22 s, so a Tone that waited for its own end would fail here.
    EXPECT_LT(took.count(), 4 / plat::kTicksPerSecond);
}

TEST(Clock, LocalDateAndTime) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    plat::DateTime now = plat::Now();
    // std::tm counts years from 1900 and months from 0, while plat::DateTime holds the calendar
    // numbers.
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.month, tm.tm_mon + 1);
    EXPECT_EQ(now.day, tm.tm_mday);
    EXPECT_EQ(now.weekday, tm.tm_wday);
    EXPECT_GE(now.hundredth, 0);
    EXPECT_LT(now.hundredth, 100);
    // Now() is read a moment after std::time, so the seconds may have moved on; comparing seconds
    // of the day lets a minute or hour roll over in between.
    EXPECT_NEAR(now.hour * 3600 + now.minute * 60 + now.second,
                tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, 2);
}

} // namespace

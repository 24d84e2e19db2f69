// The SDL backend on a real X display (an Xvfb this program starts): the first window's size,
// the pointer as the desktop's cursor whose moves draw nothing, and the cursor held in the
// program's range.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "common/xvfb.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// The window on an Xvfb of this program's own, chosen before the first test.
class XvfbDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        name = TestDisplay(&why);
        if (name.empty()) return;
        setenv("DISPLAY", name.c_str(), 1);
        setenv("XQ_VIDEO", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::string name, why;
};
XvfbDisplay *display = static_cast<XvfbDisplay *>(
    ::testing::AddGlobalTestEnvironment(new XvfbDisplay)); // started before the first test

class X11 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(display->name.empty()) << display->why;
        ASSERT_FALSE(plat::Headless());
        plat::SetVideoMode(0x12);
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        for (Uint32 id = 1; !window && id < 64; id++) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        plat::MouseReset();
        plat::MouseShow();
        Settle();
    }
    void TearDown() override {
        if (!display->name.empty()) plat::SetVideoMode(3);
    }
    // Lets the window's events (mapping, first drawing) pass.
    void Settle() {
        for (int i = 0; i < 20; i++) plat::WaitIdle(10);
    }
    // The window's top-left corner on the desktop.
    void Origin(int &x, int &y) { SDL_GetWindowPosition(window, &x, &y); }
    SDL_Window *window = nullptr;
};

TEST_F(X11, TheFirstWindowFitsTheDesktopAtItsScale) {
    // Scale 3 (the default) needs 1920 x 1440 and does not fit 1600 x 1200: scale 2 does.
    int w, h, x, y;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    Origin(x, y);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 40);
    EXPECT_LE(x + w, 1600);
    EXPECT_LE(y + h, 1200);
}

TEST_F(X11, ThePointerIsTheDesktopsCursorAndMovingItDrawsNothing) {
    ASSERT_NE(SDL_GetCursor(), nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    int x, y;
    Origin(x, y);
    plat::detail::SdlPresent(true);
    const long before = plat::detail::presents;
    for (int i = 0; i < 20; i++) {
        SDL_WarpMouseGlobal(x + 200 + 10 * i, y + 300 + 5 * i);
        plat::WaitIdle(20);
    }
    int sx, sy;
    plat::MouseState(&sx, &sy);
    EXPECT_EQ(sx, (200 + 190) / 2); // the pointer followed, at scale 2
    EXPECT_EQ(sy, (300 + 95) / 2);
    EXPECT_EQ(plat::detail::presents, before); // and nothing was drawn for it
    plat::MouseHide();
    plat::WaitIdle(10);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    plat::MouseShow();
    plat::WaitIdle(10);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    plat::frame[0][0] ^= 1; // a change of the screen is drawn
    plat::frame_dirty = true;
    plat::WaitIdle(50);
    EXPECT_GT(plat::detail::presents, before);
}

TEST_F(X11, APointerHeldInARangeHoldsTheCursor) {
    int x, y;
    Origin(x, y);
    plat::MouseXRange(100, 150);
    plat::MouseYRange(100, 150);
    SDL_WarpMouseGlobal(x + 2 * 300, y + 2 * 300); // far outside the range
    Settle();
    int sx, sy;
    plat::MouseState(&sx, &sy);
    EXPECT_EQ(sx, 150);
    EXPECT_EQ(sy, 150);
    int gx, gy;
    SDL_GetGlobalMouseState(&gx, &gy);
    EXPECT_NEAR(gx, x + 2 * 150, 2); // the cursor was put back at the range's edge
    EXPECT_NEAR(gy, y + 2 * 150, 2);
    plat::MouseXRange(0, 639);
    plat::MouseYRange(0, 479);
}

// Threads of this process.
int Threads() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

// The window is drawn by SDL's software renderer: no GL, whose drivers bring threads of their own.
TEST_F(X11, TheWindowIsDrawnWithoutGlOrThreads) {
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window), &info), 0);
    EXPECT_STREQ(info.name, "software");
    plat::frame_dirty = true;
    plat::detail::SdlPresent(true);
    EXPECT_EQ(Threads(), 1);
}

// An idle window reads the display only when it has something: a second of waiting ticks
// reads it about once, and a pointer moved on the desktop is still seen at once.
TEST_F(X11, AnIdleWindowReadsTheDisplayOnlyWhenItHasEvents) {
    for (int i = 0; i < 25; i++) plat::WaitIdle(plat::MsToNextTick()); // settled
    const long before = plat::detail::pumps;
    for (int i = 0; i < 18; i++) plat::WaitIdle(plat::MsToNextTick());
    EXPECT_LE(plat::detail::pumps - before, 2);
    int x, y;
    Origin(x, y);
    SDL_WarpMouseGlobal(x + 2 * 123, y + 2 * 77);
    const long t0 = plat::Ticks();
    int sx = -1, sy = -1;
    while ((sx != 123 || sy != 77) && plat::Ticks() - t0 < 18) {
        plat::WaitIdle(plat::MsToNextTick());
        plat::MouseState(&sx, &sy);
    }
    EXPECT_EQ(sx, 123);
    EXPECT_EQ(sy, 77);
    EXPECT_LE(plat::Ticks() - t0, 2); // within a tick or two, not at the once-a-second look
}

} // namespace

// The system's SDL video driver keeps allocations until exit: no leak report here.
extern "C" const char *__asan_default_options() {
    return "detect_leaks=0";
}

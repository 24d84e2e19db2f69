// The SDL backend on a real X display (an Xvfb this program starts; skipped where Xvfb is not
// installed): the first window's size, the pointer as the desktop's cursor whose moves draw
// nothing, and the cursor held in the program's range.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr const char *kXvfb = "/usr/bin/Xvfb";

// An Xvfb of 1600 x 1200 on a free display, for the whole program.
class XvfbDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        if (access(kXvfb, X_OK) != 0) return;
        // Xvfb picks a free display itself and writes its number on the pipe, so test
        // programs starting at the same moment never share one.
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(fds[1]);
            execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
                  "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid < 0 || number.empty()) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            pid = -1;
            return;
        }
        setenv("DISPLAY", std::string(":").append(number).c_str(), 1);
        setenv("XQ_VIDEO", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
};
XvfbDisplay *display = static_cast<XvfbDisplay *>(
    ::testing::AddGlobalTestEnvironment(new XvfbDisplay)); // started before the first test

class X11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (display->pid < 0) GTEST_SKIP() << "Xvfb is not installed";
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
        if (display->pid > 0) plat::SetVideoMode(3);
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

} // namespace

// The system's SDL video driver keeps allocations until exit: no leak report here.
extern "C" const char *__asan_default_options() {
    return "detect_leaks=0";
}

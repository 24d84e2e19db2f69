// The SDL backend, run on SDL's offscreen video driver: the window, its events, the pointer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <glob.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// The window backend, without a display: chosen before the layer first looks.
const bool sdl_chosen = [] {
    setenv("XQ_VIDEO", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The offscreen driver's GL surface keeps its first size: the software renderer follows
    // a resized window.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("XQ_SCALE", "2", 1);
    return true;
}();

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void KeyDown(SDL_Scancode sc, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    Push(e);
}

void Text(const char *utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
}

std::vector<unsigned> ReadKeys() {
    std::vector<unsigned> codes;
    while (plat::KeyReady()) codes.push_back(plat::KeyRead());
    return codes;
}

class Sdl : public ::testing::Test {
  protected:
    SDL_Window *window = nullptr;
    void SetUp() override {
        ASSERT_TRUE(sdl_chosen);
        ASSERT_FALSE(plat::Headless());
        plat::SetVideoMode(0x12);
        window = SDL_GetWindowFromID(1);
        for (Uint32 id = 2; !window && id < 64; id++) window = SDL_GetWindowFromID(id);
        // A window of twice the screen's size: scale 2, no border around the picture.
        Resize(1280, 960);
        plat::MouseReset();
        ReadKeys();
    }
    void Resize(int w, int h) {
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, w, h);
        plat::KeyReady(); // the window's events are handled
    }
    // The colour shown at window pixel (x, y) after a drawing.
    Uint32 Shown(int x, int y) {
        SDL_Rect rect{x, y, 1, 1};
        Uint32 p = 0;
        SDL_RenderReadPixels(SDL_GetRenderer(window), &rect, SDL_PIXELFORMAT_RGB888, &p, 4);
        return p & 0xFFFFFF;
    }
    void TearDown() override { plat::SetVideoMode(3); }
};

TEST_F(Sdl, TheFirstWindowFitsTheDesktop) {
    // XQ_SCALE 2 asks for 1280 x 960; the offscreen desktop has 1024 x 768: scale 1 fits.
    plat::SetVideoMode(3); // leaving graphics closes the window
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    plat::SetVideoMode(0x12);
    window = SDL_GetWindowFromID(1);
    for (Uint32 id = 2; !window && id < 64; id++) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "XQCLIENT");
    int w, h, x, y;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, (1024 - 640) / 2);
    EXPECT_GE(y, 40); // room for the title bar
    EXPECT_LE(y + h, 768);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
}

TEST_F(Sdl, AResizedWindowShowsTheLargestWholeScaleCentred) {
    const struct {
        int w, h;
        int scale, left, top; // the picture in the window
    } cases[] = {
        {1280, 960, 2, 0, 0},  {1400, 1000, 2, 60, 20}, {1919, 1439, 2, 319, 239},
        {1920, 1440, 3, 0, 0}, {700, 960, 1, 30, 240},  {2000, 1500, 3, 40, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Resize(c.w, c.h);
        std::memset(plat::frame, 4, sizeof plat::frame); // red everywhere
        plat::frame[479][639] = 1;                       // blue in the last corner
        plat::frame_dirty = true;
        plat::detail::SdlPresent(true);
        EXPECT_EQ(Shown(c.left, c.top), 0xAA0000u);
        EXPECT_EQ(Shown(c.left + 640 * c.scale - 1, c.top + 480 * c.scale - 1), 0x0000AAu);
        EXPECT_EQ(Shown(c.left + 640 * c.scale - c.scale - 1, c.top + 480 * c.scale - 1),
                  0xAA0000u); // the corner pixel is scale pixels wide
        if (c.left > 0) {
            EXPECT_EQ(Shown(c.left - 1, c.top), 0u); // black beside
        }
        if (c.top > 0) {
            EXPECT_EQ(Shown(c.left, c.top - 1), 0u); // and above
        }
        // The pointer goes through the same scale and offset.
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.x = c.left + 100 * c.scale + c.scale - 1;
        m.motion.y = c.top + 50 * c.scale;
        Push(m);
        int x, y;
        plat::MouseState(&x, &y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
    }
}

TEST_F(Sdl, AltEnterTogglesFullScreenAndIsNoKey) {
    ASSERT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_EQ(ReadKeys(), std::vector<unsigned>{});
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_EQ(ReadKeys(), std::vector<unsigned>{});
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    KeyDown(SDL_SCANCODE_RETURN, KMOD_NONE); // Enter alone is the program's
    EXPECT_EQ(ReadKeys(), std::vector<unsigned>{0x1C0D});
}

TEST_F(Sdl, KeysAndTextBecomeBiosCodes) {
    KeyDown(SDL_SCANCODE_A, KMOD_NONE);
    Text("a");
    KeyDown(SDL_SCANCODE_F8, KMOD_NONE);
    KeyDown(SDL_SCANCODE_G, KMOD_LCTRL);
    Text("\xE8\xB1\xA1"); // 象 from an input method
    EXPECT_EQ(ReadKeys(), (std::vector<unsigned>{0x1E61, 0x4200, 0x2207, 0xB6, 0x2348}));
}

TEST_F(Sdl, TextWithoutBig5IsDroppedWithABeep) {
    int before = plat::beep_count;
    Text("\xF0\x9F\x98\x80x");
    EXPECT_EQ(ReadKeys(), (std::vector<unsigned>{0x2D78}));
    EXPECT_EQ(plat::beep_count, before + 1);
}

TEST_F(Sdl, TheWheelPagesAsPgUpAndPgDn) {
    const struct {
        int y;
        Uint32 direction;
        std::vector<unsigned> keys;
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, {0x4900}},
        {-2, SDL_MOUSEWHEEL_NORMAL, {0x5100, 0x5100}},
        {1, SDL_MOUSEWHEEL_FLIPPED, {0x5100}},
        {0, SDL_MOUSEWHEEL_NORMAL, {}}, // sideways only
    };
    for (const auto &c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.y;
        e.wheel.x = c.y == 0 ? 1 : 0;
        e.wheel.direction = c.direction;
        Push(e);
        EXPECT_EQ(ReadKeys(), c.keys) << c.y << " " << c.direction;
    }
}

TEST_F(Sdl, ClosingTheWindowIsCtrlC) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    ASSERT_TRUE(plat::KeyReady());
    EXPECT_EQ(plat::KeyRead(), 0x2E03u);
    EXPECT_EQ(plat::ShiftState() & 4, 4u); // handled as typed with Ctrl
    plat::KeyReady();
    EXPECT_EQ(plat::ShiftState() & 4, 0u);
}

TEST_F(Sdl, MouseInScreenPixels) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 201;
    m.motion.y = 101;
    Push(m);
    int x, y;
    EXPECT_EQ(plat::MouseState(&x, &y), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    const struct {
        Uint8 button;
        Uint32 type;
        int state;
    } steps[] = {
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN, 1},   {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONDOWN, 3},
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP, 2},     {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONUP, 0},
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONDOWN, 3}, {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONUP, 0},
    };
    for (const auto &s : steps) {
        SDL_Event b{};
        b.type = s.type;
        b.button.button = s.button;
        b.button.x = 201;
        b.button.y = 101;
        Push(b);
        EXPECT_EQ(plat::MouseState(&x, &y), s.state);
    }
    plat::MouseXRange(0, 50); // the range holds the pointer in
    EXPECT_EQ(plat::MouseState(&x, &y), 0);
    EXPECT_EQ(x, 50);
}

TEST_F(Sdl, TheMiddleButtonIsBothButtonsWithItsPressCounted) {
    int x, y;
    plat::MouseState(&x, &y);
    const long first = plat::MouseMiddlePress();
    EXPECT_EQ(first, 0);
    const struct {
        Uint8 button;
        Uint32 type;
        int state;
        long press; // MouseMiddlePress after the reading, counted from before
    } steps[] = {
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONDOWN, 3, 1},
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONUP, 0, 0},
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN, 1, 0},
        {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONDOWN, 3, 0},
        {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONUP, 1, 0},
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP, 0, 0},
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONDOWN, 3, 2},
    };
    long base = -1;
    for (const auto &s : steps) {
        SDL_Event b{};
        b.type = s.type;
        b.button.button = s.button;
        Push(b);
        EXPECT_EQ(plat::MouseState(&x, &y), s.state);
        long press = plat::MouseMiddlePress();
        if (s.press == 1) base = press - 1;
        EXPECT_EQ(press ? press - base : 0, s.press);
    }
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONUP;
    b.button.button = SDL_BUTTON_MIDDLE;
    Push(b);
    plat::MouseState(&x, &y);
}

TEST_F(Sdl, AClickShorterThanAPollIsSeen) {
    int x, y;
    EXPECT_EQ(plat::MouseState(&x, &y), 0);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.x = 201;
        b.button.y = 101;
        SDL_PushEvent(&b); // both arrive before the program looks
    }
    EXPECT_EQ(plat::MouseState(&x, &y), 1); // the press, for one reading
    EXPECT_EQ(plat::MouseState(&x, &y), 0); // then the release
    EXPECT_EQ(plat::MouseState(&x, &y), 0);
}

TEST_F(Sdl, PointerIsDrawnOnTheWindowNotInTheFrame) {
    ASSERT_NE(window, nullptr);
    SDL_Renderer *r = SDL_GetRenderer(window);
    ASSERT_NE(r, nullptr);
    std::memset(plat::frame, 4, sizeof plat::frame); // red everywhere
    plat::MouseSetPos(10, 20);
    plat::MouseShow();
    plat::detail::SdlPresent(true);
    auto pixel = [&](int x, int y) {
        SDL_Rect rect{x * 2, y * 2, 1, 1};
        Uint32 p = 0;
        SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGB888, &p, 4);
        return p & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(10, 20), 0x000000u); // the outline at the hot spot
    EXPECT_EQ(pixel(11, 22), 0xFFFFFFu); // inside the arrow
    EXPECT_EQ(pixel(30, 20), 0xAA0000u); // the frame beside it
    EXPECT_EQ(plat::frame[20][10], 4);   // the frame itself is untouched
    EXPECT_EQ(plat::frame[22][11], 4);
    plat::MouseHide();
    plat::detail::SdlPresent(true);
    EXPECT_EQ(pixel(11, 22), 0xAA0000u);
}

TEST_F(Sdl, PresentsOnlyChangesAtMostOncePerRefresh) {
    plat::WaitIdle(50);
    long before = plat::detail::presents;
    for (int i = 0; i < 10; i++) plat::WaitIdle(5); // nothing changed
    EXPECT_EQ(plat::detail::presents, before);
    auto start = std::chrono::steady_clock::now();
    int changes = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
        plat::frame[0][0] ^= 1; // a change at every poll
        plat::frame_dirty = true;
        changes++;
        plat::WaitIdle(1);
    }
    long drawn = plat::detail::presents - before;
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, 200 * 240 / 1000 + 1); // never above the fastest refresh
    EXPECT_LT(drawn, changes);
}

TEST_F(Sdl, DrawnWhilePollingWithoutTheIdleWait) {
    long before = plat::detail::presents;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100)) {
        plat::frame[1][1] ^= 2; // a drag: the screen changes, the program only polls
        plat::frame_dirty = true;
        plat::KeyReady();
    }
    EXPECT_GT(plat::detail::presents, before);
}

TEST_F(Sdl, AnIdleWaitLastsUntilTheNextTick) {
    plat::WaitIdle(50);
    for (int i = 0; i < 5; i++) {
        long t0 = plat::Ticks();
        plat::WaitIdle(plat::MsToNextTick());
        EXPECT_GT(plat::Ticks(), t0);
        EXPECT_EQ(ReadKeys(), std::vector<unsigned>{});
    }
}

TEST_F(Sdl, IdleWaitEndsOnInput) {
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        KeyDown(SDL_SCANCODE_RETURN, KMOD_NONE);
    });
    auto start = std::chrono::steady_clock::now();
    plat::WaitIdle(3000);
    auto took = std::chrono::steady_clock::now() - start;
    t.join();
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(ReadKeys(), (std::vector<unsigned>{0x1C0D}));
}

TEST_F(Sdl, BeepWithoutASoundCard) {
    int before = plat::beep_count;
    plat::Tone(200, 4);
    EXPECT_EQ(plat::beep_count, before + 1);
}

// SDL events of each kind seen on their way into the queue.
int SeenEvents(void *seen, SDL_Event *e) {
    (*static_cast<std::map<Uint32, int> *>(seen))[e->type]++;
    return 0;
}

TEST_F(Sdl, AnEventScriptDrivesTheWindowThroughItsEvents) {
    char path[] = "/tmp/xqtest-sdl-script-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string script = "move 100 60\nclick 200 150 2\ntype aB\nkey 0x2E03\nwheel 1\n"
                               "down 4\nup\nwait 1000\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
    close(fd);
    plat::script_end = [] {}; // the script's end ends nothing here
    ASSERT_EQ(plat::ScriptLoad(path), "");
    std::map<Uint32, int> seen;
    SDL_AddEventWatch(SeenEvents, &seen);
    // Each poll as the program makes it: the keyboard, then the mouse.
    const struct {
        int x, y, buttons;
        unsigned key, ctrl;
    } polls[] = {
        {-1, -1, 0, 0, 0},        // the empty type-ahead
        {100, 60, 0, 0, 0},       // move
        {200, 150, 2, 0, 0},      // click, pressed
        {200, 150, 0, 0, 0},      // and released
        {200, 150, 0, 0x1E61, 0}, // a
        {200, 150, 0, 0x3042, 0}, // B
        {200, 150, 0, 0x2E03, 4}, // Ctrl-C, read with Ctrl held
        {200, 150, 0, 0x4900, 0}, // a notch of the wheel
        {200, 150, 3, 0, 0},      // the middle button
        {200, 150, 0, 0, 0},      // up
    };
    for (size_t i = 0; i < std::size(polls); i++) {
        SCOPED_TRACE("poll " + std::to_string(i));
        const bool ready = plat::KeyReady();
        const unsigned key = ready ? plat::KeyRead() : 0;
        EXPECT_EQ(key, polls[i].key);
        EXPECT_EQ(plat::ShiftState() & 4, polls[i].ctrl);
        int x, y;
        EXPECT_EQ(plat::MouseState(&x, &y), polls[i].buttons);
        if (polls[i].x >= 0) {
            EXPECT_EQ(x, polls[i].x);
            EXPECT_EQ(y, polls[i].y);
        }
    }
    SDL_DelEventWatch(SeenEvents, &seen);
    std::remove(path);
    // Real pairs of presses and releases, motion, keys and their text.
    EXPECT_EQ(seen[SDL_MOUSEBUTTONDOWN], 2);
    EXPECT_EQ(seen[SDL_MOUSEBUTTONUP], 2);
    EXPECT_EQ(seen[SDL_MOUSEMOTION], 2);
    EXPECT_EQ(seen[SDL_KEYDOWN], 3);
    EXPECT_EQ(seen[SDL_KEYUP], 3);
    EXPECT_EQ(seen[SDL_TEXTINPUT], 2);
    EXPECT_EQ(seen[SDL_MOUSEWHEEL], 1);
    plat::ScriptLoad("/dev/null"); // an empty script, which ends at once
}

// A sound opens the audio device (SDL's dummy driver here), which is closed again once the
// sound has played and a quiet while has passed.
TEST_F(Sdl, ASoundOpensTheDeviceWhichClosesWhenQuiet) {
    plat::detail::sound_close_after = std::chrono::milliseconds(100);
    for (int i = 0; i < 200 && plat::SoundDeviceOpen(); i++) plat::WaitIdle(10);
    ASSERT_FALSE(plat::SoundDeviceOpen());
    const std::vector<int16_t> click(2000, 1000); // a quarter of a second at 8000 a second
    const int before = plat::sound_count;
    const auto t0 = std::chrono::steady_clock::now();
    plat::PlaySound(click.data(), click.size(), 8000);
    EXPECT_EQ(plat::sound_count, before + 1);
    EXPECT_TRUE(plat::SoundDeviceOpen());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    while (plat::SoundDeviceOpen() &&
           std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3))
        plat::WaitIdle(10);
    EXPECT_FALSE(plat::SoundDeviceOpen());
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(350));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    plat::detail::sound_close_after = std::chrono::milliseconds(3000);
}

// Threads of this process.
int Threads() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

// Without a sound device (no driver chosen, no sound server, no playback device) sounds and
// tones play nothing: SDL's audio is never started, no thread is made, nothing is printed.
TEST(SoundWithoutADevice, NothingIsTriedNorSaid) {
    glob_t g{};
    const bool device = glob("/dev/snd/pcmC*D*p", 0, nullptr, &g) == 0;
    globfree(&g);
    if (device) GTEST_SKIP() << "this machine has a sound device";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char *v : {"SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE"})
                unsetenv(v);
            setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
            const int threads = Threads();
            const int16_t click[100] = {};
            plat::PlaySound(click, 100, 8000);
            plat::Tone(200, 4);
            plat::WaitIdle(20);
            const bool quiet = !plat::SoundDeviceOpen() && SDL_WasInit(SDL_INIT_AUDIO) == 0 &&
                               Threads() == threads;
            std::exit(quiet ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

} // namespace

// The system's SDL video and audio drivers keep allocations until exit: no leak report here.
extern "C" const char *__asan_default_options() {
    return "detect_leaks=0";
}

// The platform services both backends share: the keyboard buffer and shift state, the mouse
// driver, the video mode, the input wait, the speaker, the text cursor and the clipboard.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace plat {

int beep_count = 0;

namespace detail {
std::deque<unsigned> keys;
unsigned implied_shift = 0;
unsigned script_shift = 0;
MouseDriver mouse_drv;
bool pointer_changed = true;
bool input_arrived = false;

void PushKey(unsigned code) {
    keys.push_back(code);
}

void PushWheel(int steps) {
    constexpr unsigned kPgUp = 0x4900, kPgDn = 0x5100;
    for (int i = 0; i < steps; i++) PushKey(kPgUp);
    for (int i = 0; i > steps; i--) PushKey(kPgDn);
}

void MouseMoveTo(int x, int y) {
    MouseDriver &m = mouse_drv;
    x = x < m.xlo ? m.xlo : x > m.xhi ? m.xhi : x;
    y = y < m.ylo ? m.ylo : y > m.yhi ? m.yhi : y;
    if (x != m.x || y != m.y) pointer_changed = true;
    m.x = x;
    m.y = y;
}
void MouseButtons(int b, bool middle) {
    MouseDriver &m = mouse_drv;
    if (middle && !m.middle) m.middle_presses++;
    m.middle = middle;
    m.buttons = b;
}
} // namespace detail

namespace {
int video_mode = 3;                  // 0x12 graphics, 3 text
int watched_fd = -1;                 // the socket the input wait watches
constexpr int kMaxWatchedPipes = 16; // child pipes the input wait watches at most
int watched_pipes[kMaxWatchedPipes]; // those pipes
int watched_pipe_count = 0;          // how many there are
std::string clipboard;               // the clipboard without a window
} // namespace

bool Headless() {
    static const bool headless = [] {
        const char *v = std::getenv("XQ_VIDEO");
        return v && std::strcmp(v, "headless") == 0;
    }();
    return headless;
}

// ---- Display mode ----

void SetVideoMode(int mode) {
    // A mode set clears the screen and loads the default registers, as the BIOS does.
    std::memset(frame, 0, sizeof frame);
    ResetPalette();
    frame_dirty = true;
    if (mode == 0x12) {
        if (!Headless() && video_mode != 0x12) {
            std::string error;
            if (!detail::SdlOpen(error)) {
                std::fprintf(stderr,
                             "XQCLIENT: cannot open the window: %s\n"
                             "(XQ_VIDEO=headless runs without one)\n",
                             error.c_str());
                std::exit(1);
            }
        }
    } else if (video_mode == 0x12 && !Headless()) {
        detail::SdlClose();
    }
    video_mode = mode;
}

int VideoMode() {
    return video_mode;
}

void Present() {
    if (!Headless() && video_mode == 0x12) detail::SdlPresent(false);
}

// ---- Keyboard ----

namespace {
// What the previous poll saw, to tell a held button from a change.
struct PollState {
    int x = -1, y = -1, buttons = 0;
    bool key = false; // a key was read since
} last_poll;
} // namespace

bool KeyReady() {
    detail::implied_shift = 0; // the key of the previous poll has been handled
    // A button held with nothing else going on makes the program poll without the idle wait:
    // wait here for a change or the next tick instead of running hot.
    const detail::MouseDriver &m = detail::mouse_drv;
    if (m.buttons != 0 && m.buttons == last_poll.buttons && m.x == last_poll.x &&
        m.y == last_poll.y && !last_poll.key && detail::keys.empty())
        WaitIdle(MsToNextTick());
    last_poll = {m.x, m.y, m.buttons, false};
    if (Headless()) {
        detail::ScriptPoll();
    } else if (video_mode == 0x12) {
        if (detail::ScriptActive()) detail::ScriptPoll(); // its input, as the window's events
        detail::SdlPump();
        detail::SdlPresent(false); // drawn while a button is held too (dragging)
    }
    return !detail::keys.empty();
}

unsigned KeyRead() {
    if (detail::keys.empty()) return 0;
    last_poll.key = true;
    unsigned code = detail::keys.front();
    detail::keys.pop_front();
    detail::implied_shift = ImpliedShift(code);
    return code;
}

unsigned ShiftState() {
    unsigned base = 0;
    if (Headless())
        base = detail::script_shift;
    else if (video_mode == 0x12)
        base = detail::SdlShiftState();
    return (base | detail::implied_shift) & 0xFF;
}

// ---- Mouse driver ----

int MouseReset() {
    detail::MouseDriver &m = detail::mouse_drv;
    const detail::MouseDriver held = m; // the buttons stay as they are
    m = detail::MouseDriver{};
    m.buttons = held.buttons;
    m.middle = held.middle;
    m.middle_presses = held.middle_presses;
    detail::pointer_changed = true;
    if (!Headless() && video_mode == 0x12) detail::SdlMouseReset();
    return 0xFFFF; // a driver is present
}

void MouseShow() {
    detail::MouseDriver &m = detail::mouse_drv;
    if (m.show < 0 && ++m.show == 0) detail::pointer_changed = true;
}

void MouseHide() {
    detail::MouseDriver &m = detail::mouse_drv;
    if (m.show-- == 0) detail::pointer_changed = true;
}

int MouseState(int *x, int *y) {
    if (!Headless() && video_mode == 0x12) detail::SdlPump();
    const detail::MouseDriver &m = detail::mouse_drv;
    if (x) *x = m.x;
    if (y) *y = m.y;
    if (!Headless() && video_mode == 0x12) detail::SdlButtonsRead();
    return m.buttons;
}

long MouseMiddlePress() {
    const detail::MouseDriver &m = detail::mouse_drv;
    return m.middle ? m.middle_presses : 0;
}

void MouseSetPos(int x, int y) {
    detail::MouseMoveTo(x, y);
    if (!Headless() && video_mode == 0x12)
        detail::SdlWarp(detail::mouse_drv.x, detail::mouse_drv.y);
}

void MouseXRange(int lo, int hi) {
    detail::MouseDriver &m = detail::mouse_drv;
    if (lo > hi) std::swap(lo, hi);
    m.xlo = lo;
    m.xhi = hi;
    detail::MouseMoveTo(m.x, m.y);
}

void MouseYRange(int lo, int hi) {
    detail::MouseDriver &m = detail::mouse_drv;
    if (lo > hi) std::swap(lo, hi);
    m.ylo = lo;
    m.yhi = hi;
    detail::MouseMoveTo(m.x, m.y);
}

// ---- The input wait ----

void WatchSocket(int fd) {
    watched_fd = fd;
}

void WatchPipe(int fd, bool watch) {
    int n = 0;
    for (int i = 0; i < watched_pipe_count; i++)
        if (watched_pipes[i] != fd) watched_pipes[n++] = watched_pipes[i];
    watched_pipe_count = n;
    if (watch && fd >= 0 && n < kMaxWatchedPipes) watched_pipes[watched_pipe_count++] = fd;
}

bool detail::WaitSocket(int ms) {
    return WaitReadable(-1, ms) == 1;
}

int detail::WaitReadable(int display_fd, int ms) {
    if (ms <= 0) return 0;
    pollfd p[2 + kMaxWatchedPipes];
    nfds_t n = 0;
    if (watched_fd >= 0) p[n++] = {watched_fd, POLLIN, 0};
    for (int i = 0; i < watched_pipe_count; i++) p[n++] = {watched_pipes[i], POLLIN, 0};
    const nfds_t display = n;
    if (display_fd >= 0) p[n++] = {display_fd, POLLIN, 0};
    if (n == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    const int r = poll(p, n, ms);
    if (r < 0 && errno == EINTR && display_fd >= 0) return 2; // a signal: the window looks
    if (r <= 0) return 0;
    // Server data or a child's output (read as server data is) before the display.
    for (nfds_t i = 0; i < display; i++)
        if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) return 1;
    return 2;
}

void WaitIdle(int ms) {
    detail::PrinterIdle();
    detail::SoundIdle();
    if (Headless()) {
        detail::WaitSocket(detail::ScriptIdleBudget(ms));
    } else if (video_mode == 0x12) {
        detail::SdlIdle(detail::ScriptActive() ? detail::ScriptIdleBudget(ms) : ms);
    } else {
        detail::WaitSocket(ms);
    }
}

// ---- Speaker ----

void Tone(int hz, int ticks) {
    beep_count++;
    // The tone plays by itself while the program goes on (the network, the screen, the keys).
    if (!Headless()) detail::AudioTone(hz, ticks / kTicksPerSecond);
}

// ---- Text cursor and clipboard ----

void Caret(int on) {
    if (!isatty(STDOUT_FILENO)) return;
    std::fputs(on ? "\033[?25h" : "\033[?25l", stdout);
    std::fflush(stdout);
}

void PrintTextScreen(const char *text) {
    static const bool terminal = isatty(STDOUT_FILENO);
    std::fputs(TextScreenBytes(text, terminal).c_str(), stdout);
}

bool IsTerminal(FILE *fp) {
    return fp && isatty(fileno(fp));
}

void SetClipboard(const std::string &utf8) {
    clipboard = utf8;
    if (!Headless() && video_mode == 0x12) detail::SdlSetClipboard(utf8);
}

int WindowScale() {
    if (int s = detail::SdlScale(); !Headless() && s > 0) return s;
    if (const char *v = std::getenv("XQ_SCALE")) {
        const int s = std::atoi(v);
        if (s >= 1) return s < 16 ? s : 16;
    }
    return 1;
}

std::string GetClipboard() {
    std::string text;
    if (!Headless() && video_mode == 0x12 && detail::SdlGetClipboard(text)) return text;
    return clipboard;
}

} // namespace plat

// The SDL2 backend: the window that shows the frame, its keyboard and mouse.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace plat::detail {

long presents = 0;
long pumps = 0;

namespace {

using Clock = std::chrono::steady_clock;

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
int scale = 1;                    // output pixels per screen pixel: the largest whole that fits
SDL_Rect picture{};               // where the scaled screen lies in the output, centred
double to_output = 1;             // output pixels per window coordinate (more on high DPI)
Clock::duration refresh{};        // one display refresh
Clock::time_point last_present{}; // when the window was last drawn
bool exposed = true;              // the window must be drawn again whatever changed
int display_fd = -1;              // the display connection's socket (X11), -1 when SDL gives none
uint32_t button_mask = 0;         // SDL buttons held
uint32_t unread_press = 0;        // buttons pressed since the program last read the button state
uint32_t deferred_release = 0;    // released before their press was read: released at the next read
KeyTranslator translator;         // key events to BIOS codes
bool pump_due = true;             // the display may hold events SDL has not read yet
// Xlib's count of the events it has read already (XEventsQueued, from the library SDL loaded)
// and its display, null when not on X11.
int (*x_events_queued)(Display *, int) = nullptr;
Display *x_display = nullptr;
Clock::time_point last_pump{};                 // when SDL last read the display
Clock::time_point last_input{};                // when the last input event came
std::vector<uint32_t> pixels(kWidth *kHeight); // the frame as shown

// The driver's default graphics pointer, hot spot at the top left: B outline (colour 0),
// W inside (colour 15), blank transparent.
constexpr const char *kPointer[] = {
    "B",         "BB",        "BWB",        "BWWB",        "BWWWB",     "BWWWWB",   "BWWWWWB",
    "BWWWWWWB",  "BWWWWWWWB", "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB",   "BWB BWWB", "BB  BWWB",
    "B    BWWB", "     BWWB", "      BWWB", "      BWWB",  "       BB",
};

// The pointer's two colours, 0x00RRGGBB: colour 0 (outline) and colour 15 (inside).
void PointerColours(uint32_t &b, uint32_t &w) {
    uint8_t black[3], white[3];
    ShownRGB(0, black);
    ShownRGB(15, white);
    b = (uint32_t)black[0] << 16 | (uint32_t)black[1] << 8 | black[2];
    w = (uint32_t)white[0] << 16 | (uint32_t)white[1] << 8 | white[2];
}

// ---- The pointer as the desktop's cursor ----
// The desktop draws it: moving it costs no drawing of the window. Made in the driver's shape
// and colours at the picture's scale; where the desktop has no cursors (SDL's offscreen
// driver) the pointer is drawn into the window instead (DrawPointer).
SDL_Cursor *cursor = nullptr; // the pointer made for the desktop, null when none
bool cursor_failed = false;   // the desktop cannot show one: draw the pointer
int cursor_scale = 0;         // the scale and colours the cursor was made for
uint32_t cursor_colours[2] = {};
int cursor_shown = -1; // what SDL_ShowCursor was last told (-1 nothing yet)

bool HardwarePointer() {
    return cursor != nullptr && !cursor_failed;
}

void FreeCursor() {
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
    cursor_scale = 0;
    cursor_shown = -1;
}

// Makes the cursor again when the scale or the colours changed, and shows it while the
// driver's pointer is shown.
void UpdateCursor() {
    if (cursor_failed) return;
    uint32_t b, w;
    PointerColours(b, w);
    if (!cursor || cursor_scale != scale || cursor_colours[0] != b || cursor_colours[1] != w) {
        constexpr int kPointerWidth = 11, kPointerHeight = 19;
        SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(
            0, kPointerWidth * scale, kPointerHeight * scale, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) {
            cursor_failed = true;
            return;
        }
        SDL_FillRect(s, nullptr, 0); // transparent
        int row = 0;
        for (const char *line : kPointer) {
            for (int i = 0; line[i]; i++) {
                if (line[i] == ' ') continue;
                SDL_Rect r{i * scale, row * scale, scale, scale};
                SDL_FillRect(s, &r, 0xFF000000u | (line[i] == 'B' ? b : w));
            }
            row++;
        }
        SDL_Cursor *made = SDL_CreateColorCursor(s, 0, 0);
        SDL_FreeSurface(s);
        if (!made) {
            cursor_failed = true;
            FreeCursor();
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SetCursor(made);
        if (cursor) SDL_FreeCursor(cursor);
        cursor = made;
        cursor_scale = scale;
        cursor_colours[0] = b;
        cursor_colours[1] = w;
    }
    int show = mouse_drv.show == 0 ? SDL_ENABLE : SDL_DISABLE;
    if (show != cursor_shown) SDL_ShowCursor(show);
    cursor_shown = show;
}

// Something to draw: the frame changed, the window needs it, or the drawn pointer moved.
bool NeedsDrawing() {
    return frame_dirty || exposed || (pointer_changed && !HardwarePointer());
}

void DrawPointer() {
    uint32_t b, w;
    PointerColours(b, w);
    int row = 0;
    for (const char *line : kPointer) {
        int y = mouse_drv.y + row++;
        if (y < 0 || y >= kHeight) continue;
        for (int i = 0; line[i]; i++) {
            int x = mouse_drv.x + i;
            if (x < 0 || x >= kWidth || line[i] == ' ') continue;
            pixels[(size_t)y * kWidth + x] = line[i] == 'B' ? b : w;
        }
    }
}

constexpr int kTitleRoom = 40; // rows of the desktop kept for the window's title bar

// The desktop's usable area (without panels), or a VGA-sized one when it cannot be had.
SDL_Rect UsableArea() {
    SDL_Rect r{0, 0, kWidth, kHeight + kTitleRoom};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) r = {0, 0, kWidth, kHeight + kTitleRoom};
    return r;
}

// The first window's scale: XQ_SCALE, or else 3, but never more than fits the usable area
// with its title bar.
int ChooseScale(const SDL_Rect &usable) {
    int want = 3;
    if (const char *v = std::getenv("XQ_SCALE")) {
        int s = std::atoi(v);
        if (s >= 1) want = std::min(s, 16);
    }
    int fit = std::min(usable.w / kWidth, (usable.h - kTitleRoom) / kHeight);
    return std::clamp(fit, 1, want);
}

// Places the picture in the window as it is now: the largest whole scale that fits, centred,
// black around it.
void Layout() {
    int ow = kWidth, oh = kHeight, ww = kWidth, wh = kHeight;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) SDL_GetWindowSize(window, &ow, &oh);
    SDL_GetWindowSize(window, &ww, &wh);
    to_output = ww > 0 && ow > 0 ? (double)ow / ww : 1.0;
    scale = std::max(1, std::min(ow / kWidth, oh / kHeight));
    picture = {(ow - kWidth * scale) / 2, (oh - kHeight * scale) / 2, kWidth * scale,
               kHeight * scale};
}

void WarpTo(int x, int y) {
    SDL_WarpMouseInWindow(window, (int)((picture.x + x * scale + scale / 2) / to_output),
                          (int)((picture.y + y * scale + scale / 2) / to_output));
}

// A window position (SDL's coordinates) to the screen pixel under it. While the program holds
// the pointer in a part of the screen, the desktop's cursor is held there too, as the
// driver's pointer stops at the edge of its range.
void PointerFromWindow(int wx, int wy) {
    int x = (int)std::floor((wx * to_output - picture.x) / scale);
    int y = (int)std::floor((wy * to_output - picture.y) / scale);
    MouseMoveTo(x, y);
    const MouseDriver &m = mouse_drv;
    bool held = m.xlo > 0 || m.xhi < kWidth - 1 || m.ylo > 0 || m.yhi < kHeight - 1;
    if (held && HardwarePointer() && (m.x != x || m.y != y) && SDL_GetMouseFocus() == window)
        WarpTo(m.x, m.y);
}

// Alt+Enter: full screen (at the desktop's resolution) or back to the window.
void ToggleFullScreen() {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Layout();
    exposed = true;
}

// ---- The event script's input, pushed as the window's events ----

uint32_t script_held = 0;           // SDL buttons the script holds down
int script_x = 320, script_y = 240; // where the script's last move put the pointer

// The window position (SDL's coordinates) of the middle of screen pixel (x, y).
void WindowPoint(int x, int y, int &wx, int &wy) {
    wx = (int)((picture.x + x * scale + scale / 2) / to_output);
    wy = (int)((picture.y + y * scale + scale / 2) / to_output);
}

void ScriptKey(unsigned code) {
    SDL_Scancode sc;
    unsigned mod;
    if (!KeyOfCode(code, sc, mod)) { // no key gives it (a byte with scan code 0)
        PushKey(code);
        return;
    }
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = (Uint16)mod;
    SDL_PushEvent(&e);
    const unsigned ch = code & 0xFF;
    if (IsTextKey(sc) && !(mod & (KMOD_CTRL | KMOD_ALT)) && ch >= 0x20 && ch < 0x7F) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = e.key.windowID;
        t.text.text[0] = (char)ch;
        SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void ScriptText(const char *big5) {
    const std::string utf8 = Big5ToUtf8(big5);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = SDL_GetWindowID(window);
    std::strncpy(t.text.text, utf8.c_str(), sizeof t.text.text - 1);
    SDL_PushEvent(&t);
}

void ScriptMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.state = script_held;
    WindowPoint(x, y, e.motion.x, e.motion.y);
    script_x = x;
    script_y = y;
    SDL_PushEvent(&e);
}

void ScriptButtons(int b) {
    const uint32_t want = b == 4   ? SDL_BUTTON(SDL_BUTTON_MIDDLE)
                          : b == 3 ? SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_RIGHT)
                          : b == 2 ? SDL_BUTTON(SDL_BUTTON_RIGHT)
                          : b == 1 ? SDL_BUTTON(SDL_BUTTON_LEFT)
                                   : 0;
    // Releases first, then presses, each button its own event as a mouse gives them.
    for (int pass = 0; pass < 2; pass++) {
        for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
            const uint32_t bit = SDL_BUTTON(button);
            const bool down = want & bit, held = script_held & bit;
            if (down == held || down != (pass == 1)) continue;
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = button;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            WindowPoint(script_x, script_y, e.button.x, e.button.y);
            SDL_PushEvent(&e);
            script_held ^= bit;
        }
    }
}

void ScriptWheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(window);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void ScriptShift(unsigned state) {
    unsigned mod = 0;
    if (state & 0x01) mod |= KMOD_RSHIFT;
    if (state & 0x02) mod |= KMOD_LSHIFT;
    if (state & 0x04) mod |= KMOD_LCTRL;
    if (state & 0x08) mod |= KMOD_LALT;
    if (state & 0x10) mod |= KMOD_SCROLL;
    if (state & 0x20) mod |= KMOD_NUM;
    if (state & 0x40) mod |= KMOD_CAPS;
    SDL_SetModState((SDL_Keymod)mod);
    translator.insert = state & 0x80;
}

constexpr ScriptInput kWindowInput{ScriptKey,     ScriptText,  ScriptMove,
                                   ScriptButtons, ScriptWheel, ScriptShift};

bool IsFullScreenKey(const SDL_KeyboardEvent &k) {
    return (k.keysym.scancode == SDL_SCANCODE_RETURN ||
            k.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (k.keysym.mod & KMOD_ALT) && !(k.keysym.mod & (KMOD_CTRL | KMOD_SHIFT));
}

} // namespace

bool SdlOpen(std::string &error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // nearest neighbour
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");          // the input method draws its own window
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The picture is a scaled copy of 640 x 480 pixels, drawn only when it changed: SDL's
    // software renderer on the window surface does it without GL, its libraries and threads.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The first size: a whole scale that fits the usable area, centred in it below the room
    // of the title bar.
    const SDL_Rect usable = UsableArea();
    const int first = ChooseScale(usable), w = kWidth * first, h = kHeight * first;
    const int x = usable.x + std::max(0, (usable.w - w) / 2);
    const int y = usable.y + kTitleRoom + std::max(0, (usable.h - kTitleRoom - h) / 2);
    pump_due = true;
    window = SDL_CreateWindow("XQCLIENT", x, y, w, h, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window) SDL_SetWindowMinimumSize(window, kWidth, kHeight);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    kWidth, kHeight);
    if (!texture) {
        error = SDL_GetError();
        SdlClose();
        return false;
    }
    Layout();
    // The idle wait sleeps on the display connection itself where SDL gives it (X11).
    display_fd = -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    x_events_queued = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display_fd = ConnectionNumber(info.info.x11.display);
        x_display = info.info.x11.display;
        if (void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            x_events_queued =
                reinterpret_cast<int (*)(Display *, int)>(dlsym(xlib, "XEventsQueued"));
        if (!x_events_queued) display_fd = -1; // without it the queue is filled at every look
    }
    SDL_DisplayMode mode;
    int hz = 60;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24)
        hz = mode.refresh_rate;
    refresh = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    cursor_failed = false;
    UpdateCursor(); // the driver's pointer as the desktop's cursor, where it can be
    SDL_StartTextInput();
    translator.out = &keys;
    script_held = 0;
    script_x = mouse_drv.x;
    script_y = mouse_drv.y;
    script_input = &kWindowInput;
    exposed = true;
    last_present = Clock::time_point{};
    return true;
}

void SdlClose() {
    script_input = nullptr;
    FreeCursor();
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    display_fd = -1;
    x_events_queued = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Lets SDL read the display's events into its queue, but only when there can be some: the
// display's socket has data, Xlib holds events it read along with a reply (a drawing, a
// pointer move), a signal came, or input came less than a second ago (an input method's text
// comes by another way); and once a second whatever happens (the screen saver kept off, a
// signal missed). An empty read of the display at every poll would cost a system call each
// time for nothing. Without the display's socket it always reads.
void FillQueue() {
    const auto now = Clock::now();
    bool due = display_fd < 0 || pump_due || now - last_pump >= std::chrono::seconds(1) ||
               now - last_input < std::chrono::seconds(1) ||
               (x_events_queued && x_events_queued(x_display, QueuedAlready) > 0);
    if (!due) {
        pollfd p{display_fd, POLLIN, 0};
        due = poll(&p, 1, 0) > 0;
    }
    if (!due) return;
    SDL_PumpEvents();
    pumps++;
    pump_due = false;
    last_pump = now;
}

void SdlPump() {
    if (!window) return;
    // A click shorter than one poll is not lost: its press was shown at the last reading, its
    // release comes now.
    if (deferred_release && !(unread_press & deferred_release)) {
        button_mask &= ~deferred_release;
        deferred_release = 0;
        MouseButtons(ButtonBits(button_mask), button_mask & SDL_BUTTON_MMASK);
    }
    FillQueue();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (e.type >= SDL_KEYDOWN && e.type < SDL_JOYAXISMOTION) last_input = Clock::now();
        switch (e.type) {
        case SDL_QUIT: // closing the window: Ctrl-C
            translator.EndBatch();
            PushKey(0x2E03);
            input_arrived = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Layout();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                exposed = true;
            break;
        case SDL_KEYDOWN:
            if (IsFullScreenKey(e.key)) { // the window's own key: the program never sees it
                if (!e.key.repeat) ToggleFullScreen();
                break;
            }
            translator.KeyDown(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0);
            input_arrived = true;
            break;
        case SDL_KEYUP:
            translator.KeyUp(e.key.keysym.scancode);
            input_arrived = true;
            break;
        case SDL_TEXTINPUT:
            translator.Text(e.text.text);
            input_arrived = true;
            break;
        case SDL_MOUSEMOTION:
            PointerFromWindow(e.motion.x, e.motion.y);
            input_arrived = true;
            break;
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            translator.EndBatch(); // keys typed before the wheel come first
            PushWheel(std::clamp(steps, -8, 8));
            input_arrived = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                button_mask |= SDL_BUTTON(e.button.button);
                unread_press |= SDL_BUTTON(e.button.button);
                deferred_release &= ~SDL_BUTTON(e.button.button);
            } else if (unread_press & SDL_BUTTON(e.button.button)) {
                deferred_release |= SDL_BUTTON(e.button.button);
            } else {
                button_mask &= ~SDL_BUTTON(e.button.button);
            }
            PointerFromWindow(e.button.x, e.button.y);
            MouseButtons(ButtonBits(button_mask), button_mask & SDL_BUTTON_MMASK);
            input_arrived = true;
            break;
        default: break;
        }
    }
    translator.EndBatch();
    // Characters the input method gave that Big5 lacks: dropped with a beep each.
    int dropped = translator.dropped;
    translator.dropped = 0;
    for (int i = 0; i < dropped; i++) Tone(200, 4);
}

void SdlButtonsRead() {
    unread_press = 0;
}

int SdlScale() {
    return window ? scale : 0;
}

void SdlPresent(bool force) {
    if (!renderer) return;
    UpdateCursor();
    if (!NeedsDrawing()) {
        pointer_changed = false; // the desktop's cursor follows by itself
        return;
    }
    auto now = Clock::now();
    if (!force && now - last_present < refresh) return;
    RenderFrame(pixels.data());
    if (mouse_drv.show == 0 && !HardwarePointer()) DrawPointer();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
    frame_dirty = pointer_changed = exposed = false;
    last_present = now;
    presents++;
}

void SdlIdle(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    input_arrived = false;
    while (true) {
        SdlPump();
        SdlPresent(false);
        if (input_arrived || !keys.empty()) break;
        auto now = Clock::now();
        if (now >= deadline) break;
        auto slice = deadline - now;
        if (NeedsDrawing()) // a drawing held back for the refresh
            slice = std::min(slice, last_present + refresh - now);
        // Without the display's socket, events (an input method's, or ones pushed by another
        // thread) are looked for at every tick.
        if (display_fd < 0) slice = std::min<Clock::duration>(slice, std::chrono::milliseconds(55));
        int wait = (int)std::ceil(std::chrono::duration<double, std::milli>(slice).count());
        const int woken = WaitReadable(display_fd, std::max(wait, 1));
        if (woken == 1) break;           // server data
        if (woken == 2) pump_due = true; // the display, or a signal (SDL makes Ctrl-C its event)
    }
}

unsigned SdlShiftState() {
    return ShiftBits(SDL_GetModState(), translator.insert);
}

void SdlMouseReset() {
    if (!window || SDL_GetMouseFocus() != window) return;
    int x, y;
    SDL_GetMouseState(&x, &y);
    PointerFromWindow(x, y);
}

void SdlWarp(int x, int y) {
    // The script's pointer goes where the program puts it, as the hand on a mouse finds it:
    // a button let go after the move is let go there.
    script_x = x;
    script_y = y;
    if (window && SDL_GetMouseFocus() == window) WarpTo(x, y);
}

void SdlSetClipboard(const std::string &utf8) {
    SDL_SetClipboardText(utf8.c_str());
}

bool SdlGetClipboard(std::string &utf8) {
    if (!window || !SDL_HasClipboardText()) return false;
    char *text = SDL_GetClipboardText();
    if (!text) return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

} // namespace plat::detail

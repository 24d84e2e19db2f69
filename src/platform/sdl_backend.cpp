// The SDL2 backend: the window that shows the frame, its keyboard and mouse, and the speaker.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/internal.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace plat::detail {

long presents = 0;

namespace {

using Clock = std::chrono::steady_clock;

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
int scale = 1;                    // window pixels per screen pixel
Clock::duration refresh{};        // one display refresh
Clock::time_point last_present{}; // when the window was last drawn
bool exposed = true;              // the window must be drawn again whatever changed
uint32_t button_mask = 0;         // SDL buttons held
uint32_t unread_press = 0;        // buttons pressed since the program last read the button state
uint32_t deferred_release = 0;    // released before their press was read: released at the next read
KeyTranslator translator;         // key events to BIOS codes
std::vector<uint32_t> pixels(kWidth *kHeight); // the frame as shown

// The driver's default graphics pointer, hot spot at the top left: B outline (colour 0),
// W inside (colour 15), blank transparent.
constexpr const char *kPointer[] = {
    "B",         "BB",        "BWB",        "BWWB",        "BWWWB",     "BWWWWB",   "BWWWWWB",
    "BWWWWWWB",  "BWWWWWWWB", "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB",   "BWB BWWB", "BB  BWWB",
    "B    BWWB", "     BWWB", "      BWWB", "      BWWB",  "       BB",
};

void DrawPointer() {
    uint8_t black[3], white[3];
    ShownRGB(0, black);
    ShownRGB(15, white);
    uint32_t b = (uint32_t)black[0] << 16 | (uint32_t)black[1] << 8 | black[2];
    uint32_t w = (uint32_t)white[0] << 16 | (uint32_t)white[1] << 8 | white[2];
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

// The largest whole scale that fits the desktop, at most 3, unless XQ_SCALE names one.
int ChooseScale() {
    if (const char *v = std::getenv("XQ_SCALE")) {
        int s = std::atoi(v);
        if (s >= 1) return std::min(s, 16);
    }
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
    int s = std::min(r.w / kWidth, (r.h - 40) / kHeight); // room for the title bar
    return std::clamp(s, 1, 3);
}

void PointerFromWindow(int wx, int wy) {
    MouseMoveTo(wx / scale, wy / scale);
}

// ---- Speaker ----
SDL_AudioDeviceID audio = 0; // the open device, 0 when none
int audio_state = 0;         // 0 not tried, 1 open, -1 none to be had
int audio_rate = 0;          // samples a second

} // namespace

bool SdlOpen(std::string &error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // nearest neighbour
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");          // the input method draws its own window
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    scale = ChooseScale();
    window = SDL_CreateWindow("XQCLIENT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kWidth * scale, kHeight * scale, SDL_WINDOW_SHOWN);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    kWidth, kHeight);
    if (!texture) {
        error = SDL_GetError();
        SdlClose();
        return false;
    }
    SDL_DisplayMode mode;
    int hz = 60;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate >= 24)
        hz = mode.refresh_rate;
    refresh = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    SDL_ShowCursor(SDL_DISABLE); // the driver's pointer is drawn instead
    SDL_StartTextInput();
    translator.out = &keys;
    exposed = true;
    last_present = Clock::time_point{};
    return true;
}

void SdlClose() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPump() {
    if (!window) return;
    // A click shorter than one poll is not lost: its press was shown at the last reading, its
    // release comes now.
    if (deferred_release && !(unread_press & deferred_release)) {
        button_mask &= ~deferred_release;
        deferred_release = 0;
        mouse_drv.buttons = ButtonBits(button_mask);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: // closing the window: Ctrl-C
            translator.EndBatch();
            PushKey(0x2E03);
            input_arrived = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                exposed = true;
            break;
        case SDL_KEYDOWN:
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
            mouse_drv.buttons = ButtonBits(button_mask);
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
    bool changed = frame_dirty || pointer_changed || exposed;
    if (!changed) return;
    auto now = Clock::now();
    if (!force && now - last_present < refresh) return;
    RenderFrame(pixels.data());
    if (mouse_drv.show == 0) DrawPointer();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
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
        if (frame_dirty || pointer_changed || exposed) // a drawing held back for the refresh
            slice = std::min(slice, last_present + refresh - now);
        slice = std::min<Clock::duration>(slice, std::chrono::milliseconds(5));
        int wait = (int)std::ceil(std::chrono::duration<double, std::milli>(slice).count());
        if (WaitSocket(std::max(wait, 1))) break;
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
    if (window && SDL_GetMouseFocus() == window)
        SDL_WarpMouseInWindow(window, x * scale + scale / 2, y * scale + scale / 2);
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

void AudioTone(int hz, double seconds) {
    if (audio_state == 0) {
        audio_state = -1;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (audio) {
                audio_state = 1;
                audio_rate = have.freq;
            }
        }
    }
    if (audio_state != 1 || hz <= 0 || seconds <= 0) return;
    // A square wave, as the speaker gives it, at a modest volume.
    std::vector<int16_t> wave((size_t)(seconds * audio_rate));
    double half = audio_rate / (2.0 * hz);
    for (size_t i = 0; i < wave.size(); i++) wave[i] = ((long)(i / half) & 1) ? -3000 : 3000;
    SDL_ClearQueuedAudio(audio);
    SDL_QueueAudio(audio, wave.data(), (Uint32)(wave.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(audio, 0);
}

void AudioStop() {
    if (audio_state != 1) return;
    SDL_ClearQueuedAudio(audio);
    SDL_PauseAudioDevice(audio, 1);
}

} // namespace plat::detail

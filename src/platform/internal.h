// Interface between the parts of the platform layer: the keyboard buffer, the mouse driver's
// state, the backends and the event script.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace plat::detail {

// Writes the PNG file path of width x height pixels of bit_depth bits and the libpng colour
// type colour, at dpi dots an inch when dpi > 0; fill(y, row) gives each row of row_bytes just
// before it is written. False when the file can not be made or written.
bool WritePng(const char *path, int width, int height, int bit_depth, int colour, int dpi,
              size_t row_bytes, const std::function<void(int y, uint8_t *row)> &fill);

// ---- Keyboard buffer (shared by both backends) ----

// Keys typed and not yet read.
extern std::deque<unsigned> keys;
// Shift-state bits that the key being handled implies (Ctrl for a Ctrl code, Alt for an Alt
// code), from its KeyRead until the next poll.
extern unsigned implied_shift;
// The shift-state byte set by the event script (headless).
extern unsigned script_shift;
void PushKey(unsigned code);
// The mouse wheel turned by steps notches (positive away from the user): one PgUp key a notch
// up, one PgDn a notch down, as the program pages its output window with them.
void PushWheel(int steps);

// ---- Mouse driver (int 33h) ----

struct MouseDriver {
    int x = 320, y = 240;    // pointer position in screen pixels
    int buttons = 0;         // 1 left, 2 right, 3 both or middle
    bool middle = false;     // the middle button is down (reported as 3)
    long middle_presses = 0; // presses of the middle button so far
    int show = -1;           // visible when 0 (the driver's show counter)
    int xlo = 0, xhi = 639;  // x range
    int ylo = 0, yhi = 479;  // y range
};
extern MouseDriver mouse_drv;
// Moves the pointer, kept inside the ranges.
void MouseMoveTo(int x, int y);
// The buttons become b as the driver reports them (1 left, 2 right, 3 both), with the middle
// button down or up beside them; a new press of the middle button is counted.
void MouseButtons(int b, bool middle);

// ---- The SDL window backend ----

bool SdlOpen(std::string &error); // opens the window (mode 12h)
void SdlClose();                  // closes it (text mode)
void SdlPump();                   // handles the window's pending events
void SdlButtonsRead();            // the program has read the button state
void SdlIdle(int ms);             // waits for events, network data or ms milliseconds
void SdlPresent(bool force);      // shows the frame (if changed and allowed, or when forced)
int SdlScale();                   // the window's scale, 0 without a window
unsigned SdlShiftState();         // the shift-state byte of the desktop's keyboard
void SdlMouseReset();             // the pointer where the desktop's pointer is
void SdlWarp(int x, int y);       // moves the desktop's pointer to screen pixel (x, y)
void SdlSetClipboard(const std::string &utf8);
bool SdlGetClipboard(std::string &utf8); // false without a window
extern bool pointer_changed;             // the pointer overlay must be drawn again
extern bool input_arrived;               // an input event was handled since the last idle wait
extern long presents;                    // times the window was drawn (for tests)
extern long pumps;                       // times SDL read the display's events (for tests)

// ---- Speaker ----

void AudioTone(int hz, double seconds); // starts a tone (nothing without audio)
// Called by the input wait: closes the audio device once it has been quiet a few seconds.
void SoundIdle();
// How long the audio device stays open after the last sound has played (3 seconds; tests
// shorten it).
extern std::chrono::milliseconds sound_close_after;

// ---- Event script (headless, or driving the window) ----

// Where the script's input goes: with none set, straight into the keyboard buffer and the
// mouse driver (headless); the window backend sets its own while the window is open, which
// pushes the input as the window's events, so that it takes the way a user's input takes.
struct ScriptInput {
    void (*key)(unsigned code);     // one BIOS key code
    void (*text)(const char *big5); // one Big5 character (two bytes and a zero)
    void (*move)(int x, int y);     // the pointer to screen pixel (x, y)
    void (*buttons)(int b);         // 0 none, 1 left, 2 right, 3 both, 4 the middle one
    void (*wheel)(int notches);     // positive away from the user
    void (*shift)(unsigned state);  // the shift-state byte
};
extern const ScriptInput *script_input;
// True when the polls run the event script: always headless; with the window when XQ_EVENTS
// names a script or one was loaded (ScriptLoad).
bool ScriptActive();

// How long a waitfor command waits for its line (20 seconds; tests shorten it).
extern std::chrono::milliseconds waitfor_limit;
// One poll of the script: takes one command (or goes on with the current one).
void ScriptPoll();
// Milliseconds the idle wait may sleep before the script has something for the next poll.
int ScriptIdleBudget(int ms);
// Called by the input wait between polls: reaps the commands of dropped print jobs.
void PrinterIdle();

// ---- Watched socket ----

// Waits up to ms for the watched socket or a watched pipe to become readable; true when one is.
bool WaitSocket(int ms);
// Waits up to ms for the watched socket, a watched pipe or the display connection display_fd
// (-1 for none): 1 when the socket or a pipe is readable (or closed), 2 when only the display
// is (or a signal ended the wait while the display is watched), 0 after ms.
int WaitReadable(int display_fd, int ms);

} // namespace plat::detail

// The input wait and the mouse driver calls.
#include "devices/input.h"

#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/memio.h"
#include "platform/platform.h"

unsigned input_key = 0;
unsigned ascii = 0;
unsigned scan = 0;
unsigned last_key = 0;
unsigned mouse = 0;
int mouse_x = 0, mouse_y = 0;
int pressed = 0;
void (*network_f)() = nullptr;
void (*printer_f)() = nullptr;
void (*engine_f)() = nullptr;

// The end of the headless event script ends the program through the fatal stop, so that the
// exit routine prints the last lines of the history.
static const bool script_end_wired = (
    plat::script_end = [] { Over("End of script."); }, true);

unsigned PollInput() {
    inc_dec = 0;
    Heap();
    if (network_f) network_f();
    if (printer_f) printer_f();
    if (engine_f) engine_f();
    scan = ascii = input_key = 0;
    bool have_key = plat::KeyReady();
    if (have_key) {
        input_key = plat::KeyRead();
        ascii = input_key & 0xFF;
        scan = input_key & 0xFF00;
    }
    if (mouse) {
        int x = mouse_x, y = mouse_y;
        int b = plat::MouseState(&x, &y);
        if (!have_key) {
            if (b == 3 || (b && SpecialKey(15))) {
                b = 4;
                if (asc_button) asc_button->pressed = 4;
            }
            input_key = (unsigned)b;
        } else if (b) {
            input_key = kKeyWithButton;
            scan = ascii = 0;
        }
    }
    if (input_key != 0) last_key = input_key;
    return input_key;
}

unsigned GetInput() {
    // Never spin: an empty poll sleeps until input or server data arrives, or the clock's next
    // tick (a button held still is paced by the keyboard poll of the platform layer).
    if (PollInput() == 0) plat::WaitIdle(plat::MsToNextTick());
    return input_key;
}

void MouseReset() {
    mouse = (unsigned)plat::MouseReset();
    pressed = 0;
}

void ShowMouse() {
    if (mouse) plat::MouseShow();
    Heap();
}

void HideMouse() {
    if (mouse) plat::MouseHide();
}

void GetXY(int *x, int *y) {
    if (!mouse) return;
    plat::MouseState(x, y);
    mouse_x = *x;
    mouse_y = *y;
}

void SetXY(int x, int y) {
    if (mouse) plat::MouseSetPos(x, y);
    mouse_x = x;
    mouse_y = y;
    Heap();
}

void SetMouseXRange(int min, int max) {
    plat::MouseXRange(min, max);
}
void SetMouseYRange(int min, int max) {
    plat::MouseYRange(min, max);
}

void SetFullRange() {
    SetMouseXRange(0, MaxX);
    SetMouseYRange(0, MaxY);
}

void Beep() {
    plat::Tone(200, 4);
}

void Sleep(unsigned long tick) {
    plat::SleepTicks(tick);
}

unsigned SpecialKey(unsigned k) {
    return plat::ShiftState() & k;
}

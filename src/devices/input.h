// Interface of the input wait, the mouse driver calls, the beep and the tick clock.
#pragma once

extern unsigned input_key; // result of the last GetInput: 0, mouse code (<= 50) or key code
constexpr unsigned kMouseCodeMax = 50;    // input_key values up to this are mouse codes
constexpr unsigned kKeyWithButton = 50;   // input_key of a key typed while a mouse button is down
constexpr unsigned kInputCancel = 0xFFFF; // input_key set by the button logic: press cancelled
extern unsigned ascii;                    // character of the last key
extern unsigned scan;                     // scan code of the last key, in the high byte
extern unsigned last_key;                 // the last non-zero input_key
extern unsigned mouse;                    // non-zero when a mouse driver is present
extern int mouse_x, mouse_y;              // pointer position at the last reading
extern int pressed;                       // the mouse code of the press being tracked, 0 when none
extern void (*network_f)();               // the network service routine, null offline
extern void (*printer_f)();               // sends the print spool, null while it is empty
extern void (*engine_f)();                // reads the engines' output, null while none runs

// One poll: the network, the engines and the print spool, then a key, then the mouse buttons;
// returns input_key.
unsigned GetInput();
// The same poll without the sleep of an empty one (the start-up's emptying of the type-ahead).
unsigned PollInput();
void MouseReset();
void ShowMouse();
void HideMouse();
void GetXY(int *x, int *y);
void SetXY(int x, int y);
void SetMouseXRange(int min, int max);
void SetMouseYRange(int min, int max);
void SetFullRange();
// 200 Hz for 4 ticks.
void Beep();
// Waits until at least tick clock ticks have passed (the network is not served).
void Sleep(unsigned long tick);
// The shift-state byte AND k.
unsigned SpecialKey(unsigned k);

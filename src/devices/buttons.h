// Interface of the on-screen buttons: drawing, the press/click logic, auto-repeat, windows.
#pragma once

// One on-screen button.
struct ASCIIBUTTON {
    int x1, y1, x2, y2; // the box, both corners inclusive
    const char *s;      // the label (may contain Big5)
    char show;    // 0 hot area only, 1 normal, 2 scroll box, 3 scroll track, -1 vertical label
    char pressed; // 0 up, else the mouse code that holds it down (1, 2 or 4)
    int key;      // accepted mouse codes, 3 bits each, lowest first, ended by a zero group
    char now;     // 0 action at the release (click), else at the press and every held poll
    void (*f)();  // the action; null only for buttons handled with Click
    char color;   // label colour
    char fill;    // face colour
};

extern ASCIIBUTTON *asc_button; // the button held down now, or null
extern ASCIIBUTTON QUIT_BUT;    // the close button of the framed window (used with Click)
extern long mouse_clock;        // auto-repeat: tick of the last repeat, 0 when idle
extern int mouse_clock_cnt;     // auto-repeat: the current interval in ticks
extern int inc_dec;             // step set by IncDec: +1, -1, 2 or 0

// The text of labels and titles, drawn by the Chinese text layer (set by it at start-up).
extern void (*draw_char)(int no, int x, int y);                     // one 8x16 glyph
extern void (*draw_string)(int x, int y, const char *s, int color); // mixed ASCII and Big5
// The input line below a full-screen window: its prompt, the input mode and the status strip
// (set by the line editor at start-up).
extern void (*show_input_line)(const char *prompt, int color);

// Confines the pointer to the box of asc_button (nothing when none is held).
void SetAsciiButtonRange();
// Records the state press of a button and draws it (-1 track only, -2 released drawing).
void AsciiButton(ASCIIBUTTON *but, int press);
// Button logic with the action: 0 pointer elsewhere, 1 handled, -1 on it without an event.
int Inside(ASCIIBUTTON *but);
// Button logic without action: 1 completed click, -1 on the button otherwise, 0 elsewhere.
int Click(ASCIIBUTTON *but);
// Auto-repeat pacing: 1 when a held action may act now (after 0, 5, 9, 12, 14, 15... ticks).
int MouseClock();
// 1 when a second click follows at once (within 5 ticks) at the same place.
int DoubleClick();
// Action of step buttons: sets inc_dec by the mouse button at the pace of MouseClock.
int IncDec();
// Framed window with title s and body colour color; with display_quit also QUIT_BUT.
void DisplayWindow(int display_quit, int x1, int y1, int x2, int y2, const char *s, int color);
// The full-screen window with the input line below it.
void PreShow(const char *s, int c);
// Moves the contents of the box by gap rows (dir -1 up, 1 down), exact to the pixel.
void ScrollUpDown(int x1, int y1, int x2, int y2, int gap, int dir);

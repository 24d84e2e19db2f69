// The on-screen buttons: drawing, the press/click logic, auto-repeat, double clicks, windows.
#include "devices/buttons.h"

#include <cstdlib>
#include <cstring>

#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

ASCIIBUTTON *asc_button = nullptr;
ASCIIBUTTON QUIT_BUT = {0, 0, 22, 22, "\x16", 1, 0, 0x111, 0, nullptr, 15, 3};
long mouse_clock = 0;
int mouse_clock_cnt = 5;
int inc_dec = 0;
void (*draw_char)(int, int, int) = nullptr;
void (*draw_string)(int, int, const char *, int) = nullptr;
void (*show_input_line)(const char *, int) = nullptr;

namespace {
int event_x = -1, event_y = -1; // pointer position at the last button event

// The tick clock shifted by one: it counts from program start, and 0 must stay "idle".
long ClockNow() {
    return plat::Ticks() + 1;
}

bool MouseCode(unsigned k) {
    return k >= 1 && k <= kMouseCodeMax;
}

// With ET resident the buttons of the bottom strip move up above its status line (once:
// a moved button is no longer below 430).
void EtPlace(ASCIIBUTTON *but) {
    if (ET_POS != 0 && but->y1 > 430) {
        but->y1 -= ET_POS;
        but->y2 -= ET_POS;
    }
}

bool Accepted(const ASCIIBUTTON *but, unsigned code) {
    for (unsigned k = (unsigned)but->key; k != 0; k >>= 3)
        if ((k & 7) == code) return true;
    return false;
}

// Reads the pointer into x, y (kept as mouse_x, mouse_y without a driver).
void ReadPointer(int &x, int &y) {
    x = mouse_x;
    y = mouse_y;
    GetXY(&x, &y);
}

bool On(const ASCIIBUTTON *but, int x, int y) {
    return x >= but->x1 && x <= but->x2 && y >= but->y1 && y <= but->y2;
}

void Line(int color, int x1, int y1, int x2, int y2) {
    Setcolor(color);
    if (y1 == y2)
        LineX(x1, y1, x2);
    else
        LineY(x1, y1, x2, y2);
}

void Char(int no, int x, int y) {
    if (draw_char) draw_char(no, x, y);
}

void String(int x, int y, const char *s, int color) {
    if (draw_string) draw_string(x, y, s, color);
}

void Fill(int color, int x1, int y1, int x2, int y2) {
    setfillstyle(1, color);
    bar(x1, y1, x2, y2);
}

void DrawButton(const ASCIIBUTTON *b, int press) {
    const int x1 = b->x1, y1 = b->y1, x2 = b->x2, y2 = b->y2;
    Setcolor(0);
    rectangle(x1, y1, x2, y2);
    Fill(b->fill, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    if (press == 0 && b->show != 3) {
        Line(15, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
        Line(15, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
        Line(8, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        Line(8, x1 + 2, y2 - 2, x2 - 2, y2 - 2);
        Line(8, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
        Line(8, x2 - 2, y1 + 2, x2 - 2, y2 - 2);
    } else if (press != 0 && b->show == 2) {
        Setcolor(8);
        rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    } else {
        Line(8, x1 + 1, y1 + 1, x1 + 1, y2 - 1);
        Line(8, x1 + 1, y1 + 1, x2 - 1, y1 + 1);
        Line(15, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        Line(15, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    }
    const char *s = b->s ? b->s : "";
    const int d = press != 0 ? 1 : 0;
    const int n = (int)std::strlen(s);
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    if (b->show == -1) {
        int x = x1 + d + (x2 - x1 - 8) / 2 + 1;
        int y = y1 + d + (y2 - y1 - 16 * n) / 2 + 1;
        Setcolor(b->color);
        for (int i = 0; i < n; i++, y += 16) Char(u[i], x, y);
    } else if (n == 1 && u[0] > ' ') {
        int x = x1 + d + (x2 - x1 - 8) / 2 + 1;
        int y = y1 + d + (y2 - y1 - 16) / 2 + 1;
        Setcolor(0);
        Char(u[0], x + 1, y + 1);
        Setcolor(b->color);
        Char(u[0], x, y);
    } else if (n > 0) {
        String(x1 + d + (x2 - x1 - 8 * n) / 2 + 1, y1 + d + (y2 - y1 - 16) / 2, s, b->color);
    }
}

// The end of a press: free the pointer, draw the button released, nothing tracked.
int Cancel(ASCIIBUTTON *but, bool free_pointer) {
    if (free_pointer) SetFullRange();
    AsciiButton(but, 0);
    pressed = 0;
    return -1;
}
} // namespace

void SetAsciiButtonRange() {
    if (!asc_button) return;
    SetMouseXRange(asc_button->x1, asc_button->x2);
    SetMouseYRange(asc_button->y1, asc_button->y2);
}

void AsciiButton(ASCIIBUTTON *but, int press) {
    if (!but) Over("AsciiButton Bug");
    EtPlace(but);
    if (press == -1) {
        HideMouse();
        Fill(but->fill, but->x1 + 2, but->y1, but->x2 - 1, but->y2);
        Line(0, but->x1 + 1, but->y1, but->x1 + 1, but->y2);
        Line(15, but->x2 - 1, but->y1, but->x2 - 1, but->y2);
        ShowMouse();
        return;
    }
    bool draw = but->show != 0;
    if (but->show == 3) draw = press == -2;
    if (press == -2) press = 0;
    but->pressed = (char)press;
    asc_button = press != 0 ? but : nullptr;
    if (!draw) return;
    HideMouse();
    DrawButton(but, press);
    ShowMouse();
}

int Inside(ASCIIBUTTON *but) {
    EtPlace(but);
    int x, y, result = 0;
    ReadPointer(x, y);
    if (On(but, x, y)) {
        if (!but->now && pressed != 0 && (unsigned)pressed == input_key && x == event_x &&
            y == event_y)
            return -1;
        if (!but->f) Over("Null Button pointer in Inside()");
        event_x = x;
        event_y = y;
        const bool buttons_down = MouseCode(input_key);
        if (asc_button && asc_button != but) {
            if (!buttons_down) pressed = 0;
            AsciiButton(asc_button, 0);
            SetFullRange();
            if (!buttons_down) return -1;
        }
        if (input_key != 0) {
            const int code = (int)input_key;
            if (Accepted(but, input_key)) {
                if (but->pressed == 0) {
                    pressed = code;
                    AsciiButton(but, code);
                    if (but->now) {
                        SetAsciiButtonRange();
                        but->f();
                        asc_button = but;
                    }
                } else if (but->pressed == code) {
                    pressed = code;
                    if (but->now) {
                        asc_button = but;
                        if (but->show == 2) SetAsciiButtonRange();
                        but->f();
                        asc_button = but;
                    }
                } else {
                    pressed = code;
                    asc_button = but;
                    if (but->now) {
                        input_key = kInputCancel;
                        but->f();
                    } else {
                        Beep();
                    }
                    but->pressed = (char)code;
                }
                return 1;
            }
            if (but->now && but->pressed != 0) {
                input_key = kInputCancel;
                but->f();
                asc_button = but;
            }
            Beep();
            result = 1;
        } else if (but->pressed != 0 && asc_button == but) {
            // The click: released over the button it was pressed on.
            const char code = but->pressed;
            mouse_clock = 0;
            pressed = 0;
            AsciiButton(but, 0);
            but->pressed = code;
            asc_button = but;
            if (but != &QUIT_BUT) {
                but->f();
                SetFullRange();
                but->pressed = 0;
            }
            asc_button = nullptr;
            return 1;
        } else {
            result = 1;
        }
    }
    if (input_key != kInputCancel && but->pressed == 0) return result;
    return Cancel(but, true);
}

int Click(ASCIIBUTTON *but) {
    EtPlace(but);
    int x, y, result = 0;
    ReadPointer(x, y);
    if (On(but, x, y)) {
        if (pressed != 0 && (unsigned)pressed == input_key && x == event_x && y == event_y)
            return -1;
        event_x = x;
        event_y = y;
        if (asc_button && asc_button != but) {
            if (!MouseCode(input_key)) pressed = 0;
            AsciiButton(asc_button, 0);
            SetFullRange();
        }
        if (input_key != 0) {
            const int code = (int)input_key;
            if (Accepted(but, input_key)) {
                pressed = code;
                if (but->pressed == 0) {
                    AsciiButton(but, code);
                } else if (but->pressed != code) {
                    asc_button = but;
                    Beep();
                    but->pressed = (char)code;
                }
                return -1;
            }
            Beep();
            result = -1;
        } else if (but->pressed != 0 && asc_button == but) {
            const char code = but->pressed;
            mouse_clock = 0;
            pressed = 0;
            AsciiButton(but, 0);
            // Only the close button keeps which mouse button closed the window.
            but->pressed = but == &QUIT_BUT ? code : 0;
            asc_button = nullptr;
            return 1;
        } else {
            result = -1;
        }
    }
    if (input_key != kInputCancel && but->pressed == 0) return result;
    return Cancel(but, false);
}

int MouseClock() {
    const long now = ClockNow();
    if (mouse_clock == 0) {
        mouse_clock = now;
        mouse_clock_cnt = 5;
        return 1;
    }
    if (now - mouse_clock < mouse_clock_cnt) return 0;
    if (mouse_clock_cnt > 1) mouse_clock_cnt--;
    mouse_clock = now;
    return 1;
}

int IncDec() {
    if (input_key == 0 || input_key == kInputCancel) {
        inc_dec = 0;
        return 0;
    }
    const int r = MouseClock();
    if (r) {
        const int code = asc_button ? asc_button->pressed : pressed;
        inc_dec = code == 1 ? 1 : code == 2 ? -1 : code == 4 ? 2 : 0;
    }
    return r;
}

int DoubleClick() {
    int x0, y0, x1, y1;
    ReadPointer(x0, y0);
    const long t0 = plat::Ticks();
    bool down = false, up = false;
    while (!up && plat::Ticks() - t0 <= 5) {
        GetInput();
        if (!down) {
            if (input_key > 10) return 0;
            down = input_key != 0;
        } else {
            up = input_key == 0;
        }
    }
    ReadPointer(x1, y1);
    return up && std::abs(x1 - x0) < 2 && std::abs(y1 - y0) < 2;
}

void DisplayWindow(int display_quit, int x1, int y1, int x2, int y2, const char *s, int color) {
    HideMouse();
    Setcolor(0);
    rectangle(x1, y1, x2, y2);
    Fill(8, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    Line(15, x1 + 1, y1 + 1, x1 + 1, y2 - 2);
    Line(15, x1 + 2, y1 + 1, x1 + 2, y2 - 3);
    Line(15, x1 + 1, y1 + 1, x2 - 2, y1 + 1);
    Line(15, x1 + 1, y1 + 2, x2 - 3, y1 + 2);
    Line(15, x1 + 6, y2 - 5, x2 - 5, y2 - 5);
    Line(15, x1 + 7, y2 - 6, x2 - 5, y2 - 6);
    Line(15, x2 - 5, y1 + 5, x2 - 5, y2 - 5);
    Line(15, x2 - 6, y1 + 6, x2 - 6, y2 - 5);
    Setcolor(7);
    rectangle(x1 + 3, y1 + 3, x2 - 3, y2 - 3);
    rectangle(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
    Fill(color, x1 + 6, y1 + 7, x2 - 7, y2 - 7);
    Fill(1, x1 + 6, y1 + 7, x2 - 7, y1 + 29);
    const int n = (int)std::strlen(s);
    String(x1 + 6 + (x2 - x1 - 13 - 8 * n) / 2, y1 + 10, s, 15);
    if (display_quit) {
        QUIT_BUT.x1 = x1 + 6;
        QUIT_BUT.y1 = y1 + 7;
        QUIT_BUT.x2 = x1 + 28;
        QUIT_BUT.y2 = y1 + 29;
        AsciiButton(&QUIT_BUT, 0);
    }
    ShowMouse();
}

void PreShow(const char *s, int c) {
    input_key = 0;
    pressed = 0;
    HideMouse();
    Fill(0, 0, 400, MaxX, MaxY);
    ShowMouse();
    DisplayWindow(1, 0, 0, MaxX, 400, s, c);
    if (show_input_line) show_input_line("Input line:", 12);
}

void ScrollUpDown(int x1, int y1, int x2, int y2, int gap, int dir) {
    const int rows = y2 - y1 - gap;
    if (rows <= 0 || x2 < x1) return;
    const size_t width = (size_t)(x2 - x1 + 1);
    HideMouse();
    if (dir == -1) {
        for (int i = 0; i < rows; i++)
            std::memmove(&plat::frame[y1 + i][x1], &plat::frame[y1 + gap + i][x1], width);
    } else if (dir == 1) {
        for (int i = rows - 1; i >= 0; i--)
            std::memmove(&plat::frame[y1 + gap + 1 + i][x1], &plat::frame[y1 + 1 + i][x1], width);
    }
    plat::frame_dirty = true;
    ShowMouse();
}

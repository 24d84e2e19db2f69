// The output window: the history drawn beside the boards, paging, copying and the full view.
#include "chinesetext/output_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "chinesetext/chinese_font.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

ASCIIBUTTON output_but = {0, 0, 639, 416, "", 0, 0, 0x111, 1, CopyOutput, 0, 0};
ASCIIBUTTON up_but = {610, 442, 639, 459, "\x1e", 1, 0, 0x111, 1, OutputUpDown, 1, 7};
ASCIIBUTTON down_but = {610, 461, 639, 479, "\x1f", 1, 0, 0x111, 1, OutputUpDown, 1, 7};

void (*show_listing_row)(int, int, const SCREEN *) = nullptr;
void (*show_zaduv_line)(int, int, const SCREEN *) = nullptr;
void (*show_remark_picture)(int, int, const SCREEN *) = nullptr;
void (*click_listing_row)(int, const SCREEN *) = nullptr;
void (*click_zaduv_line)(const SCREEN *) = nullptr;
void (*show_explorer_line)(int, int, const SCREEN *) = nullptr;
void (*click_explorer_line)(const SCREEN *) = nullptr;
void (*hide_boards)(int) = nullptr;
void (*restore_screen)(int) = nullptr;
int window_panel = 0;
void (*show_side_panel)() = nullptr;
void (*click_side_panel)(int, int) = nullptr;

namespace {
constexpr int kRow = 16;         // pixel rows of a window row
constexpr int kUpperRows = 24;   // rows 0..23 start above y 382: they share the screen with boards
constexpr int kHalfColumn = 40;  // first column of the right half
constexpr int kFieldLast = 1023; // last position of the input field
constexpr long kCopyTicks = 273; // 15 seconds of ticks: the longest selection when logged in

char copy_buf[90]; // the text copied last from the window

// The halves as the window sees them: a side panel takes its half's upper rows as a board does.
int Halves() {
    return window_panel ? 5 : screen_flag;
}

bool LeftBoard() {
    return Halves() == 3 || Halves() == 5;
}
bool RightBoard() {
    return Halves() == 2 || Halves() == 5;
}
bool MouseCode(unsigned k) {
    return k >= 1 && k <= kMouseCodeMax;
}

void RefreshHalves() {
    if (screen_flag_refresh) screen_flag_refresh();
}

void Clear(int x1, int y1, int x2, int y2) {
    setfillstyle(1, 0);
    bar(x1, y1, x2, y2);
}

int Bottom() {
    return kRow * OH - 1;
}
bool HasLower() {
    return OH > kUpperRows;
}
int LineOfRow(int k) {
    return oh - offset_oh - OH + k;
}

// Text bytes of a line (structured lines: none).
int TextLength(const SCREEN &line) {
    if (line.len >= kListingRow) return 0;
    return (int)std::min<size_t>(line.len, strnlen(line.s, sizeof line.s));
}

// Draws the text of line no from column x/8 up to (not past) column end_col.
void ShowText(int x, int y, const SCREEN &line, int end_col) {
    const auto *s = reinterpret_cast<const unsigned char *>(line.s);
    const int len = TextLength(line), first = x / 8;
    int start = 0;
    while (start < first && start < len) start += s[start] >= 0x80 ? 2 : 1;
    // A Big5 character cut by the start column is left out.
    char buf[sizeof line.s];
    int n = 0;
    for (int i = start; i < len;) {
        int w = s[i] >= 0x80 ? 2 : 1;
        if (i + w > end_col || i + w > len) break;
        for (int k = 0; k < w; k++) buf[n++] = (char)s[i + k];
        i += w;
    }
    buf[n] = 0;
    if (n > 0) ShowString(8 * start, y, buf, line.c);
}

void ShowLine(int x, int y, int no, int end_col) {
    const SCREEN &line = output_history[no];
    switch (line.len) {
    case kListingRow:
        if (show_listing_row) show_listing_row(x, y, &line);
        break;
    case kZaduvLine:
        if (show_zaduv_line) show_zaduv_line(x, y, &line);
        break;
    case kRemarkPicture:
        if (show_remark_picture) show_remark_picture(x, y, &line);
        break;
    case kExplorerLine:
        if (show_explorer_line) show_explorer_line(x, y, &line);
        break;
    default:
        if (line.len < kListingRow) ShowText(x, y, line, end_col);
        break;
    }
}

// Clears the part of window row k that the halves leave to the window.
void ClearRow(int k) {
    const int y = kRow * k;
    if (k >= kUpperRows || Halves() == 0)
        Clear(0, y, 639, y + kRow - 1);
    else if (Halves() == 3)
        Clear(320, y, 639, y + kRow - 1);
    else if (Halves() == 2)
        Clear(0, y, 319, y + kRow - 1);
}

// Draws window row k as the halves allow (over what is there).
void DrawRow(int k) {
    const int no = LineOfRow(k);
    if (no < 0 || no >= oh) return;
    const SCREEN &line = output_history[no];
    const int y = kRow * k;
    if (k >= kUpperRows || Halves() == 0) {
        if (line.len > 0) ShowLine(0, y, no, 1 << 16);
    } else if (Halves() == 3) {
        if (line.len > kHalfColumn) ShowLine(320, y, no, 1 << 16);
    } else if (Halves() == 2) {
        if (line.len > 0) ShowLine(0, y, no, kHalfColumn);
    }
}

// Moves the drawn parts of the window by one row: up (dir -1) or down (dir 1).
void ScrollWindow(int dir) {
    const int bottom = Bottom();
    auto move = [&](int x1, int y1, int x2) {
        if (y1 + kRow > bottom) return;
        if (dir < 0)
            ScrollUp(x1, y1, x2, bottom, y1 + kRow);
        else
            ScrollDn(x1, y1, x2, bottom, bottom - kRow);
    };
    switch (Halves()) {
    case 0: move(0, 0, 639); break;
    case 3:
        move(320, 0, 639);
        if (HasLower()) move(0, kRow * kUpperRows, 319);
        break;
    case 2:
        move(0, 0, 319);
        if (HasLower()) move(320, kRow * kUpperRows, 639);
        break;
    default:
        if (HasLower()) move(0, kRow * kUpperRows, 639);
        break;
    }
}

// The boundary between characters nearest to pixel column px, at most len.
int BoundaryNear(const unsigned char *s, int len, int px) {
    int raw = std::clamp((px + 4) / 8, 0, len);
    for (int i = 0; i < raw;) {
        int w = s[i] >= 0x80 ? 2 : 1;
        if (i + w > raw) return px < 8 * i + 8 ? i : std::min(i + w, len);
        i += w;
    }
    return raw;
}

// Inverts the selection from boundary anchor to boundary end (a boundary right of the
// anchor ends at the pixel before it).
void InverseSpan(int anchor, int end, int y) {
    InverseOutput(8 * anchor, y, end > anchor ? 8 * end - 1 : 8 * end);
}

// Polls until no mouse button is down.
void WaitRelease() {
    while (MouseCode(GetInput())) {
    }
}

// Text for the input line: control characters become blanks, at most a field's length,
// never a cut Big5 character.
std::string ForInputLine(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < kFieldLast + 1; i++) {
        unsigned char ch = (unsigned char)text[i];
        if (ch >= 0x80) {
            if (i + 1 >= text.size() || out.size() + 2 > kFieldLast + 1) break;
            out += text[i];
            out += text[++i];
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // CR LF: one blank
        } else {
            out += (ch < ' ' || ch == 0x7F) ? ' ' : (char)ch;
        }
    }
    return out;
}

// Pastes the text into the input line, made fit for it; nothing to paste beeps.
void PasteText(const std::string &text) {
    std::string fit = ForInputLine(text);
    if (fit.empty()) {
        Beep();
        return;
    }
    InsertInputText(fit.c_str());
}

// Pastes copy_buf, or the desktop clipboard's text when nothing was copied here.
void Paste() {
    if (copy_buf[0])
        PasteText(copy_buf);
    else
        PasteClipboard();
}

long middle_seen = 0; // the middle button's last press the main loop has looked at

// A drag over the text of window row `row` with `button`, starting at boundary col.
void Select(int row, int col, const SCREEN &line, int button) {
    const auto *s = reinterpret_cast<const unsigned char *>(line.s);
    const int len = TextLength(line);
    col = std::min(col, len);
    int anchor = col;
    if (button == 2) anchor = (std::strncmp(line.s, "XQNT% ", 6) == 0 && col >= 6) ? 6 : 0;
    const int ymid = kRow * row + 8;
    SetXY(8 * col, ymid);
    int end = col;
    InverseSpan(anchor, end, ymid);
    SetMouseYRange(std::max(ymid - 16, 0), std::min(ymid + 16, MaxY));
    const long t0 = plat::Ticks();
    for (;;) {
        GetInput();
        if (login == 5 && plat::Ticks() - t0 > kCopyTicks) {
            InverseSpan(anchor, end, ymid);
            InsertHistory("Sorry, you have at most 15 seconds to do copying.", 12);
            Beep();
            WaitRelease();
            return;
        }
        if (input_key == (unsigned)button) {
            int x = mouse_x, y = mouse_y;
            GetXY(&x, &y);
            int e = BoundaryNear(s, len, x);
            if (e != end) {
                InverseSpan(anchor, end, ymid);
                end = e;
                InverseSpan(anchor, end, ymid);
            }
            continue;
        }
        if (input_key == 0) {
            if (end == anchor) {
                Beep();
            } else {
                const int lo = std::min(anchor, end), hi = std::max(anchor, end);
                std::memcpy(copy_buf, line.s + lo, (size_t)(hi - lo));
                copy_buf[hi - lo] = 0;
                plat::SetClipboard(plat::Big5ToUtf8(copy_buf));
                InsertInputText(copy_buf);
            }
            InverseSpan(anchor, end, ymid);
            return;
        }
        if (input_key == 4) {
            InverseSpan(anchor, end, ymid);
            Paste();
            WaitRelease(); // one paste for the whole press
            return;
        }
        Beep();
        WaitRelease();
        InverseSpan(anchor, end, ymid);
        return;
    }
}

// A press with one button on the window.
void PressOnWindow(int button) {
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    RefreshHalves();
    if (ET_POS != 0 && y > 381) return;
    if (y <= 381) {
        const bool on_panel = window_panel == 2 ? x >= 320 : window_panel == 3 && x < 320;
        if (on_panel && click_side_panel) {
            click_side_panel(x, y);
            WaitRelease();
            pressed = 0;
            AsciiButton(&output_but, 0);
            SetFullRange();
            return;
        }
        if (Halves() == 5) return;
        if (Halves() == 3 && x <= 320) return;
        if (Halves() == 2 && x >= 320 && x <= 639) return;
    }
    const int row = y / kRow;
    const int no = LineOfRow(row);
    if (row < 0 || row >= OH || no < 0 || no >= oh) return;
    const SCREEN &line = output_history[no];
    if (line.len == kListingRow) {
        if (click_listing_row)
            click_listing_row(x, &line);
        else
            Beep();
        WaitRelease();
    } else if (line.len == kZaduvLine) {
        if (click_zaduv_line)
            click_zaduv_line(&line);
        else
            Beep();
        WaitRelease();
    } else if (line.len == kExplorerLine) {
        if (click_explorer_line)
            click_explorer_line(&line);
        else
            Beep();
        WaitRelease();
    } else if (line.len == kRemarkPicture && ET_POS == 0) {
        WaitRelease();
    } else {
        const int len = TextLength(line);
        // The lines read meanwhile are held, so that the line being copied stays in place.
        network_hold++;
        Select(row, BoundaryNear(reinterpret_cast<const unsigned char *>(line.s), len, x), line,
               button);
        network_hold--;
    }
    pressed = 0;
    AsciiButton(&output_but, 0);
    SetFullRange();
}
} // namespace

void ShowWindowRow(int k) {
    if (no_echo_string || !output_history || k < 0 || k >= OH) return;
    RefreshHalves();
    HideMouse();
    ClearRow(k);
    DrawRow(k);
    ShowMouse();
}

void ShowHistory(int x, int y, int no) {
    if (!output_history || no < 0 || no >= oh) return;
    ShowLine(x, y, no, 1 << 16);
}

void PrintString(int print) {
    if (!output_history) return;
    RefreshHalves();
    if (oh - OH - offset_oh < 0) offset_oh = oh - OH;
    if (offset_oh < 0) offset_oh = 0;
    if (no_echo_string) return;
    HideMouse();
    if (LeftBoard()) Clear(0, 382, 319, 384);
    if (RightBoard()) Clear(320, 382, 639, 384);
    const int bottom = Bottom(), upper_end = std::min(bottom, kRow * kUpperRows - 1);
    switch (print) {
    case -1:
        ScrollWindow(-1);
        ClearRow(OH - 1);
        DrawRow(OH - 1);
        break;
    case 1:
        ScrollWindow(1);
        if (Halves() != 5) {
            ClearRow(0);
            DrawRow(0);
        }
        if (Halves() != 0 && HasLower()) {
            ClearRow(kUpperRows);
            DrawRow(kUpperRows);
        }
        break;
    case 2:
        if (Halves() == 0)
            Clear(0, 0, 639, bottom);
        else if (Halves() == 3)
            Clear(320, 0, 639, upper_end);
        else if (Halves() == 2)
            Clear(0, 0, 319, upper_end);
        if (Halves() != 0 && HasLower()) Clear(0, kRow * kUpperRows, 639, bottom);
        [[fallthrough]];
    case 0:
        for (int k = 0; k < OH && LineOfRow(k) < oh; k++) DrawRow(k);
        if (print == 2 && window_panel && show_side_panel) show_side_panel();
        break;
    default: break;
    }
    ShowMouse();
}

void InverseOutput(int x0, int y, int x1) {
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, MaxX);
    const int top = std::max(y - 7, 0), bottom = std::min(y + 7, MaxY);
    HideMouse();
    Setwritemode(1);
    Setcolor(15);
    for (int x = x0; x <= x1; x++) LineY(x, top, x, bottom);
    Setwritemode(0);
    ShowMouse();
}

namespace {
// Moves the view toward older lines (up) or newer ones by one line (code 1), one page less a
// line (2) or to the end (4), redraws it and shows in the prompt's colour whether the view is
// scrolled back.
void PageView(bool up, int code) {
    const int m = oh - OH;
    if (up) {
        if (offset_oh >= m) return;
        if (code == 1) {
            offset_oh++;
            PrintString(1);
        } else if (code == 2) {
            offset_oh = std::min(offset_oh + OH - 1, m);
            PrintString(2);
        } else {
            offset_oh = m;
            PrintString(2);
        }
        ShowPrompt(15);
    } else {
        if (offset_oh == 0) return;
        if (code == 1) {
            offset_oh--;
            PrintString(-1);
        } else if (code == 2) {
            offset_oh = std::max(offset_oh - (OH - 1), 0);
            PrintString(2);
        } else {
            offset_oh = 0;
            PrintString(2);
        }
        ShowPrompt(offset_oh ? 15 : 2);
    }
}
} // namespace

void OutputUpDown() {
    if (input_key == 0 || input_key == kInputCancel) return;
    const int code = (int)input_key;
    if ((code == 1 || code == 2) && !MouseClock()) return;
    if (asc_button == &up_but)
        PageView(true, code);
    else if (asc_button == &down_but)
        PageView(false, code);
}

void PageOutput(int dir) {
    if (!output_history) return;
    PageView(dir < 0, 2);
}

void CopyOutput() {
    if (input_key == 0) {
        // The release of a press: only a press with both buttons pastes.
        if (output_but.pressed == 4) Paste();
        return;
    }
    if (input_key == 1 || input_key == 2) PressOnWindow((int)input_key);
}

void FullScreen() {
    if (hide_boards) hide_boards(1);
    const int kept_flag = screen_flag;
    if (!screen_flag_refresh) screen_flag = 0; // no open games to ask: take the width anyway
    PrintString(2);
    network_hold++; // the lines read meanwhile are held until the window is back
    while (GetInput() != 0) {
    }
    network_hold--;
    pressed = 0;
    if (hide_boards) hide_boards(0);
    if (!screen_flag_refresh) screen_flag = kept_flag;
    RefreshHalves();
    if (restore_screen)
        restore_screen(1);
    else
        PrintString(2);
}

void PasteClipboard() {
    PasteText(plat::Utf8ToBig5(plat::GetClipboard()));
}

void MiddleButtonPaste(bool free) {
    const long press = plat::MouseMiddlePress();
    if (input_key != 4 || press == 0 || press == middle_seen) return;
    middle_seen = press; // one paste a press, and only where it began
    if (free) PasteClipboard();
}

// Pasting goes through the editor, which keeps Big5 characters whole in the field and view.
void InsertInputText(const char *text) {
    InsertInputString(text);
}

// The modal question boxes: any key, Yes/No, or a typed answer with OK/CANCEL. The screen
// under a box is kept in memory while it is shown and restored exactly afterwards.
#include <cstdio>
#include <cstring>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "shared/big5_cut.h"

namespace {

constexpr int kBoxWidth = 311;                          // pixels of a question box
constexpr int kBoxHeight = 101;                         // rows of a question box
constexpr int kNoteMax = 36;                            // characters of a note that fit
constexpr unsigned kYesScan = 0x1500, kNoScan = 0x3100; // the Y and N keys

bool box_open = false; // a question box is shown (they do not nest)

// Waits for a button of the box; 1 first, 0 second, -1 none yet.
int ButtonAnswer(ASCIIBUTTON &first, ASCIIBUTTON &second) {
    if (!pressed && !input_key) return -1;
    int r = Click(&first);
    if (r == 1) return 1;
    if (r != 0) return -1;
    return Click(&second) == 1 ? 0 : -1;
}

// The typed answer after Enter: its length without trailing blanks; key_buf cut there.
int TypedAnswer() {
    int n = (int)std::strlen(key_buf);
    while (n > 0 && key_buf[n - 1] == ' ') n--;
    key_buf[n] = 0;
    return n;
}

int Ask(int x, int y, int count) {
    ASCIIBUTTON first{x + 80, y + 50,  x + 135, y + 80, count > 0 ? "Yes" : "OK", 1, 0, 0x111,
                      0,      nullptr, 15,      3};
    ASCIIBUTTON second = first;
    second.x1 = x + 160;
    second.x2 = x + 215;
    second.s = count > 0 ? "No" : "CANCEL";
    if (count == 0) {
        ShowString(x + 100, y + 50, "Press any key", 15);
        while (GetInput() == 0) {
        }
        while (GetInput() != 0) {
        }
        return 1;
    }
    AsciiButton(&first, 0);
    AsciiButton(&second, 0);
    for (;;) {
        GetInput();
        if (input_key < kMouseCodeMax) {
            int r = ButtonAnswer(first, second);
            if (r == 0) return 0;
            if (r == 1 && count > 0) return 1;
            if (r == 1) { // OK acts as Enter
                input_key = 0x1C0D;
                ascii = 0x0D;
                scan = 0x1C00;
                if (GetString(key_buf, kFieldLength)) return TypedAnswer();
            }
        } else if (count > 0) {
            if (scan == kYesScan) return 1;
            if (scan == kNoScan) return 0;
            Beep();
        } else if (GetString(key_buf, kFieldLength)) {
            return TypedAnswer();
        }
    }
}

} // namespace

int Response(int x, int y, const char *title, int count, int refresh, const char *note) {
    while (GetInput() != 0) {
    }
    SetFullRange();
    if (box_open) return 1;
    box_open = true;
    const char kept_echo = no_echo_string;
    no_echo_string = 1;
    int answer = 1;
    if (count >= 0) Beep();
    // The box stays on the screen whatever the caller asks.
    if (x > MaxX + 1 - kBoxWidth) x = MaxX + 1 - kBoxWidth;
    if (y > MaxY + 1 - kBoxHeight) y = MaxY + 1 - kBoxHeight;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetXY(x + 150, y + 65);

    // The screen under the box is kept in this program's memory: a file would be shared with
    // every other program in the working directory.
    uint8_t row[2 * kBoxWidth];
    const unsigned row_bytes = imagesize(x, y, x + kBoxWidth - 1, y);
    std::vector<uint8_t> kept_rows;
    kept_rows.reserve((size_t)row_bytes * kBoxHeight);
    HideMouse();
    for (int r = y; r < y + kBoxHeight; r++) {
        getimage(x, r, x + kBoxWidth - 1, r, row);
        kept_rows.insert(kept_rows.end(), row, row + row_bytes);
    }
    setfillstyle(1, 12);
    bar(x, y, x + kBoxWidth - 1, y + 30);
    setfillstyle(1, 1);
    bar(x, y + 31, x + kBoxWidth - 1, y + kBoxHeight - 1);
    Setcolor(15);
    rectangle(x, y, x + kBoxWidth - 1, y + kBoxHeight - 1);
    Setcolor(14);
    rectangle(x + 1, y + 1, x + kBoxWidth - 2, y + kBoxHeight - 2);
    ShowMouse();
    ShowString(x + 10, y + 10, title, 15);
    if (note && *note) {
        char cut[kNoteMax + 1];
        const int n = WholeCharacters(note, (int)std::strlen(note), kNoteMax);
        std::memcpy(cut, note, (size_t)n);
        cut[n] = 0;
        ShowString(x + 10, y + 32, cut, 14);
    }

    answer = Ask(x, y, count);

    HideMouse();
    for (int r = y; r < y + kBoxHeight; r++) {
        std::memcpy(row, kept_rows.data() + (size_t)(r - y) * row_bytes, row_bytes);
        putimage(x, r, row, 0);
    }
    ShowMouse();
    no_echo_string = kept_echo;
    box_open = false;
    if (refresh) PrintString(2);
    return answer;
}

int WaitString(int x, int y, const char *title, char *buf, int len) {
    char kept[sizeof prompt_mark];
    std::memcpy(kept, prompt_mark, sizeof kept);
    ChangePrompt("Input here:", 2);
    int answer = Response(x, y, title, -1, 1);
    if (answer) {
        std::strncpy(buf, key_buf, (size_t)len);
        buf[len] = 0;
        // A Big5 character cut at len is left out whole.
        int i = 0;
        while (i < len && buf[i]) {
            bool lead = (unsigned char)buf[i] >= 0x80;
            if (lead && (i + 1 >= len || buf[i + 1] == 0)) {
                buf[i] = 0;
                break;
            }
            i += lead ? 2 : 1;
        }
    } else {
        InsertHistory("No input.", 12);
    }
    ChangePrompt(kept, 2);
    return answer;
}

// The one-line editor under the output window: keys, the view that scrolls sideways, the
// prompt and the cursor. Two-byte Big5 characters are kept whole by every edit and move.
#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "shared/pubvar.h"

namespace {

constexpr int kLoggedIn = 5;       // login: logged in
constexpr int kAskingPassword = 2; // login: the password is being typed
constexpr int kMaxPrompt = 76;     // longest prompt that leaves room for the field

char last_input[1033];      // the last entered line, "XQNT% " in front when logged in
unsigned char pending_lead; // a Big5 lead byte typed whose trail byte has not come yet
int pending_cnt;            // 1 while pending_lead holds a byte
bool drop_trail;            // a lead byte was dropped for want of room: its trail goes too
unsigned temp_code[2];      // the syllable code of the phonetic input, kept between keys

inline unsigned char At(const char *buf, int i) {
    return (unsigned char)buf[i];
}

// Bytes of the character that starts at i: 2 for a Big5 lead byte followed by a trail byte.
int Width(const char *buf, int i, int max_len) {
    return (At(buf, i) >= 0x80 && i + 1 < max_len && At(buf, i + 1) >= 0x40) ? 2 : 1;
}

// Start of the character that holds byte pos (pos itself when a character starts there).
int CharStart(const char *buf, int pos, int max_len) {
    int i = 0, start = 0;
    while (i <= pos && i < max_len) {
        start = i;
        i += Width(buf, i, max_len);
    }
    return start;
}

// Start of the character just before pos (pos > 0).
int PrevCharStart(const char *buf, int pos, int max_len) {
    return CharStart(buf, pos - 1, max_len);
}

// Index after the last non-blank byte of the field (0 when all blank).
int TextEnd(const char *buf, int max_len) {
    int n = max_len;
    while (n > 0 && buf[n - 1] == ' ') n--;
    return n;
}

int ViewStart() {
    return input_cnt - inp_x;
}

// A lead byte left alone in the last place of the field is cleared.
void TidyTail(char *buf, int max_len) {
    if (max_len > 0 && CharStart(buf, max_len - 1, max_len) == max_len - 1 &&
        At(buf, max_len - 1) >= 0x80)
        buf[max_len - 1] = ' ';
}

void DeleteAt(char *buf, int max_len, int pos, int w) {
    if (pos + w > max_len) w = max_len - pos;
    std::memmove(buf + pos, buf + pos + w, (size_t)(max_len - pos - w));
    std::memset(buf + max_len - w, ' ', (size_t)w);
}

// Writes the w bytes of one character at pos: shifting the rest right in insert mode, or in
// overwrite mode clearing what remains of a character it half covers.
void PutChar(char *buf, int max_len, int pos, const unsigned char *bytes, int w) {
    if (insert) {
        std::memmove(buf + pos + w, buf + pos, (size_t)(max_len - pos - w));
    } else {
        int end = pos;
        while (end < pos + w) end += Width(buf, end, max_len);
        for (int i = pos + w; i < end && i < max_len; i++) buf[i] = ' ';
    }
    std::memcpy(buf + pos, bytes, (size_t)w);
    TidyTail(buf, max_len);
}

// Moves the cursor right by w bytes, scrolling the view past whole characters only.
void MoveRight(const char *buf, int max_len, int w) {
    if (inp_x + w <= X1) {
        inp_x += w;
        input_cnt += w;
        return;
    }
    int start = ViewStart();
    bool cut = (w == 2 && Width(buf, start, max_len) == 1 && Width(buf, start + 1, max_len) == 2) ||
               (w == 1 && Width(buf, start, max_len) == 2);
    input_cnt += w;
    if (cut && inp_x >= X1 - 1) inp_x--;
}

// With the cursor in column 0 and text before it, the view moves left to show one character.
void KeepOneBefore(const char *buf, int max_len) {
    if (inp_x == 0 && input_cnt > 0) inp_x = input_cnt - PrevCharStart(buf, input_cnt, max_len);
}

void FieldLimits() {
    int n = (int)std::strlen(prompt_mark);
    if (n > kMaxPrompt) n = kMaxPrompt;
    X1 = 78 - n;
    INPUT_LEFT = 8 * n;
    INPUT_RIGHT = MaxX;
    inp_y = ET_POS ? MaxY - 52 : MaxY - 58;
}

int FieldX() {
    return INPUT_LEFT + 2;
}
int FieldY() {
    return inp_y + 1;
}

void InsertTyped(char *buf, int max_len, unsigned char lead, unsigned char trail) {
    const unsigned char bytes[2] = {lead, trail};
    PutChar(buf, max_len, input_cnt, bytes, 2);
    if (max_len - input_cnt > 3) MoveRight(buf, max_len, 2);
}

// The End key: cursor after the last non-blank character, the view never starting inside a
// Big5 character.
void EndKey(const char *buf, int max_len) {
    int end = TextEnd(buf, max_len);
    int col = inp_x + (end - input_cnt);
    if (col > X1) col = X1;
    if (col > end) col = end;
    if (col < 0) col = 0;
    input_cnt = end;
    inp_x = col;
    int start = ViewStart();
    if (CharStart(buf, start, max_len) != start) inp_x--;
    KeepOneBefore(buf, max_len);
}

// Enter: trims the line, keeps it as the last input and echoes it; returns its length.
int Finish(char *buf, int max_len) {
    int n = TextEnd(buf, max_len);
    buf[n] = 0;
    input_cnt = n;
    if (login != kAskingPassword)
        std::snprintf(last_input, sizeof last_input, "%s%s",
                      login == kLoggedIn ? kServerPrompt : "", buf);
    int kept = last_line_has_data;
    last_line_has_data = 0;
    if (n == 0) {
        if (login == kLoggedIn) InsertHistory(kServerPrompt, 7);
        if (login != 0) {
            buf[0] = ' ';
            buf[1] = 0;
        }
    } else if (login != kAskingPassword && login != 0) {
        InsertHistory(last_input, 14);
    }
    last_line_has_data = kept;
    string_change = 1;
    pending_cnt = 0;
    return n;
}

enum Change { kNothing, kText, kView };

// Redraws the field after an edit: the whole field when the view moved, from the leftmost of
// the old and new cursor columns when the text changed, else only the cursor strip.
void RedrawField(const char *buf, int max_len, int old_start, int old_x, Change change) {
    if (ViewStart() != old_start) change = kView;
    int minx = old_x < inp_x ? old_x : inp_x;
    if (change == kView)
        Cursor(FieldX(), FieldY(), inp_x, 0, 1);
    else if (change == kText)
        Cursor(FieldX(), FieldY(), inp_x, minx, 2);
    else
        Cursor(FieldX(), FieldY(), inp_x, minx, 0);
    if (change != kNothing) ShowInputText(buf, max_len);
}

} // namespace

int InputLineBottom(int y) {
    // The resident system's status strip begins at inp_y + 19 (ShowET_StatusLine).
    return ET_POS && y > inp_y + 18 ? inp_y + 18 : y;
}

void Cursor(int X, int Y, int xx, int minx, int chg) {
    HideMouse();
    setfillstyle(1, 0);
    const int bottom = InputLineBottom(Y + 19);
    if (chg == 1)
        bar(X, Y - 4, INPUT_RIGHT, bottom);
    else if (chg == 2)
        bar(X + 8 * minx, Y - 4, INPUT_RIGHT, bottom);
    else
        bar(X + 8 * minx, Y + 14, INPUT_RIGHT, bottom);
    setfillstyle(1, 15);
    bar(X + 8 * xx, Y + 14, X + 8 * xx + 6, InputLineBottom(Y + 15 + 3 * insert));
    ShowMouse();
}

void ShowInputText(const char *buf, int max_len) {
    // Everything from the view start on is drawn; the screen's edge ends it (the last column
    // shows in part).
    constexpr int kMostColumns = 80;
    char line[kMostColumns + 1];
    int start = ViewStart(), n = 0;
    if (start < 0) start = 0;
    if (login == kAskingPassword) {
        int end = TextEnd(buf, max_len);
        for (int i = start; i < end && n < kMostColumns; i++) line[n++] = '*';
    } else {
        for (int i = start; i < max_len && buf[i] && n < kMostColumns; i++) line[n++] = buf[i];
    }
    line[n] = 0;
    ShowString(FieldX(), inp_y, line, 14);
}

void ShowPrompt(int color) {
    HideMouse();
    setfillstyle(1, 0);
    if (prompt_mark[0])
        bar(0, inp_y - 2, INPUT_LEFT - 1, InputLineBottom(inp_y + 21));
    else
        bar(0, inp_y - 3, 0, InputLineBottom(inp_y + 19));
    ShowMouse();
    ShowString(0, inp_y, prompt_mark, offset_oh ? 15 : color);
}

void StringStart(char *buf, int max_len, int color) {
    FieldLimits();
    if (max_len > kFieldLength || max_len < 1) Over("get_string");
    string_change = 0;
    inp_x = input_cnt = 0;
    pending_cnt = 0;
    drop_trail = false;
    std::memset(buf, ' ', (size_t)max_len);
    buf[max_len] = 0;
    ShowPrompt(network_f ? color : 2);
    Cursor(FieldX(), FieldY(), 0, 0, 1);
}

// One key for the field, after the phonetic input has seen it.
static int EditKey(char *buf, int max_len, unsigned key, int old_x) {
    int old_start = ViewStart();
    Change change = kNothing;
    // Only the very next typed character can be the trail byte of a dropped lead byte: any
    // other key ends the wait for it.
    const bool dropping_trail = drop_trail;
    drop_trail = false;
    switch (key) {
    case 0x011B: // Esc
        StringStart(buf, max_len, 2);
        return 0;
    case 0x0E08: { // Backspace
        int w;
        if (input_cnt > 0) {
            int s = PrevCharStart(buf, input_cnt, max_len);
            w = input_cnt - s;
            inp_x = inp_x > w ? inp_x - w : 0;
            input_cnt = s;
        } else {
            w = Width(buf, 0, max_len);
        }
        DeleteAt(buf, max_len, input_cnt, w);
        KeepOneBefore(buf, max_len);
        change = kText;
        break;
    }
    case 0x5300: // Del
        DeleteAt(buf, max_len, input_cnt, Width(buf, input_cnt, max_len));
        change = kText;
        break;
    case 0x1C0D: { // Enter
        int n = Finish(buf, max_len);
        return n ? n : 1;
    }
    case 0x2E03: // Ctrl-C
        return 0;
    case 0x4200:   // F8
    case 0x4800: { // Up
        const char *s = last_input;
        if (!*s) {
            Beep();
            return 0;
        }
        size_t prefix = std::strlen(kServerPrompt);
        if (login == kLoggedIn && std::strncmp(s, kServerPrompt, prefix) == 0) s += prefix;
        char recalled[sizeof last_input];
        std::snprintf(recalled, sizeof recalled, "%s", s);
        ChangeInputString(recalled);
        return 0;
    }
    case 0x4700: // Home
        input_cnt = inp_x = 0;
        break;
    case 0x4B00: // Left
        if (input_cnt > 0) {
            int w = input_cnt - PrevCharStart(buf, input_cnt, max_len);
            input_cnt -= w;
            inp_x = inp_x > w ? inp_x - w : 0;
            KeepOneBefore(buf, max_len);
        }
        break;
    case 0x4D00: // Right
        if (input_cnt < max_len - 2) MoveRight(buf, max_len, Width(buf, input_cnt, max_len));
        break;
    case 0x4F00: // End
        EndKey(buf, max_len);
        break;
    case 0x5200: // Ins
        insert = !insert;
        break;
    default: {
        unsigned char c = key == 0x2207 ? 7 : (unsigned char)(ascii & 0xFF);
        if (dropping_trail && c >= 0x40) return 0;
        if (c >= 0x80 || pending_cnt) {
            if (input_cnt >= max_len - 1) {
                drop_trail = !pending_cnt;
                pending_cnt = 0;
                return 0;
            }
            if (!pending_cnt) {
                pending_lead = c;
                pending_cnt = 1;
                return 0;
            }
            pending_cnt = 0;
            InsertTyped(buf, max_len, pending_lead, c);
        } else if (c < 32 && key != 0x2207) {
            Beep();
            return 0;
        } else {
            PutChar(buf, max_len, input_cnt, &c, 1);
            if (input_cnt < max_len - 1) MoveRight(buf, max_len, 1);
        }
        change = kText;
        break;
    }
    }
    if (pending_cnt) return 0;
    RedrawField(buf, max_len, old_start, old_x, change);
    return 0;
}

int GetString(char *buf, int max_len) {
    if (input_cnt >= max_len) {
        input_cnt = max_len - 1;
        if (inp_x > 0) inp_x--;
        Beep();
    }
    int old_x = inp_x;
    buf[max_len] = 0;
    unsigned key = PhoneticInput(temp_code);
    if (key == 0) {
        Cursor(FieldX(), FieldY(), inp_x, inp_x, 0);
        return 0;
    }
    if (key == 1) {
        int old_start = ViewStart();
        pending_cnt = 0;
        drop_trail = false;
        if (input_cnt >= max_len - 1) return 0;
        InsertTyped(buf, max_len, (unsigned char)temp_code[0], (unsigned char)temp_code[1]);
        RedrawField(buf, max_len, old_start, old_x, kText);
        return 0;
    }
    return EditKey(buf, max_len, key, old_x);
}

void ChangeInputString(const char *s) {
    StringStart(key_buf, kFieldLength, 2);
    int n = (int)std::strlen(s);
    if (n > kFieldLength) n = kFieldLength;
    std::memcpy(key_buf, s, (size_t)n);
    TidyTail(key_buf, kFieldLength);
    input_cnt = inp_x = n;
    if (n > X1) {
        input_cnt = inp_x = 0;
        EditKey(key_buf, kFieldLength, 0x4F00, 0);
    } else {
        Cursor(FieldX(), FieldY(), inp_x, 0, 1);
        ShowInputText(key_buf, kFieldLength);
    }
}

void InsertInputString(const char *s) {
    const int max_len = kFieldLength;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    int old_start = ViewStart(), old_x = inp_x;
    while (*p) {
        int w = (p[0] >= 0x80 && p[1] >= 0x40) ? 2 : 1;
        if (w == 1 && p[0] >= 0x80) break; // a cut character ends the text
        if (input_cnt + w > max_len) break;
        PutChar(key_buf, max_len, input_cnt, p, w);
        p += w;
        if (input_cnt + w >= max_len) break;
        MoveRight(key_buf, max_len, w);
    }
    RedrawField(key_buf, max_len, old_start, old_x, kText);
}

// A full-screen window shows the input line below it through this.
static const bool input_line_wired = (
    show_input_line =
        [](const char *prompt, int color) {
            ChangePrompt(prompt, color);
            show_input_mode();
            ShowET_StatusLine();
        },
    true);

void ChangePrompt(const char *str, int color) {
    std::snprintf(prompt_mark, sizeof prompt_mark, "%s", str);
    FieldLimits();
    setfillstyle(1, 0);
    bar(INPUT_LEFT, FieldY() - 4, INPUT_LEFT + 1,
        InputLineBottom(FieldY() + 19)); // left over from a longer prompt
    if (inp_x > X1) {
        inp_x = X1;
        int start = ViewStart();
        if (CharStart(key_buf, start, kFieldLength) != start) inp_x--;
    }
    Cursor(FieldX(), FieldY(), inp_x, 0, 1);
    ShowInputText(key_buf, kFieldLength);
    ShowPrompt(color);
}

// The header dialog: the six text fields of a game (subject, result, place, date and the two
// names) edited one at a time in the input line, the row chosen with the mouse.
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"

namespace {

constexpr int kRows = 6;         // rows of the dialog
constexpr int kFirstRow = 128;   // y of row 0; the rows are kRowGap apart
constexpr int kRowGap = 30;      //
constexpr int kValueX = 100;     // the value's bar and text start here
constexpr int kBarRight = 630;   //
constexpr int kStartRow = 4;     // the row current when the dialog opens ("Red name:")
constexpr int kDateRow = 3;      // a date typed here becomes the default date of new games
constexpr int kPlaceLength = 60; // bytes of a place text

struct Row {
    const char *label;
    char *(*field)(GAME *gp);
    int length; // bytes the field holds at most
};

const Row kRowTable[kRows] = {
    {"Subject:", [](GAME *gp) { return gp->subject; }, 50},
    {"Result:", [](GAME *gp) { return gp->result; }, 60},
    {"Place:", [](GAME *gp) { return gp->place; }, 60},
    {"Date:", [](GAME *gp) { return gp->date; }, 60},
    {"Red name:", [](GAME *gp) { return gp->red; }, 16},
    {"Black name:", [](GAME *gp) { return gp->black; }, 16},
};

char last_place[kPlaceLength + 1]; // the place of the game last edited here

// Copies at most max bytes of src into dst (which holds max + 1), never half a Big5 character.
void CutText(char *dst, const char *src, int max) {
    int n = 0;
    while (src[n] && n < max) {
        const int w = (unsigned char)src[n] >= 0x80 ? 2 : 1;
        if (n + w > max || (w == 2 && !src[n + 1])) break;
        n += w;
    }
    std::memmove(dst, src, (size_t)n);
    dst[n] = 0;
}

int RowY(int r) {
    return kFirstRow + kRowGap * r;
}

void DrawValue(GAME *gp, int r) {
    HideMouse();
    setfillstyle(1, 8);
    bar(kValueX, RowY(r) - 2, kBarRight, RowY(r) + 17);
    ShowMouse();
    ShowString(kValueX, RowY(r), kRowTable[r].field(gp), 11);
}

// The row's label becomes the prompt and its value the input line.
void MakeCurrent(GAME *gp, int r) {
    ChangePrompt(kRowTable[r].label, 2);
    ChangeInputString(kRowTable[r].field(gp));
}

// The row under y, -1 outside the rows.
int RowAt(int y) {
    for (int r = 0; r < kRows; r++)
        if (y >= RowY(r) - kRowGap / 2 + 8 && y < RowY(r) + kRowGap / 2 + 8) return r;
    return -1;
}

void WaitRelease() {
    while (GetInput() >= 1 && input_key <= kMouseCodeMax) {
    }
}

} // namespace

void SetHeaderField(GAME *gp, int row, const char *text) {
    if (row < 0 || row >= kRows) return;
    char *field = kRowTable[row].field(gp);
    if (std::strcmp(text, " ") == 0 || text[0] == 0)
        field[0] = 0;
    else
        CutText(field, text, kRowTable[row].length);
    if (row == kDateRow && field[0]) CutText(game_date, field, (int)sizeof game_date - 1);
    gp->change = 1;
}

void Header() {
    GAME *gp = EditableGameUnderPointer();
    if (!gp) return;
    char kept_prompt[sizeof prompt_mark];
    std::memcpy(kept_prompt, prompt_mark, sizeof kept_prompt);
    const char kept_echo = no_echo_string;
    no_echo_string = 1;
    DisplayWindow(1, 0, 78, 639, 383, "Edit game header: click mouse to choose", 7);
    if (!gp->place[0]) CutText(gp->place, last_place, kPlaceLength);
    for (int r = 0; r < kRows; r++) {
        ShowString(10, RowY(r), kRowTable[r].label, 15);
        DrawValue(gp, r);
    }
    int current = kStartRow;
    MakeCurrent(gp, current);

    for (;;) {
        GetInput();
        if (input_key > kMouseCodeMax) {
            const int n = GetString(key_buf, kFieldLength);
            if (n == 0) continue;
            key_buf[kFieldLength] = 0;
            SetHeaderField(gp, current, key_buf);
            DrawValue(gp, current);
            MakeCurrent(gp, current);
            continue;
        }
        if (!pressed && !input_key) continue;
        const int r = Click(&QUIT_BUT);
        if (r == 1) break;
        if (r != 0 || input_key == 0) continue;
        int x = mouse_x, y = mouse_y;
        GetXY(&x, &y);
        const int row = RowAt(y);
        if (row >= 0) {
            current = row;
            MakeCurrent(gp, current);
        } else {
            Beep();
        }
        WaitRelease();
    }

    no_echo_string = kept_echo;
    PrintString(2);
    GetScreenFlag();
    if (lg) ShowGame(lg);
    if (rg) ShowGame(rg);
    ChangePrompt(kept_prompt, 2);
    StringStart(key_buf, kFieldLength, 2);
    if (gp->place[0]) CutText(last_place, gp->place, kPlaceLength);
}

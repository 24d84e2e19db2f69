// TEST-ONLY STAND-INS, TO BE DELETED when the input line (ShowPrompt, ChangePrompt, Cursor)
// and the input mode mark (show_input_mode) are in the core: until then the core does not
// link without them. The tests that use them hold with the real routines too.
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"

void show_input_mode() {}

void ShowPrompt(int color) {
    setfillstyle(1, 0);
    if (INPUT_LEFT > 0) bar(0, inp_y - 2, INPUT_LEFT - 1, inp_y + 21);
    ShowString(0, inp_y, prompt_mark, offset_oh != 0 ? 15 : color);
}

void ChangePrompt(const char *str, int color) {
    std::strncpy(prompt_mark, str, sizeof prompt_mark - 1);
    X1 = 78 - (int)std::strlen(prompt_mark);
    INPUT_LEFT = 8 * (int)std::strlen(prompt_mark);
    ShowPrompt(color);
}

void Cursor(int X, int Y, int xx, int minx, int chg) {
    setfillstyle(1, 0);
    if (chg == 1) bar(X, Y - 4, INPUT_RIGHT, Y + 19);
    else if (chg == 2) bar(X + 8 * minx, Y - 4, INPUT_RIGHT, Y + 19);
    else bar(X + 8 * minx, Y + 14, INPUT_RIGHT, Y + 19);
    setfillstyle(1, 15);
    bar(X + 8 * xx, Y + 14, X + 8 * xx + 6, Y + 15 + 3 * insert);
}

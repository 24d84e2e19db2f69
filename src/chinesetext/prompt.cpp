// The state of the input line and the shared text buffers. The editor is in line_editor.cpp,
// the question boxes in question_box.cpp.
#include "chinesetext/prompt.h"

char prompt_mark[150] = "Please wait...";
char key_buf[1026];
char send_buf[1035];
int input_cnt = 0;
int inp_x = 0;
int X1 = 64;
int INPUT_LEFT = 112;
int INPUT_RIGHT = 639;
int inp_y = 421;
char insert = 1;
char string_change = 0;
int main_input = 0;

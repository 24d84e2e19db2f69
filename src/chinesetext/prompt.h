// Interface of the prompt line and text input: the editor of the input line and question boxes.
#pragma once

extern char prompt_mark[150]; // the prompt text drawn left of the input field
extern char key_buf[1026];    // the main input field: 1024 characters, blank padded, zero at 1024
extern char send_buf[1035];   // shared buffer for formatted messages and outgoing commands
extern int input_cnt;         // cursor position in the field (0..1023)
extern int inp_x;             // cursor column within the visible part (0..X1)
extern int X1;                // number of visible columns: 78 - length of the prompt
extern int INPUT_LEFT;        // 8 x length of the prompt
extern int INPUT_RIGHT;       // right end of the input line
extern int inp_y;             // top of the input line (421, or 427 with ET)
extern char insert;           // 1 insert mode, 0 overwrite
extern char string_change;    // 1 after a line has been entered

void StringStart(char *buf, int max_len, int color);
// Handles the key of the last poll; 0 while editing, else the entered length (1 when empty).
int GetString(char *buf, int max_len);
void ChangeInputString(const char *s);
void ChangePrompt(const char *str, int color);
void ShowPrompt(int color);
void Cursor(int X, int Y, int xx, int minx, int chg);
int Response(int x, int y, const char *title, int count, int refresh);
int WaitString(int x, int y, const char *title, char *buf, int len);

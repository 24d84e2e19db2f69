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
extern int main_input;        // set by the main loop while it edits the command line

constexpr int kFieldLength = 1024;         // characters of the main input field
constexpr char kServerPrompt[] = "XQNT% "; // the server's prompt, prefix of recalled commands

// Resets a field: blanks, cursor at 0, prompt drawn in color (green when offline).
void StringStart(char *buf, int max_len, int color);
// Handles the key of the last poll; 0 while editing, else the entered length (1 when empty).
int GetString(char *buf, int max_len);
// Puts s into the main field with the cursor after it.
void ChangeInputString(const char *s);
// Inserts s into the main field at the cursor (pasting from the output window).
void InsertInputString(const char *s);
// Sets the prompt and redraws the field and the prompt.
void ChangePrompt(const char *str, int color);
// Redraws the prompt in color, or in white while the output window is scrolled back.
void ShowPrompt(int color);
// Erases part of the field (chg 1 all, 2 from column minx, else the cursor strip from minx)
// and draws the cursor at column xx.
void Cursor(int X, int Y, int xx, int minx, int chg);
// The lowest row the input line draws on: with the resident Chinese system the row above its
// status strip (inp_y + 18), otherwise y itself. Every box of the input line ends there.
int InputLineBottom(int y);
// Draws the visible part of the field in yellow (stars while the password is asked).
void ShowInputText(const char *buf, int max_len);
// Modal question box: count 0 any key, > 0 Yes/No, < 0 OK/CANCEL with a typed answer. A note,
// when given, is a second line under the title (cut to the box's width).
int Response(int x, int y, const char *title, int count, int refresh, const char *note = nullptr);
// Asks for a text of at most len characters into buf; 0 when none was given.
int WaitString(int x, int y, const char *title, char *buf, int len);

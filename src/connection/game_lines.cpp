// Stand-ins for the routines that take game lines over; each shows its lines as ordinary
// server text and closes its line group, until the routine itself is built. (The game text,
// SendFile, is read in send_file.cpp.)
#include "connection/game_lines.h"

#include "chinesetext/history.h"
#include "connection/line_reader.h"

char from_player[17];
unsigned send_no = 0;

namespace {
// A line group's first line, shown as any "word: " line is; the lines after it then go
// through the line reader as ordinary lines.
void ShowAndClose(char *text) {
    InsertHistory(text, 7);
    read_game = -1;
    game_func = nullptr;
}
} // namespace

void DealGame(char *line) {
    InsertHistory(line, 7);
}
void LookGame(char *line) {
    ShowAndClose(line);
}
void ObserveGame(char *line) {
    ShowAndClose(line);
}
void MovesRefreshRestart(char *line) {
    ShowAndClose(line);
}
void SendRecord() {
    send_no = 0;
}
void ReceiveRecord(char *) {
    InsertHistory(head_buf, 3);
}

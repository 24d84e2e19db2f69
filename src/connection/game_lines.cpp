// Stand-ins for the routines of the game transfer between players; each shows its lines as
// ordinary server text, until the transfer is built. (The server's games are followed in
// game_tracking.cpp, the game text is read in send_file.cpp.)
#include "connection/game_lines.h"

#include "chinesetext/history.h"
#include "connection/line_reader.h"

char from_player[17];
unsigned send_no = 0;

void SendRecord() {
    send_no = 0;
}
void ReceiveRecord(char *) {
    InsertHistory(head_buf, 3);
}

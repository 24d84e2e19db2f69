// Interface of the game transfer between players: a board's game sent to another user one line
// of game.tmp per private message, paced by the server's prompts, and a game received the same
// way, each side able to stop.
#pragma once

#include <cstdio>

struct GAME;

extern FILE *send_fp;         // game.tmp while it is being sent, or null
extern char to_player[17];    // the recipient (the suggestion for the next transfer)
extern unsigned receive_no;   // 0, or the number of the next record expected
extern GAME *receive_gp;      // the game being received, or null
extern int receive_read_game; // the game-text line count for the next record received
extern char receive_from[17]; // the user the reception is bound to (who was accepted)

// Action of the boards' "Send"/"Stop" button: sends the game under the pointer, or stops its
// sending or its reception.
void SendGame();
// Called after a read whose last line was the server's prompt: makes the next record (or the
// end record) ready; it goes out once its pause is over (TransferPoll).
void SendRecord();
// Ends a sending: the games' marks cleared, game.tmp closed.
void QuitSendGame();
// A message from from_player whose text (message) begins with the byte 1 and "send".
void ReceiveRecord(char *message);
// The same record arriving while a dialog is open: kept in memory and handled, in the order
// the records came, once no dialog is open (TransferAsk).
void HoldRecord(const char *message);
// Asks the user whether to take a game offered (called by the main loop, never inside a
// dialog); an accepted game takes the records held for it.
void TransferAsk();
// Every transfer forgotten (the client's screen built anew): nothing sent or received.
void ResetTransfers();
// Sends the record that is ready once its pause is over (called by every network poll and
// main loop pass, so the pacing never stops the program).
void TransferPoll();
// The server's answer to a tell (the text after "tell: "): a recipient who is not logged in
// ends the sending.
void TellAnswer(const char *text);
// The connection has ended: a reception in progress is marked incomplete.
void EndTransfers();
// The clock tick at which the record made ready goes out; -1 when none is waiting.
long RecordDue();

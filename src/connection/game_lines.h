// Interface of the routines that take game lines over from the line reader: following the
// server's games (game_tracking.h), receiving and sending games between players
// (game_transfer.h), and the game text.
#pragma once

#include "connection/game_tracking.h"
#include "shared/pubvar.h"

extern char from_player[17]; // the sender of the message being handled

// The handler of the line group "sendfile:".
void SendFile(char *s);
// Sends the next record of the game being sent (after each server prompt).
void SendRecord();
// A message from from_player that begins with the byte 1 and "send": a game record.
void ReceiveRecord(char *message);

// Interface of the tracking of the server's games: the "Game " lines, the look, observe, moves
// and refresh line groups, the user's own moves sent, and the questions of the main loop. (One
// server move and the handicap lines: server_move.h.)
#pragma once

#include "connection/server_move.h"
#include "gamemodel/game_record.h"

// A line that begins "Game ": a game created, a move or take-back, a game's end.
void DealGame(char *line);
// The handlers of the line groups "look:", "observe:" and "moves:"/"refresh:". The first call
// of a group (read_game 0) gets the text after the group's word; later ones whole lines.
void LookGame(char *line);
void ObserveGame(char *line);
void MovesRefreshRestart(char *line);

// Main loop: asks the "Game Over" questions of games that ended while lines were read.
void AskGameOver();
// The user's move on a game played on the server: sent ("H2-E2 12"), shown at once, and
// counted as the server's move only when the server's own line for it arrives.
void SendUserMove(GAME *gp, MOVE move);
// The server's prompt: the answer to a command is complete.
void GameAnswerEnd();
// A record is being released: nothing of the tracking may point at it any longer.
void GameRecordFreed(GAME *gp);

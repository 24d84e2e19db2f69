// Interface of the tracking of the server's games: the "Game " lines, the look, observe, moves
// and refresh line groups, one server move, handicap lines, and the user's own moves sent.
#pragma once

#include "gamemodel/game_record.h"

// A line that begins "Game ": a game created, a move or take-back, a game's end.
void DealGame(char *line);
// The handlers of the line groups "look:", "observe:" and "moves:"/"refresh:". The first call
// of a group (read_game 0) gets the text after the group's word; later ones whole lines.
void LookGame(char *line);
void ObserveGame(char *line);
void MovesRefreshRestart(char *line);
// Applies one server move in square text ("H2-E2") or "undo" to the game.
void XQNTMove(GAME *gp, const char *move);
// Acts on a handicap line ("ODDS KNIGHT", "ODDS TWO-KNIGHTS"); 1 when the line is one (it is
// then cut after the handicap's name), else 0. Acts only on a game without moves yet.
int OddsKnight(char *line, GAME *gp, int redraw);
// 1 when every character of text is a decimal digit (also for ""); 0 for null or otherwise.
int isnumber(const char *text);
// The text after its leading blanks and tabs.
char *SkipBlank(char *text);
const char *SkipBlank(const char *text);

// Main loop: asks the "Game Over" questions of games that ended while lines were read.
void AskGameOver();
// The user's move on a game played on the server: sent ("H2-E2 12"), shown at once, and
// counted as the server's move only when the server's own line for it arrives.
void SendUserMove(GAME *gp, MOVE move);
// The server's prompt: the answer to a command is complete.
void GameAnswerEnd();
// A record is being released: nothing of the tracking may point at it any longer.
void GameRecordFreed(GAME *gp);

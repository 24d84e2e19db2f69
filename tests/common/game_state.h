// Interface of the test helpers that start the client screen once and return the open games,
// the history, the screen and the pointer to a fresh start, and that build test games.
#pragma once

struct GAME;

// Frees and clears the five game records, the halves and the output history; the user is
// "tester" and offline.
void ResetGamesAndHistory();
// Once per test program: no event script, graphics, the history and the five game records.
void StartClientOnce();
// Clears the screen, frees the pointer's range and puts it at (100, 200) with no button held.
void ClearScreenAndPointer();
// Appends the move in square text ("H2-E2") after gp's cursor and makes it, as a game read
// from a file is built: without the rules, so test games may hold any moves of a piece.
void AppendMove(GAME *gp, const char *text);

// Interface of the test helpers that start the client screen once and return the open games,
// the history, the screen and the pointer to a fresh start.
#pragma once

// Frees and clears the five game records, the halves and the output history; the user is
// "tester" and offline.
void ResetGamesAndHistory();
// Once per test program: no event script, graphics, the history and the five game records.
void StartClientOnce();
// Clears the screen, frees the pointer's range and puts it at (100, 200) with no button held.
void ClearScreenAndPointer();

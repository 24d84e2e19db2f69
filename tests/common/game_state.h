// Interface of the test helper that returns the open games and the history to a fresh start.
#pragma once

// Frees and clears the five game records, the halves and the output history; the user is
// "tester" and offline.
void ResetGamesAndHistory();

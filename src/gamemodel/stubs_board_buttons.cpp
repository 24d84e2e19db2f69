// Placeholders for the board buttons whose units are not built yet: each only beeps.
#include "devices/input.h"
#include "gamemodel/board_window.h"

// Replaced by the game transfer between players when it is built.
void SendGame() {
    Beep();
}
// Replaced by the opening book's merging of a game when it is built.
void GBAddGame(GAME *) {
    Beep();
}

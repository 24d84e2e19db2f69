// Placeholders for the board buttons whose units are not built yet: each only beeps.
#include "devices/input.h"
#include "gamemodel/board_window.h"

// Replaced by the remark entry with scores when it is built.
void GameNote() {
    Beep();
}
// Replaced by the game transfer between players when it is built.
void SendGame() {
    Beep();
}
// Replaced by the book manager when it is built.
void FileManager(GAME *, int) {
    Beep();
}
// Replaced by the opening book's merging of a game when it is built.
void GBAddGame(GAME *) {
    Beep();
}

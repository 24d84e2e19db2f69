// The game buttons of the main row.
#include "gamemodel/game_buttons.h"

#include "connection/command_buttons.h"
#include "devices/input.h"

ASCIIBUTTON game_but[kGameButtons];

void InitialGameButton() {
    for (int k = 0; k < kGameButtons; k++) {
        char *label = button_buf + 4 * k; // 4 bytes of the label store each
        label[0] = 0;
        game_but[k] = ASCIIBUTTON{305 + 26 * k, 461, 329 + 26 * k, 479, label, 1, 0,
                                  0x1,          0,   GameButton,   1,   7};
        AsciiButton(&game_but[k], 0);
    }
}

void GameButton() {
    // A button without a game record behind it: the game records answer it once they exist.
    Beep();
}

// The game buttons of the main row: one for each game record, showing its number and state.
#include "gamemodel/game_buttons.h"

#include <cstdio>
#include <cstdlib>

#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "shared/pubvar.h"

ASCIIBUTTON game_but[kGameButtons];

namespace {
// Draws a button without changing which button is held.
void Draw(ASCIIBUTTON *b, int press) {
    ASCIIBUTTON *held = asc_button;
    AsciiButton(b, press);
    asc_button = held;
}
} // namespace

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
    if (!asc_button || asc_button < game_but || asc_button >= game_but + kGameButtons) return;
    const int k = (int)(asc_button - game_but);
    GAME *gp = game[k];
    if (!gp || gp->use == 0) {
        Draw(&game_but[k], 0);
        CreateEditGame(1);
        return;
    }
    if (gp->use != 1) return; // shown already
    Draw(&game_but[k], 0);
    GetScreenFlag();
    if (rg && !lg && total_game == 2) {
        gp->use = 3;
    } else {
        if (GAME *right = rg) {
            right->use = 1;
            ShowGameStatus(right, 1);
        }
        gp->use = 2;
    }
    ShowGame(gp);
    GetScreenFlag();
}

void ShowGameStatus(GAME *gp, int relabel) {
    if (!gp || gp->board_no < 0 || gp->board_no >= kGameButtons) return;
    ASCIIBUTTON &b = game_but[gp->board_no];
    char *label = button_buf + 4 * gp->board_no;
    b.s = label;
    if (gp->use == 0) {
        label[0] = 0;
    } else if (relabel == 1) {
        if (!label[0]) std::snprintf(label, 4, "%d", std::abs((int)gp->game));
        const bool away = (gp->type <= 1 && gp->xqnt_entry_now != gp->entry_now) || gp->use == 1 ||
                          (gp->type == 1 && 1 - gp->play_side == gp->total_xqnt_no % 2);
        if (away)
            b.color = gp->type == 2 || gp->type == 3 ? 1 : 12;
        else
            b.color = gp->type == 2 ? 1 : gp->type == 1 ? 14 : 15;
    }
    b.fill = gp->use == 2 || gp->use == 3 ? 3 : 7;
    Draw(&b, b.pressed);
}

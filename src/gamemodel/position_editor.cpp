// The position editor: pieces placed from a palette and moved or removed without the rules,
// the side to move chosen, and the position checked (piece counts, kings, the points each
// piece may stand on) before it becomes a new local game.
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/user_play.h"
#include "shared/setup_data.h"

namespace {

constexpr int kPanelColour = 3;    // the editor's panel over the board window's header
constexpr int kPanelRight = 302;   // right edge of the panel (from the window's left edge)
constexpr int kPanelBottom = 72;   //
constexpr int kPaletteRight = 230; // a press left of this and above kPaletteBottom picks a
constexpr int kPaletteBottom = 60; // palette piece
constexpr int kHalfSquares = 45;   // squares of the upper half (0..44)
constexpr int kLowerPalace = 63;   // squares from 45 on are looked up less this in the palace

const char *const kTooMany = "Too many pieces";
const char *const kNoKing = "King not found";
const char *const kBadPlace = "Piece position error";

bool Upper(int square) {
    return square < kHalfSquares;
}

// True when piece k may stand on square q, its own king's half being the upper one or not.
bool AllowedPoint(int k, int q, bool home_upper) {
    const int kind = piece_kind[k];
    const bool at_home = Upper(q) == home_upper;
    switch (kind) {
    case kKing: return at_home && palace[q] == 1;
    case kAdvisor: {
        const int index = q >= kHalfSquares ? q - kLowerPalace : q;
        return at_home && palace[q] == 1 && index % 2 == 1;
    }
    case kElephant: return at_home && (palace[q] == 2 || q == 22 || q == 67);
    case kPawn: {
        if (!at_home) return true; // across the river: anywhere
        const int rank = row[q];
        const bool rank_ok = home_upper ? (rank == 3 || rank == 4) : (rank == 5 || rank == 6);
        return rank_ok && col[q] % 2 == 0;
    }
    default: return true; // rooks, horses and cannons
    }
}

// The board redrawn with the mark on the square named, the pointer moved onto it.
void ShowFault(GAME *gp, const char *message, int square) {
    Response(150, 180, message, 0, 1);
    DrawGame(gp);
    if (square >= kOffBoard) return;
    const int sc = gp->color ? square : MirrorTurn(square);
    const int x = HalfX(gp) + kCellWidth * (sc % 9), y = kBoardTop + kCellHeight * (sc / 9);
    DrawMask(x, y, 0, setup.cursor_color, -1, 0);
    SetXY(x + 19, y + 18);
}

void DrawPanel(int x0, ASCIIBUTTON *buttons[4]) {
    HideMouse();
    setfillstyle(1, kPanelColour);
    bar(x0, 0, x0 + kPanelRight, kPanelBottom);
    ShowMouse();
    for (int k = 0; k < 7; k++) {
        DrawPiece(x0 + kCellWidth * k, 0, 2 * k + 1);
        DrawPiece(x0 + kCellWidth * k, 30, 2 * k + 17);
    }
    ShowString(x0 + 5, 58, "Right mouse: clear piece", 0);
    for (int i = 0; i < 4; i++) AsciiButton(buttons[i], 0);
}

// Polls until no mouse button is down.
void WaitRelease() {
    while (GetInput() >= 1 && input_key <= kMouseCodeMax) {
    }
}

// The game left its half while it was edited (a game of the server took the half): the
// editor gives up and the game keeps the position it had when editing began.
void GiveUp(GAME *gp, const uint8_t kept[kSquares]) {
    std::memcpy(gp->state, kept, kSquares);
    int square;
    if (!CheckEditPosition(gp, &square)) StoreEditPosition(gp);
    std::memcpy(gp->xqnt_state, gp->state, kSquares);
}

} // namespace

const char *CheckEditPosition(GAME *gp, int *square) {
    *square = kOffBoard;
    int found[14] = {};
    std::memset(gp->piece_pos, kOffBoard, sizeof gp->piece_pos);
    for (int q = 0; q < kSquares; q++) {
        const int p = gp->state[q];
        if (p > kPieces) gp->state[q] = 0; // no piece number: nothing stands there
        if (p == 0 || p > kPieces) continue;
        const int t = piece_font_kind[p];
        if (found[t] >= KindCapacity(t)) {
            *square = q;
            return kTooMany;
        }
        const int number = begin_piece[t] + found[t]++;
        gp->state[q] = (uint8_t)number;
        gp->piece_pos[number] = (uint8_t)q;
    }
    const int black_king = gp->piece_pos[1], red_king = gp->piece_pos[17];
    if (black_king >= kOffBoard || red_king >= kOffBoard) return kNoKing;
    if (Upper(black_king) == Upper(red_king)) {
        *square = black_king;
        return kBadPlace;
    }
    for (int k = 1; k <= kPieces; k++) {
        const int q = gp->piece_pos[k];
        if (q >= kOffBoard) continue;
        const bool home_upper = Upper(k <= 16 ? black_king : red_king);
        if (!AllowedPoint(k, q, home_upper)) {
            *square = q;
            return kBadPlace;
        }
    }
    return nullptr;
}

void StoreEditPosition(GAME *gp) {
    if (gp->piece_pos[17] < kOffBoard && Upper(gp->piece_pos[17])) {
        gp->color = gp->color ? 0 : 1;
        uint8_t turned[kSquares];
        for (int i = 0; i < kSquares; i++) turned[i] = gp->state[MirrorTurn(i)];
        std::memcpy(gp->state, turned, kSquares);
        for (int k = 1; k <= kPieces; k++)
            if (gp->piece_pos[k] < kOffBoard)
                gp->piece_pos[k] = (uint8_t)MirrorTurn(gp->piece_pos[k]);
    }
    gp->middle_end = gp->black_first == 1 || std::memcmp(gp->state, init_state, kSquares) != 0;
}

GAME *EditableGameUnderPointer() {
    if (asc_button) AsciiButton(asc_button, 0); // the button is done with: the dialog has the mouse
    GAME *gp = GameUnderPointer();
    if (!gp) {
        Beep();
        return nullptr;
    }
    if (gp->type == 5 || gp->type <= 1) {
        InsertHistory("Sorry: Z-Aduv or a playing game.", 12);
        return nullptr;
    }
    return gp;
}

void EditGame() {
    GAME *gp = EditableGameUnderPointer();
    if (!gp) return;
    if (gp->change && Response(150, 180, "Game not saved. Edit it ?", 1, 1) == 0) return;
    uint8_t kept[kSquares];
    std::memcpy(kept, gp->state, kSquares);
    const int8_t color = gp->color;
    FreeGame(gp);
    gp = CreateEditGame(0);
    if (!gp) return;
    gp->color = color;
    std::memcpy(gp->state, kept, kSquares);
    edit_game = 1;
    ShowGame(gp);

    const int x0 = HalfX(gp), half = x0 ? 1 : 0;
    ASCIIBUTTON clear_all{x0 + 232, 2, x0 + 303, 20, "ClearAll", 1, 0, 0x11, 0, nullptr, 0, 7};
    ASCIIBUTTON side_go{x0 + 232, 22, x0 + 303, 40, "Red go", 1, 0, 0x11, 0, nullptr, 0, 7};
    ASCIIBUTTON full{x0 + 232, 42, x0 + 272, 60, "Full", 1, 0, 0x11, 0, nullptr, 0, 7};
    ASCIIBUTTON ok{x0 + 274, 42, x0 + 303, 60, "OK", 1, 0, 0x11, 0, nullptr, 0, 7};
    ASCIIBUTTON *buttons[4] = {&clear_all, &side_go, &full, &ok};
    side_go.s = gp->black_first == 1 ? "Black go" : "Red go";
    DrawPanel(x0, buttons);

    for (;;) {
        GetInput();
        GetScreenFlag();
        if ((half ? rg : lg) != gp) {
            if (user_x0 != -1) CancelUserPlay();
            edit_game = 0;
            if (gp->use != 0) GiveUp(gp, kept);
            return;
        }
        if (UserPlayPending()) continue;
        if (user_click == 1) {
            UserPlay(); // the piece in hand follows the pointer
            continue;
        }
        if (!(pressed || input_key) || input_key > kMouseCodeMax) {
            if (input_key > kMouseCodeMax) Beep();
            continue;
        }
        if (Inside(&switch_but[half]) || Inside(&board_but[half])) continue;
        int x = mouse_x, y = mouse_y;
        GetXY(&x, &y);
        if (input_key == 1 && user_click == 0 && x >= x0 && x <= x0 + kPaletteRight &&
            y < kPaletteBottom) {
            edit_game = 2;
            UserPlay();
            continue;
        }
        int r;
        if ((r = Click(&ok)) != 0) {
            if (r != 1) continue;
            int square;
            if (const char *message = CheckEditPosition(gp, &square)) {
                ShowFault(gp, message, square);
                continue;
            }
            StoreEditPosition(gp);
            std::memcpy(gp->xqnt_state, gp->state, kSquares);
            edit_game = 0;
            ShowGame(gp);
            return;
        }
        if ((r = Click(&side_go)) != 0) {
            if (r != 1) continue;
            gp->black_first = gp->black_first == 1 ? 0 : 1;
            side_go.s = gp->black_first == 1 ? "Black go" : "Red go";
            AsciiButton(&side_go, 0);
            continue;
        }
        if ((r = Click(&clear_all)) != 0) {
            if (r == 1) {
                std::memset(gp->state, 0, kSquares);
                DrawGame(gp);
            }
            continue;
        }
        if ((r = Click(&full)) != 0) {
            if (r == 1) {
                std::memcpy(gp->state, init_state, kSquares);
                DrawGame(gp);
            }
            continue;
        }
        if (input_key != 0) {
            Beep();
            WaitRelease();
        }
    }
}

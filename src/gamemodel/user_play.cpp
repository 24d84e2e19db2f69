// Moving pieces with the mouse: the pick-up, the floating piece that follows the pointer (by
// dragging or by two clicks), the drop checked against the rules, and the move sent to the
// server in a game the user plays. The position editor uses the same path without the rules.
#include "gamemodel/user_play.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "devices/buttons.h"
#include "devices/game_sounds.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/legal.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "shared/play_settings.h"
#include "shared/setup_data.h"

int user_pce = 0;
int user_x0 = -1, user_y0 = -1;
char user_click = 0;
int x_old = 0, y_old = 0;
GAME *usermove_gp = nullptr;
char edit_game = 0;
uint8_t *temp_image = nullptr;
GAME *premove_gp = nullptr;
MOVE premove{};
void (*send_user_move)(GAME *, MOVE) = nullptr;

namespace {

constexpr int kBoardColour = 13;  // the board's colour: a press there is beside a piece
constexpr int kPaletteRed = 30;   // y of the palette's red row (the black row is at 0)
constexpr int kTopLimit = 63;     // the floating piece's centre stays within these rows
constexpr int kBottomLimit = 396; //
constexpr int kOffTop = 82;       // above this row, or below the next, the pointer is off the
constexpr int kOffBottom = 377;   // board
constexpr int kZaduvMarks = 50;   // entries whose opening-book mark a changed book game loses
// Said when a move on the user's turn is not sent because the board shows another position.
constexpr const char *kNotSent =
    "Not sent: your board is not at the game's position; Update returns to it";

int old_pos = kOffBoard; // the square the piece came from, 90 for a palette piece
int turn = kRed;         // side to move
int old_turn = kRed;     // side of the piece picked up
int prev_key = 0;        // the mouse code that picked the piece up
int out_of_board = 0;    // 1 while the pointer is above or below the board

int saved_x = -1, saved_y = -1;  // top-left of the screen kept in temp_image, -1 when none
uint8_t *origin_image = nullptr; // the cell the piece came from, as it was before the pick-up
bool origin_kept = false;        // origin_image holds that cell
bool hold_off = false; // a move ended with a button down: the rest of that press is used up

bool MouseDown() {
    return (input_key >= 1 && input_key <= kMouseCodeMax) || input_key == kInputCancel;
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The code of the press that holds the piece: this poll's buttons, else (a release) the code
// the held button keeps, else the code that picked the piece up.
int PressCode() {
    if (input_key >= 1 && input_key <= kMouseCodeMax) return (int)input_key;
    if (asc_button && asc_button->pressed) return asc_button->pressed;
    return prev_key;
}

// Screen cell (column, row) of square s of a game.
void CellOf(const GAME *gp, int s, int &k, int &j) {
    const int sc = gp->color ? s : MirrorTurn(s);
    k = sc % 9;
    j = sc / 9;
}

// The game as the piece was picked up. The piece stays in hand while moves arrive; the game
// leaving its half, being turned or freed abandons the move.
struct Taken {
    GAME *gp = nullptr;
    bool right = false; // on the right half
    int8_t use = 0, color = 0;
    int16_t entry_now = 0, hand_no = 0;
    uint8_t state[kSquares] = {};
} taken;

// True when the game a piece was taken from has moved, been turned or gone since.
bool TakenChanged() {
    GAME *gp = taken.gp;
    if (!gp) return false;
    GetScreenFlag();
    if ((taken.right ? rg : lg) != gp) return true;
    return gp->use != taken.use || gp->color != taken.color;
}

// True when the position shown has changed since the pick-up (a move arrived meanwhile).
bool PositionChanged() {
    const GAME *gp = taken.gp;
    return gp && (gp->entry_now != taken.entry_now || gp->hand_no != taken.hand_no ||
                  std::memcmp(gp->state, taken.state, kSquares) != 0);
}

void Save(int x1, int y1, int x2, int y2) {
    HideMouse();
    getimage(x1, y1, x2, y2, temp_image);
    ShowMouse();
    saved_x = x1;
    saved_y = y1;
}

// Puts back the screen under the floating piece.
void Restore() {
    if (saved_x < 0) return;
    HideMouse();
    putimage(saved_x, saved_y, temp_image, 0);
    ShowMouse();
    saved_x = saved_y = -1;
}

// The piece back on the cell (or palette place) it came from, exactly as the cell was; when
// moves arrived meanwhile, the board as it stands now.
void PutBack() {
    Restore();
    if (!origin_kept) return;
    if (PositionChanged() && old_pos < kOffBoard) {
        DrawGame(taken.gp);
        origin_kept = false;
        return;
    }
    HideMouse();
    putimage(x_old, y_old, origin_image, 0);
    ShowMouse();
    origin_kept = false;
}

void Reset() {
    user_x0 = user_y0 = -1;
    user_click = 0;
    // What is left of the press that ended the move reaches nothing else.
    hold_off = MouseDown();
    if (asc_button) AsciiButton(asc_button, 0);
    SetFullRange();
    user_pce = 0;
    pressed = 0;
    usermove_gp = nullptr;
    saved_x = saved_y = -1;
    origin_kept = false;
    taken.gp = nullptr;
    if (edit_game == 2) edit_game = 1;
}

void Take(GAME *gp, bool right) {
    taken.gp = gp;
    taken.right = right;
    taken.use = gp->use;
    taken.color = gp->color;
    taken.entry_now = gp->entry_now;
    taken.hand_no = gp->hand_no;
    std::memcpy(taken.state, gp->state, kSquares);
}

// The move is given up because its game changed: the screen under the piece comes back and
// whatever the half shows now is drawn again over it, so nothing is left half-drawn.
void Abandon() {
    const bool right = taken.right;
    GAME *was = taken.gp;
    Restore();
    GetScreenFlag();
    GAME *now = right ? rg : lg;
    if (now && now == was && edit_game)
        DrawGame(now);
    else if (now)
        ShowGame(now);
    else
        PrintString(2);
    Beep();
    Reset();
}

// True when the user's piece may be put down now as a premove: a game the user plays, the
// opponent to move, the board at the server's position, the left button, premoves on.
bool PremoveTime(const GAME *gp) {
    return play_settings.premove && !edit_game && gp->type == 1 && old_turn == gp->play_side &&
           turn != gp->play_side && gp->entry_now == gp->xqnt_entry_now && prev_key == 1;
}

// The floating piece drawn with its centre at (x, y), inverted when it cannot be put down.
void Float(int x, int y) {
    Save(x - 16, y - 15, x + 16, y + 15);
    DrawPiece(x - 16, y - 15, user_pce);
    if ((!edit_game && old_turn != turn && !(taken.gp && PremoveTime(taken.gp))) || out_of_board)
        DrawMask(x - 16, y - 15, 15, 0, 0, 1);
    user_x0 = x;
    user_y0 = y;
}

// Sends the user's move in a game played on the server: shown at once, counted as the server's
// move when the server's own line for it comes.
void SendMove(GAME *gp, const MOVE &m) {
    if (send_user_move) send_user_move(gp, m);
}

// The move the user's side could make on board now (as if it were its turn).
bool AllowedForUser(const GAME *gp, const uint8_t *board, int from, int to) {
    uint8_t copy[kSquares];
    std::memcpy(copy, board, kSquares);
    return MoveAllowedOn(copy, gp->play_side, from, to);
}

// gp's board drawn again, a piece in hand kept at the pointer.
void RedrawBoard(GAME *gp) {
    if (!gp || (gp->use != 2 && gp->use != 3)) return;
    const bool lifted = LiftCarried(gp);
    DrawGame(gp);
    if (lifted) CarriedBoardRedrawn(gp);
}

// The drop on square s (90: the piece is taken off the board in the editor).
void Drop(GAME *gp, int x0, int s) {
    Restore();
    if (old_pos < kOffBoard && gp->state[old_pos] != user_pce) {
        Abandon();
        return;
    }
    if (!edit_game && old_turn != turn) {
        PutBack();
        if (PremoveTime(gp) && !out_of_board && s < kOffBoard && s != old_pos &&
            AllowedForUser(gp, gp->state, old_pos, s)) {
            // Kept for the opponent's move; a new one takes the place of the old.
            GAME *was = premove_gp;
            premove_gp = gp;
            premove = MOVE{(uint8_t)user_pce, (uint8_t)old_pos, gp->state[s], (uint8_t)s};
            if (was && was != gp) RedrawBoard(was);
            Reset();
            RedrawBoard(gp);
            return;
        }
        Beep();
        Reset();
        return;
    }
    user_x0 = user_y0 = -1;
    if (edit_game) {
        if (s >= kOffBoard) {
            gp->state[old_pos] = 0; // taken off: its cell was cleared at the pick-up
        } else if (out_of_board) {
            PutBack();
        } else {
            if (old_pos < kOffBoard) gp->state[old_pos] = 0;
            gp->state[s] = (uint8_t)user_pce;
            int k, j;
            CellOf(gp, s, k, j);
            DrawCell(x0 + kCellWidth * k, kBoardTop + kCellHeight * j, j, k, 1);
            DrawPiece(x0 + kCellWidth * k, kBoardTop + kCellHeight * j, user_pce);
        }
        Reset();
        return;
    }
    const MOVE m{(uint8_t)user_pce, (uint8_t)old_pos, gp->state[s], (uint8_t)s};
    if (out_of_board || !Legal(gp, m)) {
        PutBack();
    } else if (gp->type == 1 && gp->play_side == turn && gp->entry_now == gp->xqnt_entry_now &&
               prev_key == 1) {
        SendMove(gp, m);
        PlayMoveSound(gp->xqnt_state, 1 - turn, m.t_pce != 0);
    } else {
        // A move meant for the server on the user's turn, made on a board stepped away from
        // the game: kept as analysis, and the user is told at once.
        if (gp->type == 1 && prev_key == 1 && gp->entry_now != gp->xqnt_entry_now &&
            SideToMove(gp->black_first, gp->xqnt_no) == gp->play_side)
            InsertHistory(kNotSent, 12);
        PlayOwnMove(gp, m);
        PlayMoveSound(gp->state, SideToMove(gp), m.t_pce != 0);
    }
    Reset();
}

} // namespace

void PlayOwnMove(GAME *gp, const MOVE &m) {
    if (gp->type == 5) {
        gp->type = 3;
        gb_game = nullptr;
        ShowGame(gp);
        for (int i = 0; i < kZaduvMarks; i++) gp->current_branch_abc[i] &= (int8_t)0xF0;
        InsertHistory("Please reload Z-Aduv again.", 12);
    }
    ForwardMove(gp, m, 0);
}

namespace {

void PickUp(GAME *gp, int x, int y, int x0, int j, int k, int s, int code) {
    if (!edit_game && code == 2 && premove_gp == gp) {
        // A right click on the board takes the premove back.
        Reset();
        CancelPremove("Premove cancelled.");
        return;
    }
    out_of_board = 0;
    old_pos = s;
    old_turn = turn;
    if (edit_game == 2) {
        k = std::min(k, 6);
        if (y < kPaletteRed) {
            user_pce = 2 * k + 1;
            y_old = 0;
        } else {
            user_pce = 2 * k + 17;
            y_old = kPaletteRed;
        }
        old_pos = kOffBoard;
    } else {
        user_pce = gp->state[s];
        if (user_pce == 0 || getpixel(x, y) == kBoardColour) {
            if (!edit_game && code == 2) {
                FullScreen();
                Reset();
            } else {
                Beep();
                Reset();
            }
            return;
        }
        if (!edit_game) {
            old_turn = side[user_pce];
            if (old_turn == turn && !Legal(gp, MOVE{0, (uint8_t)s, 0, 255})) {
                Beep();
                Reset();
                return;
            }
        }
        y_old = kBoardTop + kCellHeight * j;
    }
    x_old = x0 + kCellWidth * k;
    HideMouse();
    getimage(x_old, y_old, x_old + kCellWidth - 1, y_old + kCellHeight - 1, origin_image);
    ShowMouse();
    origin_kept = true;
    if (edit_game != 2) DrawCell(x_old, y_old, j, k, 1);
    Save(x_old, y_old, x_old + kCellWidth - 1, y_old + kCellHeight - 1);
    DrawPiece(x_old, y_old, user_pce);
    SetXY(x_old + 16, y_old + 15);
    user_click = 1;
    prev_key = code;
    user_x0 = x_old + 16;
    user_y0 = y_old + 15;
    Take(gp, x0 != 0);
    if (edit_game == 1 && code == 2) {
        Drop(gp, x0, kOffBoard);
        return;
    }
    if (!edit_game && old_turn != turn && !PremoveTime(gp))
        DrawMask(x_old, y_old, 15, 0, 0, 1); // not the side to move: it cannot be put down
}

// The pointer's range while a piece is in hand: the board of its half, inside the hot area
// (leaving the hot area would end the press that carries the piece).
void PointerRange(int x0, int right, int &lo_x, int &hi_x, int &lo_y, int &hi_y) {
    lo_x = x0 + 16;
    hi_x = x0 + 283;
    lo_y = kTopLimit;
    hi_y = kBottomLimit;
    const ASCIIBUTTON &area = board_but[right];
    if (area.y2 > area.y1) {
        lo_x = std::max(lo_x, area.x1);
        hi_x = std::min(hi_x, area.x2);
        lo_y = std::max(lo_y, area.y1);
        hi_y = std::min(hi_y, area.y2);
    }
}

} // namespace

void AllocateUserPlay() {
    if (!temp_image) temp_image = GetImage(0, 0, 34, 31);
    if (!origin_image) origin_image = GetImage(0, 0, kCellWidth - 1, kCellHeight - 1);
}

void UserPlay() {
    if (!temp_image || !origin_image) AllocateUserPlay();
    const bool two_click = setup.double_click != 0;
    bool in_hand = user_x0 != -1;
    if (hold_off) {
        if (!MouseDown()) hold_off = false;
        return;
    }
    if (in_hand && TakenChanged()) {
        Abandon();
        return;
    }
    // 1. A cancelled press, or a press with both buttons.
    const int code = PressCode();
    if (input_key == kInputCancel || (!edit_game && user_click != 2 && code != 1 && code != 2)) {
        if (in_hand) PutBack();
        Beep();
        Reset();
        return;
    }
    // 2. The pointer, kept on the board of the piece's half while it is carried.
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    const bool right = in_hand ? x_old >= kHalfWidth : x > kHalfWidth;
    const int x0 = right ? kHalfWidth : 0;
    if (in_hand) {
        int lo_x, hi_x, lo_y, hi_y;
        PointerRange(x0, right, lo_x, hi_x, lo_y, hi_y);
        SetMouseXRange(lo_x, hi_x);
        SetMouseYRange(lo_y, hi_y);
        const int kx = std::clamp(x, lo_x, hi_x), ky = std::clamp(y, lo_y, hi_y);
        if (kx != x || ky != y) SetXY(kx, ky);
        x = kx;
        y = ky;
    }
    if (x == user_x0 && y == user_y0 && (MouseDown() || user_click == 2) && !two_click) return;
    // 3. The game and the square under the pointer, never beyond the grid.
    GetScreenFlag();
    GAME *gp = right ? rg : lg;
    if (!gp) {
        if (in_hand) PutBack();
        Beep();
        Reset();
        return;
    }
    usermove_gp = gp;
    const int k = std::clamp(FloorDiv(x - x0, kCellWidth), 0, 8);
    const int j = std::clamp(FloorDiv(y - kBoardTop, kCellHeight), 0, 9);
    int s = 9 * j + k;
    if (gp->color == 0) s = MirrorTurn(s);
    turn = SideToMove(gp);
    // 4. A release ends a drag.
    if ((input_key == 0 && !two_click) || user_click > 3) {
        if (in_hand) {
            Drop(gp, x0, s);
        } else {
            Beep();
            Reset();
        }
        return;
    }
    // 5. The pick-up.
    if (!in_hand) {
        PickUp(gp, x, y, x0, j, k, s, code);
        if (user_x0 == -1 || edit_game != 2) return;
        in_hand = true; // a palette piece is carried onto the board at once
        int lo_x, hi_x, lo_y, hi_y;
        PointerRange(x0, right, lo_x, hi_x, lo_y, hi_y);
        SetMouseXRange(lo_x, hi_x);
        SetMouseYRange(lo_y, hi_y);
        x = std::clamp(user_x0, lo_x, hi_x);
        y = std::clamp(user_y0, lo_y, hi_y);
        SetXY(x, y);
    }
    // 6. The carry.
    if (user_pce == 0) {
        Beep();
        Reset();
        return;
    }
    out_of_board = y < kOffTop || y > kOffBottom;
    const bool down = MouseDown();
    if (user_click == 1 && !down) {
        user_click = 2;
        if (asc_button) AsciiButton(asc_button, 0); // the piece stays in hand without the button
    } else if (user_click == 2 && down) {
        if ((int)input_key != prev_key) {
            PutBack();
            Beep();
            Reset();
            return;
        }
        user_click = 3;
    } else if (user_click == 3 && !down) {
        Drop(gp, x0, s);
        return;
    }
    if (x != user_x0 || y != user_y0) {
        Restore();
        Float(x, y);
    }
}

bool LiftCarried(GAME *gp) {
    if (!user_pce || usermove_gp != gp || user_x0 < 0 || !temp_image || saved_x < 0) return false;
    HideMouse();
    putimage(saved_x, saved_y, temp_image, 0);
    ShowMouse();
    return true;
}

void CancelPremove(const char *word) {
    GAME *gp = premove_gp;
    if (!gp) return;
    premove_gp = nullptr;
    RedrawBoard(gp);
    if (word) InsertHistory(word, 12);
}

void PlayPremove(GAME *gp) {
    if (!gp || premove_gp != gp) return;
    MOVE m = premove;
    premove_gp = nullptr;
    RedrawBoard(gp);
    if (gp->type != 1 || SideToMove(gp->black_first, gp->xqnt_no) != gp->play_side) return;
    char text[8];
    MoveSquareText(m, text);
    if (gp->xqnt_state[m.f_pos] != m.f_pce ||
        !AllowedForUser(gp, gp->xqnt_state, m.f_pos, m.t_pos)) {
        ArgHis(12, "Premove %s dropped: not legal now", text);
        return;
    }
    m.t_pce = gp->xqnt_state[m.t_pos];
    const bool lifted = LiftCarried(gp);
    SendMove(gp, m);
    PlayMoveSound(gp->xqnt_state, 1 - gp->play_side, m.t_pce != 0);
    if (lifted) CarriedBoardRedrawn(gp);
}

GameSound SoundOfMove(const uint8_t *board, int to_move, bool capture) {
    if (KingInCheck(board, to_move) >= 0) return GameSound::kCheck;
    return capture ? GameSound::kCapture : GameSound::kMove;
}

void PlayMoveSound(const uint8_t *board, int to_move, bool capture) {
    PlayGameSound(SoundOfMove(board, to_move, capture));
}

void CarriedBoardRedrawn(GAME *gp) {
    if (!user_pce || user_x0 < 0 || taken.gp != gp) return;
    if (old_pos < kOffBoard && gp->state[old_pos] == user_pce && gp->use == taken.use) {
        int k, j;
        CellOf(gp, old_pos, k, j);
        DrawCell(x_old, y_old, j, k, 1); // the piece is in hand, not on its cell
    }
    turn = SideToMove(gp);
    Float(user_x0, user_y0);
}

void CancelUserPlay() {
    if (user_x0 == -1 && user_click == 0 && user_pce == 0) return;
    if (TakenChanged()) {
        Abandon();
        return;
    }
    PutBack();
    Beep();
    Reset();
}

int UserPlayPending() {
    if (hold_off) {
        if (MouseDown()) return 1;
        hold_off = false;
        // The hot area that took the press is released as well.
        for (ASCIIBUTTON &b : board_but)
            if (asc_button == &b) AsciiButton(&b, 0);
        return input_key == 0 ? 1 : 0;
    }
    if (user_click == 0) return 0;
    if (TakenChanged()) {
        Abandon();
        return 1;
    }
    if (setup.double_click) {
        UserPlay();
        return 1;
    }
    // A drag whose press has ended without a drop (the hot area let it go).
    if (!edit_game && !board_but[0].pressed && !board_but[1].pressed) {
        CancelUserPlay();
        return 1;
    }
    return 0;
}

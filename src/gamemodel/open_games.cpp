// The five game records, their ring of games in use, and the games shown on the two halves.
#include "gamemodel/open_games.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/game_sounds.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_buttons.h"
#include "gamemodel/position.h"
#include "gamemodel/user_play.h"
#include "platform/platform.h"
#include "shared/play_settings.h"
#include "shared/pubvar.h"

GAME *game[kMaxGames];
int total_game = 0;
GAME *rg = nullptr;
GAME *lg = nullptr;
GAME *new_gp = nullptr;
GAME *gb_game = nullptr;
GAME *note_gp = nullptr;
char show_game = 1;
char game_date[61];
void (*game_record_freed)(GAME *) = nullptr;
void (*send_command)(const char *) = nullptr;

namespace {

constexpr int kLowTimeSound = 10; // seconds left on the user's clock when a warning sounds
constexpr int kLeftUse = 3, kRightUse = 2, kHiddenUse = 1; // use of a record in use
constexpr int kSubjectMax = 49;                            // bytes of a subject made by default

bool Shown(const GAME *gp) {
    return gp && (gp->use == kLeftUse || gp->use == kRightUse);
}

// Clears the half a game was shown on (use 3 left, 2 right) to black.
void ClearHalf(int use) {
    const int x0 = use == kRightUse ? kHalfWidth : 0;
    HideMouse();
    setfillstyle(1, 0);
    bar(x0, 0, x0 + kHalfWidth - 1, 382);
    ShowMouse();
}

// The mouse code of the board button being clicked (1 left, 2 right, 4 both).
int PressCode() {
    return asc_button ? asc_button->pressed : pressed;
}

// The first hidden game met walking the ring from gp (forward, or backward with back), or null.
GAME *HiddenAfter(GAME *gp, bool back) {
    GAME *p = gp;
    for (int i = 0; i < kMaxGames; i++) {
        p = back ? PreviousGame(p) : p->next;
        if (!p || p == gp) return nullptr;
        if (p->use == kHiddenUse) return p;
    }
    return nullptr;
}

// The pointer to the same place on the other half.
void PointerToOtherHalf() {
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    SetXY(x <= kHalfWidth ? x + kHalfWidth : x - kHalfWidth, y);
}

// The full-width view of the output window hides the shown games for the moment.
int kept_use[kMaxGames]; // use of each record before the view, 0 when it was not shown
void HideBoards(int hide) {
    for (int j = 0; j < kMaxGames; j++) {
        GAME *gp = game[j];
        if (!gp) continue;
        if (hide) {
            kept_use[j] = Shown(gp) ? gp->use : 0;
            if (kept_use[j]) gp->use = kHiddenUse;
        } else {
            if (kept_use[j] && gp->use != 0) gp->use = (int8_t)kept_use[j];
            kept_use[j] = 0;
        }
    }
    GetScreenFlag();
}

void TodaysDate() {
    if (game_date[0]) return;
    plat::DateTime t = plat::Now();
    std::snprintf(game_date, sizeof game_date, "%04d-%02d-%02d", t.year, t.month, t.day);
}

} // namespace

void AllocateGames() {
    for (GAME *&gp : game) {
        if (gp) continue;
        gp = static_cast<GAME *>(std::calloc(1, sizeof(GAME)));
        if (!gp) Over("Out of memory\n");
    }
    InitialBoardButtons();
    screen_flag_refresh = GetScreenFlag;
    hide_boards = HideBoards;
}

GAME *AllocGame() {
    int j = 0;
    while (j < kMaxGames && (!game[j] || game[j]->use != 0)) j++;
    if (j == kMaxGames) {
        InsertHistory("Too many loaded games!", 12);
        Beep();
        read_game = -1;
        return nullptr;
    }
    GAME *gp = game[j];
    // A record taken before and never registered may still hold a remark block.
    if (gp->remark) Cfarfree(gp->remark);
    std::memset(gp, 0, sizeof(GAME));
    std::strcpy(gp->result, "Unknown");
    gp->board_no = (int8_t)j;
    InsertBeginEnd(gp, 0, 1);
    return gp;
}

void CreateGame(GAME *gp) {
    if (!gp) Over("GP");
    StartPosition(gp, 1);
    gp->color = gp->play_side;
    gp->timer = (int32_t)GameClockSeconds();
    new_gp = gp;
    AddGame(gp, 0);
    if (show_game) ShowGame(gp);
}

GAME *CreateEditGame(int show) {
    GAME *gp = AllocGame();
    if (!gp) return nullptr;
    std::snprintf(gp->red, sizeof gp->red, "%s", my_name);
    std::snprintf(gp->black, sizeof gp->black, "%s", my_name);
    gp->read_game_from_server = 0;
    gp->red_time = gp->black_time = 0;
    gp->red_rating = gp->black_rating = 0;
    gp->type = 3;
    gp->play_side = 1;
    gp->game = (int8_t)(-(gp->board_no + 1));
    show_game = (char)show;
    CreateGame(gp);
    show_game = 1;
    return gp;
}

void AddGame(GAME *gp, int name_only) {
    if (!gp) Over("GP");
    if (!gp->date[0]) {
        TodaysDate();
        std::snprintf(gp->date, sizeof gp->date, "%s", game_date);
    }
    if (!gp->subject[0]) {
        char s[200];
        std::snprintf(s, sizeof s, "%s.%s.%d.%s", gp->red, gp->black, std::abs((int)gp->game),
                      gp->date);
        const int n = Big5Prefix(s, kSubjectMax);
        std::memcpy(gp->subject, s, (size_t)n);
        gp->subject[n] = 0;
    }
    if (name_only == 1) return;
    InsertRemark(gp, &gp->remark_index[0], "");
    if (gp->use != 0) {
        // Already on the ring: registering it twice would count it twice.
        GetScreenFlag();
        return;
    }
    total_game++;
    GAME *right = FindUse(kRightUse), *left = FindUse(kLeftUse);
    if (total_game == 1) {
        gp->use = kRightUse;
        gp->next = gp;
    } else if (total_game == 2 && right && !left) {
        gp->use = kLeftUse;
        gp->next = right;
        right->next = gp;
    } else {
        gp->use = kRightUse;
        GAME *before = right ? right : left ? left : FindUse(kHiddenUse);
        if (right) {
            right->use = kHiddenUse;
            ShowGameStatus(right, 1);
        }
        if (!before) Over("GP");
        GAME *prev = PreviousGame(before);
        if (!prev) Over("Previous");
        prev->next = gp;
        gp->next = before;
    }
    GetScreenFlag();
}

void FreeGame(GAME *gp) {
    if (!gp) Over("GP NULL");
    if (game_record_freed) game_record_freed(gp); // the tracking of the server's games lets go
    if (usermove_gp == gp && (user_pce != 0 || user_x0 != -1)) CancelUserPlay();
    if (gp->remark) {
        Cfarfree(gp->remark);
        gp->remark = nullptr;
    }
    const int u = gp->use;
    if (u != 0) total_game--;
    gp->use = 0;
    if (gp == note_gp && command_mode > 15) {
        note_gp = nullptr;
        command_mode = 0;
        ChangePrompt(kServerPrompt, 2);
    }
    const bool on_half = u == kLeftUse || u == kRightUse;
    if (total_game == 0) {
        gp->next = nullptr;
        if (on_half && show_game) {
            ClearHalf(u);
            PrintString(2);
        }
    } else if (u != 0) {
        GAME *prev = PreviousGame(gp);
        GAME *after = gp->next;
        if (prev && prev != gp) prev->next = after;
        gp->next = nullptr;
        if (on_half) {
            GAME *heir = nullptr, *p = after;
            for (int i = 0; i < kMaxGames && p && p != gp && !heir; i++, p = p->next)
                if (p->use == kHiddenUse) heir = p;
            if (heir) {
                heir->use = (int8_t)u;
                GetScreenFlag();
                ShowGame(heir);
            } else if (show_game) {
                ClearHalf(u);
                PrintString(2);
            }
        }
    }
    GetScreenFlag();
    ShowGameStatus(gp, 1);
    if (gp->type == 5) gb_game = nullptr;
}

GAME *FindUse(int u) {
    GAME *first = nullptr;
    int count = 0;
    for (GAME *gp : game) {
        if (!gp || gp->use != u) continue;
        if (!first) first = gp;
        count++;
    }
    // Only a half can be claimed twice; several free or hidden records are normal.
    if ((u == kLeftUse || u == kRightUse) && count >= 2) Over("Board");
    return count >= 1 && count < kMaxGames ? first : nullptr;
}

GAME *FindGame(int n) {
    for (GAME *gp : game)
        if (gp && gp->use != 0 && gp->game == n) return gp;
    return nullptr;
}

GAME *PreviousGame(GAME *gp) {
    if (!gp) Over("Previous");
    GAME *p = gp;
    for (int i = 0; i < kMaxGames; i++) {
        if (!p) return nullptr;
        if (p->next == gp) return p;
        p = p->next;
        if (p == gp) return nullptr;
    }
    return nullptr;
}

void GetScreenFlag() {
    lg = FindUse(kLeftUse);
    rg = FindUse(kRightUse);
    screen_flag = (lg ? 3 : 0) + (rg ? 2 : 0);
    // With the move list on, the half beside a single board lists its game.
    window_panel = play_settings.move_list && (screen_flag == 2 || screen_flag == 3)
                       ? 5 - screen_flag
                       : 0;
}

GAME *GameUnderPointer() {
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    GetScreenFlag();
    return x <= kHalfWidth ? lg : rg;
}

void NextBoard() {
    GAME *c = GameUnderPointer();
    if (!c) return;
    if (total_game <= 1) {
        Beep();
        return;
    }
    GAME *found = HiddenAfter(c, PressCode() == 2);
    if (!found) {
        PointerToOtherHalf();
        return;
    }
    found->use = c->use;
    c->use = kHiddenUse;
    ShowGameStatus(c, 1);
    GetScreenFlag();
    ShowGame(found);
}

void ChangeBoard() {
    GAME *c = GameUnderPointer();
    if (!c) return;
    GAME *o = c->use == kRightUse ? lg : rg;
    const int t = c->use == kRightUse ? kLeftUse : kRightUse;
    GAME *hidden = PressCode() == 2 ? HiddenAfter(c, false) : nullptr;
    if (!hidden) {
        ClearHalf(c->use);
        PointerToOtherHalf();
    } else {
        hidden->use = c->use;
        ShowGameStatus(hidden, 1);
    }
    if (o) {
        o->use = kHiddenUse;
        ShowGameStatus(o, 1);
    }
    c->use = (int8_t)t;
    PrintString(2);
    if (lg) ShowGame(lg);
    if (rg) ShowGame(rg);
}

void HideBoard() {
    GAME *c = GameUnderPointer();
    if (!c) return;
    const int code = PressCode();
    if (code == 2 && total_game > 1) {
        if (GAME *h = HiddenAfter(c, false)) {
            h->use = c->use;
            c->use = kHiddenUse;
            GetScreenFlag();
            ShowGame(h);
            ShowGameStatus(c, 1);
            return;
        }
    }
    if (total_game > 1) {
        if (c->use == kRightUse ? lg : rg) PointerToOtherHalf();
    } else {
        const ASCIIBUTTON &b = game_but[c->board_no];
        SetXY((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    }
    ClearHalf(c->use);
    c->use = kHiddenUse;
    PrintString(2);
    GetScreenFlag();
    ShowGameStatus(c, 1);
}

void CloseBoard() {
    GAME *c = GameUnderPointer();
    if (!c) return;
    if (c->type == 0 || c->type == 1) {
        char cmd[32];
        std::snprintf(cmd, sizeof cmd, "%s %d", c->type == 0 ? "observe" : "adjourn", c->game);
        InsertHistory(cmd, 14);
        std::strcat(cmd, "\n");
        if (send_command) send_command(cmd);
        return;
    }
    if (c->change &&
        !Response(c->use == kRightUse ? kHalfWidth : 0, 375, "Game not saved, quit it ?", 1, 1))
        return;
    FreeGame(c);
}

void RedrawOpenGames() {
    GetScreenFlag();
    for (GAME *gp : game) {
        if (!gp || gp->use == 0) continue;
        if (gp->use == kHiddenUse)
            ShowGameStatus(gp, 1);
        else
            ShowGame(gp);
    }
}

long GameClockSeconds() {
    return (long)(plat::Ticks() / plat::kTicksPerSecond);
}

void CountDownClocks() {
    const long now = GameClockSeconds();
    for (GAME *gp : game) {
        if (!gp || gp->use == 0 || gp->type > 1 || gp->type < 0) continue;
        const long d = std::labs(now - (long)gp->timer);
        if (d == 0) continue;
        int32_t &left = gp->total_xqnt_no % 2 ? gp->black_time : gp->red_time;
        const int32_t before = left;
        left -= (int32_t)d;
        // The user's own clock in a game played: a warning as it reaches the last seconds.
        const int mover = gp->total_xqnt_no % 2 ? 0 : 1;
        if (gp->type == 1 && mover == gp->play_side && before > kLowTimeSound &&
            left <= kLowTimeSound && left >= 0)
            PlayGameSound(GameSound::kLowTime);
        ShowTime(gp);
        gp->timer = (int32_t)now;
    }
}

// The board window of a half: its header panel with players, ratings and clocks, its buttons
// and its scroll bar, and the events they take.
#include "gamemodel/board_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "chinesetext/chinese_font.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "gamemodel/user_play.h"
#include "shared/setup_data.h"

ASCIIBUTTON close_but[2], update_but[2], note_but[2], save_game_but[2], gsave_but[2],
    left_right_but[2], hide_but[2], switch_but[2], edit_but[2], print_but[2], send_but[2],
    header_but[2], list_but[2], next_but[2], game_scroll_but[2], game_bar_but[2], board_but[2];
ASCIIBUTTON game_up_but[4], game_down_but[4];
ASCIIBUTTON *game_board_but_ptr[2][kBoardButtons + 1];

void (*game_note_f)() = nullptr;
void (*print_game_f)() = nullptr;
void (*send_game_f)() = nullptr;
void (*file_manager_f)(GAME *, int) = nullptr;
void (*gb_add_game_f)(GAME *) = nullptr;

namespace {

constexpr int kBoardColour = 13; // the board and the strips around it
constexpr int kNameBytes = 14;   // bytes of a player's name that fit before the ratings
constexpr int kLowTime = 30;     // seconds below which a live clock is drawn in the warning colour
constexpr int kL = 0x1, kLR = 0x11, kLRB = 0x111; // accepted mouse codes
const char *const kTypeLabel[6] = {"Obse", "Play", "Look", "Edit", "CPU", "BOOK"};

char thumb_label[2][8]; // the label of each half's thumb: the variation's number, or empty

int Half(const GAME *gp) {
    return gp->use == 2 ? 1 : 0;
}

bool Shown(const GAME *gp) {
    return gp && (gp->use == 2 || gp->use == 3);
}

void Fill(int colour, int x1, int y1, int x2, int y2) {
    setfillstyle(1, colour);
    bar(x1, y1, x2, y2);
}

// Draws a button without changing which button is held.
void Draw(ASCIIBUTTON *b, int press) {
    ASCIIBUTTON *held = asc_button;
    AsciiButton(b, press);
    asc_button = held;
}

// Shows a name at most kNameBytes long, never half a Big5 character.
void ShowName(int x, int y, const char *name, int colour) {
    char s[sizeof GAME::red];
    int n = Big5Prefix(name, kNameBytes);
    if (n >= (int)sizeof s) n = (int)sizeof s - 1;
    std::memcpy(s, name, (size_t)n);
    s[n] = 0;
    ShowString(x, y, s, colour);
}

ASCIIBUTTON Button(int x1, int y1, int x2, int y2, const char *s, int key, void (*f)(),
                   int colour) {
    return ASCIIBUTTON{x1, y1, x2, y2, s, 1, 0, key, 0, f, (char)colour, 7};
}

// Seconds as "MM:SS"; a clock below zero shows 00:00.
void Clock(char *out, size_t size, long t) {
    if (t < 0) t = 0;
    std::snprintf(out, size, "%02ld:%02ld", t / 60, t % 60);
}

// The buttons' actions that the layers above provide.
void GameNote() {
    if (game_note_f) game_note_f();
}
void PrintGame() {
    if (print_game_f) print_game_f();
}
void SendGame() {
    if (send_game_f) send_game_f();
}

} // namespace

void InitialBoardButtons() {
    for (int h = 0; h < 2; h++) {
        const int d = kHalfWidth * h;
        close_but[h] = Button(2 + d, 1, 44 + d, 17, "Quit", kL, CloseBoard, 0);
        update_but[h] = Button(48 + d, 1, 102 + d, 17, "Update", kLR, UpdateGame, 1);
        note_but[h] = Button(105 + d, 1, 145 + d, 17, "Note", kLR, GameNote, 1);
        save_game_but[h] = Button(148 + d, 1, 190 + d, 17, "File", kLR, LoadSaveGame, 0);
        gsave_but[h] = Button(193 + d, 1, 247 + d, 17, "G-Save", kLR, nullptr, 0);
        left_right_but[h] = Button(250 + d, 1, 285 + d, 17, "L R", kLR, ChangeBoard, 1);
        hide_but[h] = Button(288 + d, 1, 302 + d, 33, "\x19\x18", kLR, HideBoard, 0);
        hide_but[h].show = -1;
        switch_but[h] = Button(305 + d, 0, 319 + d, 74, "RB", kL, SwitchColor, 0);
        switch_but[h].show = -1;
        edit_but[h] = Button(2 + d, 19, 44 + d, 35, "Edit", kLR, EditGame, 0);
        print_but[h] = Button(48 + d, 19, 100 + d, 35, "Print", kLR, PrintGame, 0);
        send_but[h] = Button(103 + d, 19, 143 + d, 35, "Send", kLR, SendGame, 0);
        header_but[h] = Button(146 + d, 19, 200 + d, 35, "Header", kLR, Header, 0);
        list_but[h] = Button(203 + d, 19, 244 + d, 35, "List", kLR, ListGame_, 0);
        next_but[h] = Button(248 + d, 19, 285 + d, 35, "Next", kLR, NextBoard, 1);
        // The arrows: 0 and 2 the left half's top and bottom pair, 1 and 3 the right half's.
        game_up_but[h] = Button(301 + d, 75, 319 + d, 94, "\x1E", kLRB, ForwardBackward, 1);
        game_down_but[h] =
            Button(301 + d, h ? 94 : 95, 319 + d, 114, "\x1F", kLRB, ForwardBackward, 1);
        game_up_but[2 + h] = Button(301 + d, 342, 319 + d, 361, "\x1E", kLRB, ForwardBackward, 1);
        game_down_but[2 + h] = Button(301 + d, 362, 319 + d, 381, "\x1F", kLRB, ForwardBackward, 1);
        game_scroll_but[h] = Button(301 + d, 115, 319 + d, 341, "", kLRB, ForwardBackward, 0);
        game_scroll_but[h].show = 3;
        thumb_label[h][0] = 0;
        game_bar_but[h] =
            Button(301 + d, 115, 319 + d, 134, thumb_label[h], kLRB, ForwardBackward, 15);
        game_bar_but[h].show = 2;
        board_but[h] = Button(1 + d, 71, 298 + d, 381, "", h ? kLRB : kLR, UserPlay, 0);
        board_but[h].show = 0;
        for (ASCIIBUTTON *b :
             {&game_up_but[h], &game_down_but[h], &game_up_but[2 + h], &game_down_but[2 + h],
              &game_scroll_but[h], &game_bar_but[h], &board_but[h]})
            b->now = 1;
        ASCIIBUTTON *const order[kBoardButtons] = {
            &left_right_but[h],  &close_but[h],       &next_but[h],          &update_but[h],
            &list_but[h],        &switch_but[h],      &board_but[h],         &game_up_but[h],
            &game_down_but[h],   &game_up_but[2 + h], &game_down_but[2 + h], &game_bar_but[h],
            &game_scroll_but[h], &hide_but[h],        &note_but[h],          &save_game_but[h],
            &edit_but[h],        &print_but[h],       &send_but[h],          &header_but[h]};
        for (int i = 0; i < kBoardButtons; i++) game_board_but_ptr[h][i] = order[i];
        game_board_but_ptr[h][kBoardButtons] = nullptr;
    }
}

// The buttons are in place before start-up too, so that a window can be drawn at any time.
static const bool buttons_placed = (InitialBoardButtons(), true);

int HalfX(const GAME *gp) {
    (void)buttons_placed;
    return gp && gp->use == 2 ? kHalfWidth : 0;
}

void ShowGame(GAME *gp) {
    if (!Shown(gp)) return;
    const int h = Half(gp), x0 = HalfX(gp);
    HideMouse();
    gp->bar_y = -1;
    ShowGameHeader(gp);
    Fill(kBoardColour, x0, 73, x0 + 300, 78);
    const char face = gp->type == 5 ? 3 : 7;
    for (ASCIIBUTTON *b :
         {&game_up_but[h], &game_down_but[h], &game_up_but[2 + h], &game_down_but[2 + h]})
        b->fill = face;
    const bool stop = gp->send || gp->receive;
    send_but[h].s = stop ? "Stop" : "Send";
    send_but[h].color = stop ? 15 : 0;
    for (ASCIIBUTTON **b = game_board_but_ptr[h]; *b; b++)
        Draw(*b, *b == &game_scroll_but[h] ? -2 : 0);
    Draw(&gsave_but[h], 0);
    Draw(&send_but[h], 0);
    DrawGame(gp);
    Fill(kBoardColour, x0, 378, x0 + 297, 381);
    Fill(kBoardColour, x0 + 296, 73, x0 + 300, 381);
    ScrollBar(gp);
    ShowGameStatus(gp, 1);
    ShowMouse();
}

void ShowGameHeader(GAME *gp) {
    if (!Shown(gp)) return;
    const int x0 = HalfX(gp);
    HideMouse();
    Fill(setup.upper_board_color, x0, 0, x0 + 319, 73);
    char title[16];
    const int type = gp->type;
    std::snprintf(title, sizeof title, "%s %d", type >= 0 && type <= 5 ? kTypeLabel[type] : "",
                  std::abs((int)gp->game));
    const int colour = type == 2 ? 1 : type == 3 ? 0 : 15 - type;
    ShowString(x0 + 235 + (80 - 8 * (int)std::strlen(title)) / 2, 56, title, colour);
    ShowName(x0 + 28, 38, gp->red, 12);
    ShowName(x0 + 28, 56, gp->black, 0);
    // A set-up position is named where the clocks stand, unless the computer plays the game
    // on clocks (type 4, "CPU", with time left): then the clocks take that place.
    const bool computer_clocks = type == 4 && (gp->red_time > 0 || gp->black_time > 0);
    if (gp->middle_end && gp->type > 1 && !computer_clocks) {
        ShowString(x0 + 155, 38, "end-game", 0);
        ShowString(x0 + 155, 56, gp->black_first ? "black-first" : "red-first", 0);
    } else {
        char s[16];
        std::snprintf(s, sizeof s, "%4d", gp->red_rating);
        ShowString(x0 + 145, 38, s, 0);
        std::snprintf(s, sizeof s, "%4d", gp->black_rating);
        ShowString(x0 + 146, 56, s, 0);
        ShowTime(gp);
    }
    ShowMouse();
}

void ShowTime(GAME *gp) {
    if (!Shown(gp)) return;
    const int x0 = HalfX(gp);
    HideMouse();
    Fill(setup.upper_board_color, x0 + 190, 38, x0 + 240, 72);
    char s[24];
    // A live game's clock in its last half minute is drawn in the warning colour.
    const auto colour = [gp](int32_t t) { return gp->type <= 1 && t < kLowTime ? 12 : 0; };
    Clock(s, sizeof s, gp->red_time);
    ShowString(x0 + 190, 38, s, colour(gp->red_time));
    Clock(s, sizeof s, gp->black_time);
    ShowString(x0 + 190, 56, s, colour(gp->black_time));
    ShowMouse();
}

void ScrollBar(GAME *gp) {
    if (!Shown(gp)) return;
    const int h = Half(gp), x0 = HalfX(gp);
    ASCIIBUTTON &thumb = game_bar_but[h];
    const ASCIIBUTTON &track = game_scroll_but[h];
    HideMouse();
    Fill(setup.upper_board_color, x0, 38, x0 + 25, 72);
    if (gp->read_game_from_server) {
        if (gp->hand_no <= 1) thumb.fill = 1;
    } else {
        char s[16];
        std::snprintf(s, sizeof s, "%3d", gp->hand_no + 1);
        ShowString(x0 + 1, SideToMove(gp) == 1 ? 38 : 56, s, 0);
        int face = 7;
        const int next = gp->entry_now + 1;
        if (next < gp->total_entry && IsBegin(gp->entry[next])) face = 2;
        if (gp->type <= 1 && gp->entry_now != gp->xqnt_entry_now && gp->total_no != 0)
            face = gp->branch_now > 1 || gp->entry_now > gp->xqnt_entry_now ? 12 : 3;
        thumb.fill = (char)face;
    }
    if (gp->bar_y == -1) {
        const char face = thumb.fill;
        thumb.fill = 7;
        Draw(&thumb, -1); // the track again where the thumb was
        thumb.fill = face;
        const int height = track.y2 - track.y1;
        int top = track.y1;
        if (gp->hand_no > 0 && gp->total_no > 0)
            top = track.y1 + 20 + (int)((long)(height - 40) * gp->hand_no / gp->total_no);
        if (top > track.y2 - 19) top = track.y2 - 19;
        thumb.y1 = top;
        thumb.y2 = top + 19;
        const int middle = (track.y1 + track.y2) / 2;
        Fill(7, track.x1 + 2, middle, track.x2 - 2, middle + 19);
        thumb_label[h][0] = 0;
        if (gp->branch_depth != 0) {
            char s[8];
            std::snprintf(s, sizeof s, "%d", gp->total_branch);
            ShowString(track.x1 + 2 + (gp->total_branch < 10 ? 6 : 0), middle + 2, s, 14);
            std::snprintf(thumb_label[h], sizeof thumb_label[h], "%d", gp->branch_now);
        }
        Draw(&thumb, 0);
    }
    ShowMouse();
}

void SwitchColor() {
    GAME *gp = GameUnderPointer();
    if (!gp) return;
    gp->color = gp->color == 0 ? 1 : 0;
    DrawGame(gp);
}

void LoadSaveGame() {
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    if (file_manager_f) file_manager_f(y < 400 ? GameUnderPointer() : nullptr, 0);
}

int BoardEvent(int half) {
    GAME *gp = half == 3 ? lg : half == 2 ? rg : nullptr;
    if (!Shown(gp)) return 0;
    const int h = half == 3 ? 0 : 1;
    if (gp->read_game_from_server) {
        // Only a transfer in progress can be stopped while the moves arrive.
        return (gp->send || gp->receive) && Inside(&send_but[h]) ? 1 : 0;
    }
    if (int r = Click(&gsave_but[h])) {
        if (r == 1 && gb_add_game_f) gb_add_game_f(gp);
        return -1;
    }
    for (ASCIIBUTTON **b = game_board_but_ptr[h]; *b; b++)
        if (Inside(*b)) return 1;
    return 0;
}

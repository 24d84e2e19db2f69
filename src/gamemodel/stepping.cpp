// Stepping through a game: moves applied and taken back at the shown and the server cursor,
// variations switched and chosen, the scroll bar and arrows beside each board, and "Update".
#include "gamemodel/stepping.h"

#include <algorithm>
#include <cstdlib>

#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"

MOVE mv;

const char *(*std_note_score)(const GAME *, int, int *) = nullptr;
void (*load_gb)(GAME *, int) = nullptr;

namespace {

constexpr int kNoMark = -1;         // no last-move mark to erase or draw
constexpr int kBookGame = 5;        // type of the opening-book view
constexpr uint8_t kBookMark = 0x0F; // low bits of current_branch_abc: the group the book loaded
constexpr int kChoicesPerRow = 5;   // moves in a row of the choice window
constexpr int kChoiceRows = 10;     // rows that fit in the choice window (34 pixels apart)
constexpr int kChoices = kChoicesPerRow * kChoiceRows; // variations the choice window offers
constexpr int kChoiceTop = 35;                         // y of the choice window's first row
constexpr int kChoiceRowGap = 34;                      // pixels from one row of choices to the next
constexpr int kChoiceWidth = 60;                       // pixels across one choice

int has_remark; // 1 while the output window shows the remark of the position reached

bool EntryIs(const GAME *gp, int i, bool (*test)(const MOVE_ENTRY &)) {
    return i >= 0 && i < gp->total_entry && test(gp->entry[i]);
}
bool MoveAt(const GAME *gp, int i) {
    return i > 0 && EntryIs(gp, i, IsMove);
}
bool BeginAt(const GAME *gp, int i) {
    return EntryIs(gp, i, IsBegin);
}

bool SameSquares(const MOVE &a, const MOVE &b) {
    return a.f_pos == b.f_pos && a.t_pos == b.t_pos;
}
bool OnBoard(const MOVE &m) {
    return m.f_pos < kSquares && m.t_pos < kSquares;
}
bool Shown(const GAME *gp) {
    return gp->use == 2 || gp->use == 3;
}

// The move made on a board: the from-square emptied, the piece on the target.
void Make(uint8_t *board, const MOVE &m) {
    if (!OnBoard(m)) return;
    board[m.f_pos] = 0;
    board[m.t_pos] = m.f_pce;
}
// The move taken back: the piece on its square again, the captured piece back.
void TakeBack(uint8_t *board, const MOVE &m) {
    if (!OnBoard(m)) return;
    board[m.f_pos] = m.f_pce;
    board[m.t_pos] = m.t_pce;
}

// True, with the message and a beep, when the list has no room for a move that needs `need`
// entries: 1 for a plain move, 3 or 5 when it opens a branch (its markers come first).
bool ListFull(GAME *gp, int need) {
    const int total = gp->total_entry;
    const bool full = need <= 1 ? total >= kMaxEntry : total + need >= kMaxEntry;
    if (full) {
        Beep();
        ArgHis(12, "Sorry, too many moves. I can not deal Game %d now.", std::abs((int)gp->game));
    }
    return full;
}

// Entries a branch at cursor c needs: the new group's pair and the move, and a pair more when
// the line after c is wrapped into a first group.
int BranchNeed(const GAME *gp, int c) {
    return MoveAt(gp, c + 1) ? 5 : 3;
}

// The user's move among the continuations after the cursor: the begin marker of the group it
// heads (heads_group set), the entry of the plain continuation, or 0.
int KnownContinuation(const GAME *gp, const MOVE &m, bool &heads_group) {
    const int j = gp->entry_now + 1;
    if (BeginAt(gp, j)) {
        for (int g = j; BeginAt(gp, g);) {
            if (MoveAt(gp, g + 1) && SameSquares(gp->entry[g + 1].move, m)) {
                heads_group = true;
                return g;
            }
            const int next = gp->entry[g].branch.offset + 1;
            if (next <= g) break;
            g = next;
        }
        return 0;
    }
    return MoveAt(gp, j) && SameSquares(gp->entry[j].move, m) ? j : 0;
}

// The shown cursor's depth, sibling place and line length worked out from the list (after
// the server's line changed it under the user).
void ShownCursorBookkeeping(GAME *gp) {
    int depth = 0;
    for (int j = 1; j <= gp->entry_now && j < gp->total_entry; j++)
        if (IsBegin(gp->entry[j]) && gp->entry[j].branch.offset > gp->entry_now) depth++;
    gp->branch_depth = (int16_t)depth;
    TotalBranchBranchNow(gp, gp->entry_now);
    TotalHand_no(gp);
}

// Redraws the scroll bar and the move just made on the shown board.
void DrawForward(GAME *gp, int old_mark) {
    ScrollBar(gp);
    if (Shown(gp)) MovePiece(HalfX(gp), gp, mv, 1, old_mark, mv.t_pos);
}

// The server's move (mode 1) at the server cursor; known set when it was there already.
// Returns true when the shown board follows (the cursors stood together), false when the work
// is done.
bool ServerMove(GAME *gp, MOVE m, bool &was_known) {
    if (!OnBoard(m)) return false;
    m.f_pce = gp->xqnt_state[m.f_pos];
    m.t_pce = gp->xqnt_state[m.t_pos];
    const int k = gp->xqnt_entry_now + 1;
    const bool same = gp->xqnt_entry_now == gp->entry_now;
    int known = 0, need = 1;
    if (k < gp->total_entry && !IsEnd(gp->entry[k])) {
        const int kk = IsBegin(gp->entry[k]) ? k + 1 : k;
        if (MoveAt(gp, kk) && SameSquares(gp->entry[kk].move, m))
            known = kk;
        else
            need = BranchNeed(gp, gp->xqnt_entry_now);
    }
    if (!known && ListFull(gp, need)) return false;
    mv = m;
    gp->change = 1;
    bool inserted = false;
    was_known = known != 0;
    if (known) {
        // The server's line already holds the move (it comes again after a take-back): a
        // plain note, not a fault.
        InsertHistory("Here is a same move!", 7);
        // The shown cursor comes along into the group the known move heads.
        if (same && IsBegin(gp->entry[known - 1])) ChangeBranch(gp, known - 1, 1);
        gp->xqnt_entry_now = (int16_t)(known - 1);
    } else {
        if (need > 1) {
            if (!InsertBranch(gp, 1)) return false;
            if (same) {
                gp->entry_now++;
                ChangeBranch(gp, gp->entry_now, 1);
            }
        }
        if (!InsertMove(gp, MakeMoveEntry(m), gp->xqnt_entry_now + 1, gp->xqnt_state)) return false;
        inserted = true;
    }
    Make(gp->xqnt_state, m);
    gp->xqnt_no++;
    gp->total_xqnt_no++;
    gp->xqnt_entry_now++;
    if (same) return true;
    if (inserted) {
        if (gp->xqnt_entry_now <= gp->entry_now) gp->entry_now++;
        ShownCursorBookkeeping(gp);
    }
    // The user already stood on this move: the board shows it; bar and mark are brought up
    // to date.
    if (gp->xqnt_entry_now == gp->entry_now) DrawForward(gp, kNoMark);
    return false;
}

// Drops the key strokes already waiting (a switch of variation is not followed by old
// type-ahead); the keyboard is not polled for more.
void DiscardInput() {
    while (plat::KeyRead() != 0) {
    }
}

// A switch of variation redraws the window, the held arrow released with it: the arrow is drawn
// held again, so that letting go of it completes the click (which restarts the repeat clock).
void KeepHeld(ASCIIBUTTON *held, int code) {
    if (held && asc_button == held && held->pressed == 0) AsciiButton(held, code);
}

// The first half-move after which the line the cursor is on has no further plain move.
int MovesToMarker(const GAME *gp) {
    int n = 0;
    for (int j = gp->entry_now + 1; MoveAt(gp, j); j++) n++;
    return n;
}

// Fills the output window with blank lines so that the lines just written stand at its top.
void BlankToTop(int written) {
    SCREEN blank{};
    blank.c = 7;
    for (int i = written; i < OH; i++) History(&blank);
}

// The remark of the position reached, at the top of the output window; when there is none,
// a remark shown before is pushed out.
void ShowPositionRemark(GAME *gp) {
    const int r = gp->remark && gp->entry_now >= 0 ? gp->remark_index[gp->entry_now] : 0;
    const bool has = r > 0 && r < gp->total_remark;
    if (!has && !has_remark) return;
    const char echo = no_echo_string;
    no_echo_string = 1;
    int written = 0;
    if (has) {
        ArgHis(15, "%s%3d%s", gp->use == 3 ? "                                        " : "",
               gp->hand_no / 2 + 1, " ====================================");
        written = 1;
        ShowRemark(&gp->remark[r], gp->use == 3, &written);
        has_remark = 1;
    } else {
        has_remark = 0;
    }
    BlankToTop(written);
    no_echo_string = echo;
    PrintString(2);
}

} // namespace

void ForwardMove(GAME *gp, MOVE move, int mode) {
    if (mode == -1) {
        // A replay steps onto the move that follows; a marker there is not a move to make.
        if (!MoveAt(gp, gp->entry_now + 1)) return;
    }
    bool known = false; // the move is already there: nothing inserted, the line as long
    if (mode == 1) {
        if (!ServerMove(gp, move, known)) return;
        move = mv;
    }
    if (!OnBoard(move)) return;
    mv = move;
    const int p = PreviousMove(gp, gp->entry_now);
    const int old_mark = p > 0 ? gp->entry[p].move.t_pos : kNoMark;
    mv.f_pce = gp->state[mv.f_pos];
    mv.t_pce = gp->state[mv.t_pos];
    if (mode == 0) {
        bool heads_group = false;
        const int at = KnownContinuation(gp, mv, heads_group);
        if (at) {
            InsertHistory("Here is a same move!", 12);
            if (heads_group) ChangeBranch(gp, at, 1);
            known = true;
        } else {
            const int next = gp->entry_now + 1;
            const bool goes_on = next < gp->total_entry && !IsEnd(gp->entry[next]);
            if (ListFull(gp, goes_on ? BranchNeed(gp, gp->entry_now) : 1)) return;
            gp->change = 1;
            if (goes_on && !InsertBranch(gp, 0)) return;
            if (!InsertMove(gp, MakeMoveEntry(mv), gp->entry_now + 1, gp->state)) return;
            if (gp->entry_now < gp->xqnt_entry_now) gp->xqnt_entry_now++;
        }
    }
    Make(gp->state, mv);
    gp->hand_no++;
    if (mode != -1 && !known) gp->total_no++;
    gp->entry_now++;
    ScrollBar(gp);
    const bool apart = mode == 1 && gp->type <= 1 && gp->entry_now != gp->xqnt_entry_now;
    if (!apart && Shown(gp)) MovePiece(HalfX(gp), gp, mv, 1, old_mark, mv.t_pos);
}

void BackwardMove(GAME *gp, int mode) {
    if (mode == 1) {
        // The server's take-back moves the server cursor; the shown board follows only when
        // it stood there (or in a game that is not the server's).
        const int c = gp->xqnt_entry_now;
        const bool following = gp->entry_now == c;
        if (MoveAt(gp, c)) {
            gp->total_xqnt_no++;
            mv = gp->entry[c].move;
            gp->xqnt_entry_now = (int16_t)PreviousMove(gp, c - 1);
            gp->xqnt_no--;
            TakeBack(gp->xqnt_state, mv);
        }
        if (gp->type <= 1 && !following) return;
    }
    const int m = gp->entry_now;
    if (gp->hand_no <= 0 || !MoveAt(gp, m)) return;
    mv = gp->entry[m].move;
    gp->entry_now = (int16_t)PreviousMove(gp, m - 1);
    gp->hand_no--;
    TakeBack(gp->state, mv);
    // Back over the first move of a group: the cursor has left the group (or several).
    if (m > 1 && IsBegin(gp->entry[m - 1])) ShownCursorBookkeeping(gp);
    if (!Shown(gp)) return;
    ScrollBar(gp);
    const int mark = gp->hand_no > 0 && MoveAt(gp, gp->entry_now)
                         ? gp->entry[gp->entry_now].move.t_pos
                         : kNoMark;
    MovePiece(HalfX(gp), gp, mv, 0, mv.t_pos, mark);
}

int Branch(GAME *gp, int step) {
    if (gp->total_branch <= 1) return 0;
    const int f = FirstSibling(gp, gp->entry_now);
    if (f <= 0) return 0; // on the main line: no siblings, whatever the counts say
    DiscardInput();
    SetFullRange();
    int r = step + gp->branch_now;
    if (r <= 0) r = gp->total_branch;
    if (r > gp->total_branch) r = 1;
    const int8_t use = gp->use;
    if (gp->type == kBookGame) gp->use = 1;
    ToHere(gp, f - 1); // the position at the branch point
    gp->use = 1;
    int g = f, n = 1;
    for (;;) {
        if (step == 0 ? (gp->current_branch_abc[g] & kBookMark) != 0 : n >= r) break;
        const int next = gp->entry[g].branch.offset + 1;
        if (next <= g || !BeginAt(gp, next)) break; // the last group
        g = next;
        n++;
    }
    gp->use = use;
    ChangeBranch(gp, g, 1);
    GetScreenFlag();
    return n;
}

int ChooseBranch(GAME *gp) {
    if (!Shown(gp)) return 0;
    if (asc_button) AsciiButton(asc_button, 0);
    pressed = 0;
    SetFullRange();
    // The press that opened the window is let go first: its release is no pick.
    while (input_key >= 1 && input_key <= kMouseCodeMax) GetInput();
    pressed = 0;
    int px = mouse_x, py = mouse_y;
    GetXY(&px, &py);
    const int wx = HalfX(gp) == 0 ? kHalfWidth : 0; // over the other half
    const char echo = no_echo_string;
    no_echo_string = 1;
    SetXY(wx + 45, 45);
    DisplayWindow(1, wx, 0, wx + 319, 383, "Choose branch moves", 0);

    // The first move of each sibling group ahead; as many as the window has room for (the
    // others are reached with the right button on the arrows).
    int begin[kChoices];
    int n = 0, marked = -1;
    for (int g = gp->entry_now + 1; BeginAt(gp, g) && n < kChoices;) {
        int j = g + 1;
        while (BeginAt(gp, j)) j++;
        if (MoveAt(gp, j)) {
            // The standard remark of the move goes below it.
            int score;
            Font16Move(gp->entry[j].move, wx + 7 + kChoiceWidth * (n % kChoicesPerRow),
                       kChoiceTop + kChoiceRowGap * (n / kChoicesPerRow), 15,
                       std_note_score ? std_note_score(gp, j, &score) : nullptr,
                       (uint8_t)gp->current_branch_abc[j]);
        }
        if (gp->type == kBookGame && (gp->current_branch_abc[g] & kBookMark)) marked = n;
        begin[n++] = g;
        const int next = gp->entry[g].branch.offset + 1;
        if (next <= g) break;
        g = next;
    }
    const int rows = (n + kChoicesPerRow - 1) / kChoicesPerRow;
    ASCIIBUTTON area{wx + 7, kChoiceTop, wx + 312, kChoiceTop + kChoiceRowGap * rows - 1,
                     "",     0,          0,        0x111,
                     0,      nullptr,    0,        0};
    // A server move arriving meanwhile may shift the entries: the choice is then dropped.
    const int16_t total = gp->total_entry, at = gp->entry_now;
    int pick = -1;
    for (;;) {
        GetInput();
        if (input_key == 0x011B) break; // Esc closes the window like its close box
        if (Click(&QUIT_BUT) == 1) break;
        if (n > 0 && Click(&area) == 1) {
            int x = mouse_x, y = mouse_y;
            GetXY(&x, &y);
            const int k = std::min((x - area.x1) / kChoiceWidth, kChoicesPerRow - 1) +
                          kChoicesPerRow * ((y - kChoiceTop) / kChoiceRowGap);
            if (k >= 0 && k < n) {
                pick = k;
                break;
            }
        }
    }
    if (gp->total_entry != total || gp->entry_now != at ||
        !BeginAt(gp, pick >= 0 ? begin[pick] : 0))
        pick = -1;
    int result = 0;
    if (pick >= 0) {
        if (gp->type != kBookGame || pick == marked) {
            ChangeBranch(gp, begin[pick], 1);
            result = 1;
        } else {
            result = -1;
            const int8_t use = gp->use;
            gp->use = 1;
            ChangeBranch(gp, begin[pick], 1);
            int l = 0;
            if (marked >= 0) {
                Branch(gp, 0);
                l = pick + 1;
            }
            gp->use = use;
            if (load_gb) load_gb(gp, l);
        }
    }
    no_echo_string = echo;
    GetScreenFlag();
    GAME *other = wx == 0 ? lg : rg;
    HideMouse();
    setfillstyle(1, 0);
    bar(wx, 0, wx + 319, 383);
    ShowMouse();
    if (other && other != gp)
        ShowGame(other);
    else
        PrintString(2);
    SetXY(px, py);
    return result;
}

void ForwardBackward() {
    GAME *gp = GameUnderPointer();
    if (!gp) return;
    int x = mouse_x, y = mouse_y;
    GetXY(&x, &y);
    const int h = x <= kHalfWidth ? 0 : 1;
    ASCIIBUTTON *held = asc_button;
    const bool thumb = held == &game_bar_but[h];
    if (input_key == 0 || input_key == kInputCancel) {
        gp->bar_y = -1;
        SetFullRange();
        if (thumb) ScrollBar(gp); // the thumb goes to the place of the position reached
        return;
    }
    if (!thumb && !MouseClock()) return;
    const int code = held ? held->pressed : pressed;
    const bool up = held == &game_up_but[h] || held == &game_up_but[h + 2];
    const bool down = held == &game_down_but[h] || held == &game_down_but[h + 2];
    const bool track = held == &game_scroll_but[h];
    const ASCIIBUTTON &tr = game_scroll_but[h];
    const int track_height = tr.y2 - tr.y1; // as the scroll bar places the thumb
    int t = gp->hand_no;
    bool choose = false;
    if (up) {
        if (code == 1) {
            t = gp->hand_no - 1;
        } else if (code == 4) {
            t = gp->hand_no - (gp->entry_now - BeginBranch(gp, gp->entry_now)) + 1;
            if (t == gp->hand_no) t--;
        } else if (code == 2) {
            const int r = Branch(gp, -1);
            KeepHeld(held, code);
            if (r) {
                if (gp->type == kBookGame) {
                    Branch(gp, 0);
                    if (load_gb) load_gb(gp, r);
                    return;
                }
                t = gp->hand_no + 1;
            } else {
                t = gp->hand_no - 1;
                choose = gp->type == kBookGame;
            }
        }
    } else if (down) {
        if (code == 1) {
            t = gp->hand_no + 1;
            choose = true;
        } else if (code == 4) {
            t = gp->hand_no + MovesToMarker(gp);
        } else if (code == 2) {
            const int r = Branch(gp, 1);
            KeepHeld(held, code);
            if (r) {
                if (gp->type == kBookGame) {
                    Branch(gp, 0);
                    if (load_gb) load_gb(gp, r);
                    return;
                }
            } else {
                choose = gp->type == kBookGame;
            }
            t = gp->hand_no + 1;
        }
    } else if (track) {
        if (code == 1) {
            t = gp->hand_no + 1;
            choose = true;
        } else if (code == 2) {
            t = gp->hand_no - 1;
        } else if (code == 4 && track_height > 40) {
            t = (int)(((long)gp->total_no + 1) * (y - tr.y1 - 20) + 10) / (track_height - 40);
        }
    } else if (thumb) {
        ASCIIBUTTON &tb = game_bar_but[h];
        if (gp->bar_y == -1) {
            gp->bar_y = (int16_t)((tb.y1 + tb.y2) / 2);
            SetXY(x, gp->bar_y);
            return;
        }
        if (y == gp->bar_y) return;
        const int size = tb.y2 - tb.y1;
        const int top = std::clamp(tb.y1 + (y - gp->bar_y), tr.y1, std::max(tr.y1, tr.y2 - size));
        // The track again where the thumb was, then the thumb at its new place.
        const char face = tb.fill;
        tb.fill = 7;
        AsciiButton(&tb, -1);
        tb.fill = face;
        tb.y1 = top;
        tb.y2 = top + size;
        AsciiButton(&tb, code);
        SetAsciiButtonRange();
        gp->bar_y = (int16_t)y;
        if (track_height > 40)
            t = (int)((long)gp->total_no * (top - tr.y1 - 20) + 10) / (track_height - 40);
    } else {
        return;
    }
    t = std::clamp(t, 0, (int)gp->total_no);
    if (t == gp->hand_no) {
        ScrollBar(gp);
        return;
    }
    // Each step makes or takes back one move, or enters a group; one that does neither ends
    // the walk.
    while (gp->hand_no < t) {
        const int j = gp->entry_now + 1;
        const int16_t was_entry = gp->entry_now, was_hand = gp->hand_no;
        if (MoveAt(gp, j)) {
            ForwardMove(gp, gp->entry[j].move, -1);
        } else if (BeginAt(gp, j)) {
            if (choose) {
                const int r = ChooseBranch(gp);
                if (r == 0) return;
                if (r == -1) break;
            } else {
                gp->entry_now = (int16_t)j;
                ChangeBranch(gp, j, 1);
                if (gp->type == kBookGame && Branch(gp, 0)) break;
            }
        } else {
            break;
        }
        if (gp->entry_now == was_entry && gp->hand_no == was_hand) break;
    }
    while (gp->hand_no > t) {
        const int m = gp->entry_now;
        if (m > 0 && IsBegin(gp->entry[m])) {
            // At a branch point inside a group with no move made: out of the group first.
            gp->entry_now = (int16_t)PreviousMove(gp, m);
            ShownCursorBookkeeping(gp);
            continue;
        }
        const int16_t was_hand = gp->hand_no;
        BackwardMove(gp, -1);
        if (gp->hand_no == was_hand) break;
    }
    ShowPositionRemark(gp);
}

void UpdateGame() {
    GAME *gp = GameUnderPointer();
    if (!gp || gp->total_no == 0) return;
    const int code = asc_button ? asc_button->pressed : pressed;
    if (gp->type == kBookGame) {
        if (code == 2) {
            ToHere(gp, 1);
            Branch(gp, 0);
            if (MoveAt(gp, gp->entry_now + 1))
                ForwardMove(gp, gp->entry[gp->entry_now + 1].move, -1);
        } else {
            while (MoveAt(gp, gp->entry_now + 1))
                ForwardMove(gp, gp->entry[gp->entry_now + 1].move, -1);
        }
        return;
    }
    if (code == 2) {
        ToHere(gp, 0);
    } else if (gp->type > 1) {
        int e = 1;
        while (e < gp->total_entry - 1 && !IsEnd(gp->entry[e])) e++;
        ToHere(gp, e - 1); // the end of the line through every first group
    } else {
        ToHere(gp, gp->xqnt_entry_now);
    }
}

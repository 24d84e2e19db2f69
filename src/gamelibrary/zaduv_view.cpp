// The Z-Aduv view: a game of type 5 whose moves come from Z-Aduv.dat on demand. From the
// position chosen it follows the book while there is one continuation and holds every
// alternative of the first position with several as a variation labelled with its score's
// remark. Also the view's Z-Aduv lines in the output window and their clicks.
#include "gamelibrary/zaduv_view.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/explorer_index.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"

namespace {

constexpr int8_t kBookGame = 5;    // type of the view
constexpr int8_t kLocalGame = 3;   // type of a local game (while the view is pruned)
constexpr int8_t kLoadedMark = 1;  // the Z-Aduv mark: the alternative loaded
constexpr int8_t kMarkBits = 0x0F; // low bits of current_branch_abc: the Z-Aduv mark
constexpr int8_t kMoveMarks = -16; // high bits of current_branch_abc (0xF0): the same-file mark

bool MoveAt(const GAME *gp, int i) {
    return i > 0 && i < gp->total_entry && IsMove(gp->entry[i]);
}
bool BeginAt(const GAME *gp, int i) {
    return i >= 0 && i < gp->total_entry && IsBegin(gp->entry[i]);
}
bool OnRecord(int32_t where) {
    return where > 0 && where % kGbItemSize == 0 && where < gb_len;
}
// Steps onto the move after the cursor (a replay); false when there is none.
bool StepOn(GAME *gp) {
    const int n = gp->entry_now + 1;
    if (!MoveAt(gp, n)) return false;
    ForwardMove(gp, gp->entry[n].move, -1);
    return gp->entry_now == n;
}

// The record entry e of the view stands for: its pos, when that record is e's move.
int32_t RecordOf(const GAME *gp, int e) {
    const int32_t p = gp->pos[e];
    if (!MoveAt(gp, e) || !OnRecord(p)) return 0;
    GBITEM gi;
    GBRead(p, &gi);
    const MOVE &m = gp->entry[e].move;
    return gi.from == m.f_pos && gi.to == m.t_pos ? p : 0;
}

// The remark a book record is shown with: its score's standard remark.
void AttachNote(GAME *gp, const GBITEM &gi) {
    uint16_t &slot = gp->remark_index[gp->entry_now];
    if (slot != 0) return;
    InsertRemark(gp, &slot,
                 gi.score == kGbNoScore ? kNotValuedNote : GbNoteOfScore(gi.hand_no, gi.score));
}

// Fills the view from its position: the forced continuation, then the alternatives of the
// first position that has several, each in a variation of its own. Gives the view back use.
void Expand(GAME *gp, int8_t use) {
    if (gp->entry_now != 0 && BeginAt(gp, gp->entry_now)) StepOn(gp);
    const int e = gp->entry_now;
    GBITEM gi;
    int32_t p = 0;
    if (e == 0)
        p = GBRead(0, &gi);
    else if (const int32_t r = RecordOf(gp, e))
        p = GBRead(r, &gi);
    int c = 0;     // alternatives met
    int32_t q = 0; // the previous alternative's record
    for (int32_t guard = GBRecords(); p != 0 && p != gb_len && guard > 0; guard--) {
        if (!OnRecord(p)) break;
        GBRead(p, &gi);
        int32_t next;
        if (c != 0 || gi.sibling != 0) {
            c++;
            next = gi.sibling;
        } else {
            next = gi.son;
        }
        if (gi.from >= 90 || gi.to >= 90 || gp->state[gi.from] == 0) break; // not this position
        const MOVE m{gp->state[gi.from], gi.from, gp->state[gi.to], gi.to};
        const int16_t at = gp->entry_now, entries = gp->total_entry;
        ForwardMove(gp, m, 0);
        if (gp->entry_now == at) break; // the list is full
        const bool inserted = gp->total_entry > entries;
        gp->pos[gp->entry_now] = p;
        if (inserted && ((gi.flag & kGbGroup) || gi.son == 0)) AttachNote(gp, gi);
        if (inserted && c >= 2) {
            // Each alternative from the second on sits in a variation of its own.
            const int now = gp->entry_now;
            if (c == 2) {
                const int first = FirstSibling(gp, now);
                if (first > 0) gp->pos[first] = q;
            }
            gp->pos[now - 1] = p;
            gp->current_branch_abc[now - 1] &= kMoveMarks;
            ChangeBranch(gp, now, -1);
            gp->hand_no++;
            gp->entry_now = (int16_t)now;
        }
        if (c != 0) {
            BackwardMove(gp, -1);
            q = p;
        }
        p = next;
    }
    gp->pos[0] = 0;
    gp->use = use;
    gp->change = 0;
    GetScreenFlag();
    if (e != 0) gp->current_branch_abc[e - 1] |= kLoadedMark;
    ToHere(gp, e);
}

// Takes the view's alternative new_branch in place of the one loaded (the cursor stands on
// the loaded one's first move, or its begin marker).
void SwitchBranch(GAME *gp, int new_branch) {
    int i = gp->entry_now;
    if (MoveAt(gp, i)) i--;
    if (i >= 0) gp->current_branch_abc[i] &= kMoveMarks;
    if (!MoveAt(gp, gp->entry_now)) StepOn(gp);
    gp->type = kLocalGame;
    // What follows the loaded alternative's first move goes.
    for (int guard = gp->total_entry; guard > 0; guard--) {
        const int n = gp->entry_now + 1;
        if (n >= gp->total_entry || IsEnd(gp->entry[n])) break;
        if (IsBegin(gp->entry[n])) {
            gp->entry_now = (int16_t)n;
            ChangeBranch(gp, n, 1);
            StepOn(gp);
        } else if (!StepOn(gp)) {
            break;
        }
        const int16_t entries = gp->total_entry;
        DeleteMove(gp);
        if (gp->total_entry >= entries) break;
    }
    if (new_branch != gp->branch_now) Branch(gp, new_branch - gp->branch_now);
    gp->type = kBookGame;
}

} // namespace

// The game listing, the output window and the stepping reach the view through these.
static const bool view_wired =
    (load_gb = LoadGB, gb_to_here = GBToHere, write_zaduv_line = WriteZaduvLine,
     show_zaduv_line = ShowZaduvLine, click_zaduv_line = ClickZaduvLine, true);

const char *const kNotValuedNote = "Not valued";

const char *GbNoteOfScore(int hand_no, int score) {
    int s = score;
    return GetStdNoteScore(nullptr, hand_no, &s);
}

void LoadGB(GAME *gp, int new_branch) {
    if (!gp) {
        if (gb_game) {
            InsertHistory("Z-Aduv has been loaded.", 12);
            Beep();
            return;
        }
        gp = AllocGame();
        if (!gp) return;
        gb_game = gp;
        gp->type = kBookGame;
        gp->play_side = 1;
        std::strcpy(gp->red, "Z-Aduv");
        std::strcpy(gp->black, "Z-Aduv");
        gp->game = (int8_t)(-gp->board_no - 1);
        gp->read_game_from_server = 0;
        show_game = 0;
        CreateGame(gp);
        show_game = 1;
        const int8_t use = gp->use;
        gp->use = 1;
        Expand(gp, use);
        return;
    }
    if (gp->total_entry <= 2) return;
    const int8_t use = gp->use;
    gp->use = 1;
    if (new_branch != 0) SwitchBranch(gp, new_branch);
    Expand(gp, use);
}

void GBToHere(GAME *gp, int here) {
    if (!gp) return;
    const int8_t use = gp->use;
    gp->use = 1;
    ToHere(gp, here);
    int b = FirstSibling(gp, gp->entry_now);
    if (b != 0) {
        // The alternative that is loaded: the one with the Z-Aduv mark.
        int k = 1;
        for (int guard = gp->total_entry;
             guard > 0 && BeginAt(gp, b) && (gp->current_branch_abc[b] & kMarkBits) == 0; guard--) {
            const int next = gp->entry[b].branch.offset + 1;
            if (next <= b) break;
            b = next;
            k++;
        }
        if (k != gp->branch_now) {
            if (gp->total_branch < k) {
                LoadGB(gp, 0);
            } else {
                const int chosen = gp->branch_now;
                ToHere(gp, b + 1);
                LoadGB(gp, chosen);
            }
        }
    }
    gp->use = use;
    GetScreenFlag();
    ShowGame(gp);
}

void ReLoadGB() {
    ReOpenGBook();
    if (!gb_game) return;
    gb_game->change = 0;
    FreeGame(gb_game);
    LoadGB(nullptr, 0);
}

void WriteZaduvLine(GAME *gp, int j, int indent, int branch, int deep, int to_right) {
    GB_SCREEN g{};
    g.gp = gp;
    g.gb_len = gb_len;
    g.to_right = (char)to_right;
    g.indent = (int16_t)indent;
    g.branch = (int16_t)branch;
    g.deep = (int16_t)deep;
    // A variation the user made on the view is in no record yet: its line has pos 0.
    const int32_t p = j >= 0 && j < gp->total_entry ? gp->pos[j] : 0;
    if (OnRecord(p) && MoveAt(gp, j + 1)) {
        GBITEM gi;
        GBRead(p, &gi);
        const MOVE &m = gp->entry[j + 1].move;
        if (gi.from == m.f_pos && gi.to == m.t_pos) {
            g.pos = p;
            g.gi = gi;
        }
    }
    // What the library's games did with the line's move, from the position before it.
    if (MoveAt(gp, j + 1) && gp->middle_end == 0) {
        uint8_t board[90];
        std::memcpy(board, init_state, sizeof board);
        int path[kMaxEntry], n = 0;
        for (int k = PreviousMove(gp, j); k > 0 && n < kMaxEntry; k = PreviousMove(gp, k - 1))
            path[n++] = k;
        for (int i = n - 1; i >= 0; i--) {
            const MOVE &m = gp->entry[path[i]].move;
            board[m.t_pos] = board[m.f_pos];
            board[m.f_pos] = 0;
        }
        const MOVE &m = gp->entry[j + 1].move;
        const ExplorerLine l = ExplorerMoveCounts(board, (n + (gp->black_first ? 1 : 0)) % 2 == 0,
                                                  ExplorerMove(m.f_pos, m.t_pos));
        g.games = l.games;
        g.red = (uint8_t)ExplorerPercent(l.red, l.games);
        g.draw = (uint8_t)ExplorerPercent(l.draw, l.games);
        g.black = (uint8_t)ExplorerPercent(l.black, l.games);
    }
    SCREEN line{};
    std::memcpy(line.s, &g, sizeof g);
    line.c = 7;
    line.len = kZaduvLine;
    History(&line);
}

void ZaduvLineText(const GB_SCREEN &g, int room, char text[64]) {
    const bool disabled = (g.gi.flag & kGbDisabled) != 0;
    const int n = std::snprintf(text, 64, "%d.%d Score: %d, %s", g.deep, g.branch,
                                (int)g.gi.score, disabled ? "DISable" : "enable");
    if (g.games > 0 && n > 0 && n < 64) {
        // The counts in full where they fit, else without their brackets and blanks, so the
        // half's edge cuts no figure off when it need not.
        char counts[40];
        const int k = std::snprintf(counts, sizeof counts, " (%u: %d/%d/%d%%)", g.games, g.red,
                                    g.draw, g.black);
        if (n + k > room)
            std::snprintf(counts, sizeof counts, " %u:%d/%d/%d%%", g.games, g.red, g.draw,
                          g.black);
        std::snprintf(text + n, 64 - (size_t)n, "%s", counts);
    }
    // As much as the half has room for.
    if (room >= 0 && room < (int)std::strlen(text)) text[room] = 0;
}

void ShowZaduvLine(int x, int y, const SCREEN *line) {
    GB_SCREEN g;
    std::memcpy(&g, line->s, sizeof g);
    const int left = kHalfWidth * (g.to_right ? 1 : 0);
    const int gx = left + 8 * g.indent;
    if (gx < x || gx > MaxX) return;
    const bool disabled = (g.gi.flag & kGbDisabled) != 0;
    char text[64];
    ZaduvLineText(g, (left + 319 - (gx + 7)) / 8, text);
    HideMouse();
    setfillstyle(1, disabled ? 8 : 0);
    bar(gx, y, left + 319, y + 15);
    ShowMouse();
    ShowString(gx + 7, y + 1, text, disabled ? 3 : g.gi.score > 0 ? 2 : 12);
}

void ClickZaduvLine(const SCREEN *line) {
    GB_SCREEN g;
    std::memcpy(&g, line->s, sizeof g);
    if (!GBLock(false)) {
        InsertHistory(kZaduvBusy, 12);
        Beep();
        return;
    }
    ReOpenGBook(); // the file as it is now: another program may have merged into it
    if (!g.gp || g.gp != gb_game || gb_game->use == 0 || gb_game->type != kBookGame ||
        g.gb_len != gb_len) {
        GBUnlock();
        InsertHistory("Please click \"List\" again.", 12);
        Beep();
        return;
    }
    if (g.pos == 0) {
        GBUnlock();
        InsertHistory("Please save this new branch first.", 12);
        Beep();
        return;
    }
    GBITEM gi;
    GBRead(g.pos, &gi);
    gi.flag ^= kGbDisabled;
    GBWrite(g.pos, &gi);
    // The line shows the record as it is now (the history keeps its own copy).
    g.gi = gi;
    std::memcpy(const_cast<SCREEN *>(line)->s, &g, sizeof g);
    ReOpenGBook();
    GBUnlock();
    PrintString(2);
}

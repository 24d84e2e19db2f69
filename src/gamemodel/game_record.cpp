// The game record's entry list (moves and branch markers) and its remark lines.
#include "gamemodel/game_record.h"

#include <cstdlib>
#include <cstring>

#include "chinesetext/history.h"
#include "devices/memio.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"

MOVE_ENTRY MakeMarker(uint8_t id, uint8_t hand_no, uint16_t offset) {
    MOVE_ENTRY e;
    e.branch.id = id;
    e.branch.hand_no = hand_no;
    e.branch.offset = offset;
    return e;
}

MOVE_ENTRY MakeMoveEntry(const MOVE &m) {
    MOVE_ENTRY e;
    e.move = m;
    return e;
}

int8_t SameFileMark(const uint8_t *board, int from) {
    if (from >= kSquares) return 0;
    int p = board[from];
    if (p == 0 || p > kPieces) return 0;
    int kind = piece_kind[p];
    if (kind == kElephant || kind == kAdvisor || kind == kKing) return 0;
    int k = 0, f = 0;
    for (int q = col[from]; q < kSquares; q += 9) {
        int here = board[q];
        if (here != 0 && here <= kPieces && piece_font_kind[here] == piece_font_kind[p]) {
            k++;
            if (q == from) f = k;
        }
    }
    if (k < 2) return 0;
    if (p <= 16) f = k - f + 1; // black's front piece has the largest rank
    if (f == k) return (int8_t)kRearMark;
    if (f == 1) return (int8_t)kFrontMark;
    return (int8_t)kMiddleMark;
}

namespace {

// Removes remark line r, renumbering the indexes behind it.
void DeleteRemarkLine(GAME *gp, int r) {
    for (uint16_t &ri : gp->remark_index)
        if (ri > r) ri--;
    std::memmove(&gp->remark[r], &gp->remark[r + 1], sizeof(REMARK) * (gp->total_remark - 1 - r));
    gp->total_remark--;
}

void TooManyEntries() {
    InsertHistory("Too many move entries.", 4);
}

} // namespace

int InsertMove(GAME *gp, MOVE_ENTRY e, int a, const uint8_t *board) {
    int total = gp->total_entry;
    if (total >= kMaxEntry || (IsBegin(e) && total + 3 >= kMaxEntry)) {
        TooManyEntries();
        return 0;
    }
    if (a < 0 || a > total) Over("InsertMove");
    for (int i = 0; i < total; i++) {
        MOVE_ENTRY &m = gp->entry[i];
        if (IsMarker(m) && m.branch.offset >= (uint16_t)a) m.branch.offset++;
    }
    int tail = total - a;
    std::memmove(&gp->entry[a + 1], &gp->entry[a], sizeof(MOVE_ENTRY) * tail);
    std::memmove(&gp->pos[a + 1], &gp->pos[a], sizeof(int32_t) * tail);
    std::memmove(&gp->remark_index[a + 1], &gp->remark_index[a], sizeof(uint16_t) * tail);
    std::memmove(&gp->current_branch_abc[a + 1], &gp->current_branch_abc[a], tail);
    gp->entry[a] = e;
    gp->remark_index[a] = 0;
    gp->current_branch_abc[a] = 0;
    if (IsMove(e)) gp->current_branch_abc[a] = SameFileMark(board, e.move.f_pos);
    gp->total_entry++;
    return 1;
}

int InsertBeginEnd(GAME *gp, int a, int b) {
    if (!InsertMove(gp, MakeMarker(kBeginMarker, (uint8_t)gp->hand_no, (uint16_t)b), a, gp->state))
        return 0;
    if (!InsertMove(gp, MakeMarker(kEndMarker, 0, (uint16_t)a), b, gp->state)) return 0;
    gp->entry[a].branch.offset--;
    return 1;
}

int InsertBranch(GAME *gp, int at_server) {
    int16_t &c = at_server ? gp->xqnt_entry_now : gp->entry_now;
    int16_t &o = at_server ? gp->entry_now : gp->xqnt_entry_now;
    int a = c;
    int at = a + 1;
    int b = gp->entry[BeginBranch(gp, a)].branch.offset;
    bool wrap = at < gp->total_entry && IsMove(gp->entry[at]);
    // Both pairs must fit, so that a refusal leaves the list and the cursors as they were.
    if (gp->total_entry + (wrap ? 5 : 3) >= kMaxEntry) {
        TooManyEntries();
        return 0;
    }
    // The markers count the half-moves before their branch point: the server's own count
    // when the branch is the server's, wherever the user is looking.
    int16_t shown_hand_no = gp->hand_no;
    if (at_server) gp->hand_no = gp->xqnt_no;
    c = (int16_t)at;
    if (wrap) {
        InsertBeginEnd(gp, c, b + 1);
        if (o >= b)
            o += 2;
        else if (o >= c)
            o += 1;
        b += 2;
    }
    if (!at_server) c = (int16_t)b;
    InsertBeginEnd(gp, c, c + 1);
    gp->hand_no = shown_hand_no;
    if (o >= c) o += 2;
    if (!at_server) ChangeBranch(gp, c, 1);
    return 1;
}

void DeleteEntry(GAME *gp, int a) {
    int total = gp->total_entry;
    if (a < 0 || a >= total) return;
    int r = gp->remark_index[a];
    if (r != 0 && gp->remark) {
        bool last = false;
        while (!last && r < gp->total_remark) {
            last = gp->remark[r].final != 0;
            DeleteRemarkLine(gp, r);
        }
    }
    for (int j = 0; j < total - 1; j++) {
        MOVE_ENTRY &m = gp->entry[j];
        if (!IsBegin(m)) continue;
        int c = m.branch.offset;
        if (j > a && c < total) gp->entry[c].branch.offset--;
        if (c > a) m.branch.offset--;
    }
    int tail = total - 1 - a;
    std::memmove(&gp->entry[a], &gp->entry[a + 1], sizeof(MOVE_ENTRY) * tail);
    std::memmove(&gp->pos[a], &gp->pos[a + 1], sizeof(int32_t) * tail);
    std::memmove(&gp->remark_index[a], &gp->remark_index[a + 1], sizeof(uint16_t) * tail);
    std::memmove(&gp->current_branch_abc[a], &gp->current_branch_abc[a + 1], tail);
    gp->remark_index[total - 1] = 0;
    gp->total_entry--;
}

int FirstSibling(const GAME *gp, int n) {
    int i = n < gp->total_entry ? n : gp->total_entry - 1;
    while (i > 0) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) {
            if (!IsEnd(gp->entry[i - 1])) return i;
            i--;
        } else if (IsEnd(e)) {
            int j = e.branch.offset;
            i = j < i ? j : i - 1;
        } else {
            i--;
        }
    }
    return 0;
}

int BeginBranch(const GAME *gp, int n) {
    int i = n < gp->total_entry ? n : gp->total_entry - 1;
    while (i > 0 && !IsBegin(gp->entry[i])) i--;
    return i < 0 ? 0 : i;
}

int PreviousMove(const GAME *gp, int n) {
    int i = n < gp->total_entry ? n : gp->total_entry - 1;
    while (i >= 1) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsMove(e)) return i;
        if (IsEnd(e) && e.branch.offset < i)
            i = e.branch.offset - 1;
        else
            i--;
    }
    return 0;
}

void TotalBranchBranchNow(GAME *gp, int n) {
    if (n < 0) n = 0;
    int s = FirstSibling(gp, n);
    gp->branch_now = 1;
    if (s == 0) {
        gp->total_branch = 1;
        return;
    }
    gp->total_branch = 0;
    int j = s;
    while (j < gp->total_entry && !IsEnd(gp->entry[j])) {
        const MOVE_ENTRY &e = gp->entry[j];
        if (IsBegin(e)) {
            gp->total_branch++;
            if (e.branch.offset < (uint16_t)n) gp->branch_now++;
            j = e.branch.offset > j ? e.branch.offset + 1 : j + 1;
        } else {
            j++;
        }
    }
}

void TotalHand_no(GAME *gp) {
    int moves = 0;
    for (int j = gp->entry_now + 1; j < gp->total_entry && !IsEnd(gp->entry[j]); j++)
        if (IsMove(gp->entry[j])) moves++;
    gp->total_no = (int16_t)(gp->hand_no + moves);
}

void ChangeBranch(GAME *gp, int a, int step) {
    if (step == -1) {
        while (gp->entry_now > 0 && !IsBegin(gp->entry[gp->entry_now])) {
            gp->entry_now--;
            gp->hand_no--;
        }
        a = FirstSibling(gp, a);
        TotalBranchBranchNow(gp, a - 1);
    } else {
        TotalBranchBranchNow(gp, a);
    }
    gp->entry_now = (int16_t)a;
    TotalHand_no(gp);
    gp->branch_depth = (int16_t)(gp->branch_depth + step);
}

void InsertRemark(GAME *gp, uint16_t *slot, const char *text) {
    if (!gp->remark) {
        gp->remark = static_cast<REMARK *>(std::malloc(sizeof(REMARK)));
        if (!gp->remark) {
            InsertHistory("Out of memory for remark", 4);
            return;
        }
        std::memset(gp->remark, 0, sizeof(REMARK));
        gp->total_remark = 1;
    }
    bool existed = *slot != 0 && *slot < gp->total_remark;
    int at, last = -1;
    if (existed) {
        int f = *slot;
        while (f < gp->total_remark - 1 && !gp->remark[f].final) f++;
        gp->remark[f].final = 0;
        last = f;
        at = f + 1;
    } else {
        at = gp->total_remark;
    }
    bool first = !existed;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t remain = std::strlen(text);
    while (remain > 0) {
        REMARK *grown = nullptr;
        if (gp->total_remark < kMaxRemark)
            grown = static_cast<REMARK *>(
                std::realloc(gp->remark, sizeof(REMARK) * (gp->total_remark + 1)));
        if (!grown) {
            InsertHistory("Too many remark", 4);
            break;
        }
        gp->remark = grown;
        if (at < gp->total_remark)
            for (uint16_t &ri : gp->remark_index)
                if (ri >= at) ri++;
        if (first) {
            *slot = (uint16_t)at;
            first = false;
        }
        // Whole characters only: a byte of 0x80 or more starts a two-byte character.
        size_t piece = remain;
        if (remain >= (size_t)kRemarkBytes) {
            size_t i = 0;
            while (i < (size_t)kRemarkBytes) i += p[i] >= 0x80 ? 2 : 1;
            piece = i > (size_t)kRemarkBytes ? i - 2 : i;
        }
        std::memmove(&gp->remark[at + 1], &gp->remark[at],
                     sizeof(REMARK) * (gp->total_remark - at));
        gp->total_remark++;
        REMARK &line = gp->remark[at];
        std::memset(&line, 0, sizeof line);
        std::memcpy(line.rem, p, piece);
        last = at;
        at++;
        p += piece;
        remain -= piece;
    }
    if (last >= 0) {
        gp->remark[last].final = 1;
        gp->change = 1;
    }
}

void ToHere(GAME *gp, int a) {
    if (a < 0) a = 0;
    if (a > gp->total_entry - 1) a = gp->total_entry - 1;
    const int8_t use = gp->use;
    gp->use = 1; // nothing is drawn while replaying
    gp->entry_now = gp->hand_no = gp->branch_depth = 0;
    // The start lies on the main line, whatever variation the cursor was in before.
    gp->branch_now = gp->total_branch = 1;
    TotalHand_no(gp);
    StartPosition(gp, 0);
    // Every step goes at least one entry further, and a link that points backwards or out of
    // the list ends the walk.
    while (gp->entry_now < a) {
        const int i = gp->entry_now + 1;
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) {
            const int end = e.branch.offset;
            if (end <= i || end >= gp->total_entry) break;
            if (end > a) {
                gp->entry_now = (int16_t)i; // the target lies inside this group
                ChangeBranch(gp, i, 1);
            } else {
                gp->entry_now = (int16_t)end; // the whole group lies before the target
            }
        } else if (IsMove(e)) {
            const int before = gp->entry_now;
            ForwardMove(gp, e.move, -1);
            if (gp->entry_now <= before) break;
        } else {
            break; // an end marker: the target is not on any line from the start
        }
    }
    gp->use = use;
    GetScreenFlag();
    ShowGame(gp);
}

namespace {

// Removes entry a; the server cursor follows the entries behind it, and one inside the
// removed stretch is noted in lost.
void DeleteTracked(GAME *gp, int a, bool &lost) {
    DeleteEntry(gp, a);
    if (gp->xqnt_entry_now > a)
        gp->xqnt_entry_now--;
    else if (gp->xqnt_entry_now == a)
        lost = true;
}

} // namespace

void DeleteMove(GAME *gp) {
    int a = gp->entry_now > 0 ? gp->entry_now : 1;
    if (a >= gp->total_entry - 1 || IsEnd(gp->entry[a])) return;
    TotalBranchBranchNow(gp, a); // the sibling count of where the cursor stands
    const int s = FirstSibling(gp, a);
    int bb, e;
    bool whole_group = false;
    if (gp->entry_now == 0) {
        bb = 0; // at the start: every move goes
        e = gp->entry[0].branch.offset;
    } else if (IsBegin(gp->entry[a])) {
        bb = a; // at the branch point inside a group that has no move yet: the group goes
        e = gp->entry[a].branch.offset;
        whole_group = true;
    } else {
        bb = BeginBranch(gp, a);
        e = gp->entry[bb].branch.offset;
        whole_group = a - bb == 1 && a != 1;
    }
    if (e <= a || e >= gp->total_entry) return; // a broken link: leave the list alone
    bool unwrap = false;
    if (whole_group) {
        a = bb;
        e = e + 1;
        unwrap = gp->total_branch == 2;
    }
    bool lost = false;
    for (int n = e - a; n > 0; n--) DeleteTracked(gp, a, lost);
    if (unwrap) {
        const int x = gp->entry[s].branch.offset - 1;
        DeleteTracked(gp, s, lost);
        if (x > 0 && x < gp->total_entry - 1 && IsEnd(gp->entry[x])) DeleteTracked(gp, x, lost);
        a = s;
    }
    gp->change = 1;
    int to = a - 1;
    if (to > 0 && IsEnd(gp->entry[to])) to = PreviousMove(gp, to);
    ToHere(gp, to);
    if (lost) {
        // The server's position was deleted: it stands where the replay stopped.
        gp->xqnt_entry_now = gp->entry_now;
        gp->xqnt_no = gp->hand_no;
        std::memcpy(gp->xqnt_state, gp->state, kSquares);
    }
}

// The opening tree's changes: a game's lines merged move by move into Z-Aduv.dat, each line's
// end valued and its score carried up the tree by negamax; the "G-Save" button's merge with
// its questions.
#include "gamelibrary/zaduv_tree.h"

#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/disk_space.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "shared/setup_data.h"

// The boards' "G-Save" buttons add their game to the opening book.
static const bool gsave_wired = (gb_add_game_f = GBAddGame, true);

namespace {

constexpr int kBookGame = 5; // type of the Z-Aduv view

// The merge's walk through one game.
struct Walk {
    GAME *gp;
    GbValuer valuer;
    void *ctx;
    int8_t use; // the game's use before the merge
    GbMergeResult result;
    int32_t parent = 0;   // the record of the position reached (0: the root)
    bool has_end = false; // the moves being merged lie beyond the end of the tree
    bool cut = false;     // the line has moves beyond the 200th half-move
    int local = 0;        // records the line added
    int hand_no = 0;      // moves played before the one being merged
};

// Merges one move (f to t) after the record parent: found, or appended as its first child or
// as the last of its alternatives.
void MergeMove(Walk &w, uint8_t f, uint8_t t) {
    if (gb_len == kGbItemSize) w.has_end = true;
    int32_t last = 0; // the last alternative passed
    if (!w.has_end) {
        GBITEM here;
        int32_t pos = GBRead(w.parent, &here); // the alternatives after the position reached
        if (pos == 0) w.has_end = true;
        for (int32_t n = GBRecords(); pos != 0 && n > 0; n--) {
            GBITEM gi;
            GBRead(pos, &gi);
            if (gi.from == f && gi.to == t) {
                w.parent = pos;
                return;
            }
            last = pos;
            pos = gi.sibling;
        }
        w.has_end = true;
    }
    const int32_t at = gb_len;
    GBITEM item{};
    item.from = f;
    item.to = t;
    item.hand_no = (uint8_t)w.hand_no;
    item.score = kGbNoScore;
    GBITEM from_item;
    int32_t from_at;
    if (last != 0) {
        GBRead(last, &from_item);
        from_at = last;
        from_item.sibling = at;
        from_item.flag |= kGbGroup;
        item.flag = kGbGroup;
        item.parent = from_item.parent;
    } else {
        GBRead(w.parent, &from_item);
        from_at = w.parent;
        from_item.son = at;
        item.parent = w.parent;
    }
    // The new record first, then the link to it.
    GBWrite(at, &item);
    GBWrite(from_at, &from_item);
    w.parent = at;
    w.result.added++;
    w.local++;
}

// Values the line that ends at entry (its last move); false when the merge is cancelled.
bool ValueLine(Walk &w, int entry) {
    if (w.parent == 0) return true;
    GBITEM last;
    GBRead(w.parent, &last);
    if (w.cut) {
        w.result.not_valued++; // cut short: what it would claim is not the game's end
    } else {
        const GbLineEnd end{w.gp, entry, w.parent, last.hand_no, last.score, w.local > 0, w.use};
        int score = 0;
        const int v = w.valuer(w.ctx, end, &score);
        if (v < 0) return false;
        if (v > 0) {
            GBBackTrace(w.parent, score, 0);
            w.result.valued++;
        } else {
            w.result.not_valued++;
        }
    }
    w.local = 0;
    return true;
}

// A move of the side to move that the rules allow (as Legal judges it, without its message).
bool MoveAllowed(GAME *gp, const MOVE &m) {
    return MoveAllowedOn(gp->state, gp->hand_no % 2 == 0 ? 1 : 0, m.f_pos, m.t_pos);
}

} // namespace

void GBBackTrace(int32_t pos, int score, char all) {
    int s = score;
    for (int32_t guard = GBRecords(); pos != 0 && guard > 0; guard--) {
        GBITEM gi;
        GBRead(pos, &gi);
        if (gi.score == s) {
            if (!all) return;
        } else {
            gi.score = (int16_t)s;
            GBWrite(pos, &gi);
            if (gi.flag & kGbGroup) {
                // The position before the group is worth its best alternative.
                GBITEM up;
                int32_t child = GBRead(gi.parent, &up);
                int best = -32767;
                for (int32_t n = GBRecords(); child != 0 && n > 0; n--) {
                    GBRead(child, &gi);
                    if (gi.score > best) best = gi.score;
                    child = gi.sibling;
                }
                s = best;
            }
        }
        pos = gi.parent;
        s = -s;
    }
}

int GbLineScore(int score, const char *remark, int hand_no) {
    if (score < 10 || !remark) return score;
    const unsigned char side = (unsigned char)remark[0];
    // Even hand_no: the first side's move; a remark for black (B6) is the other side's.
    if ((hand_no % 2 == 0 && side == 0xB6) || (hand_no % 2 == 1 && side == 0xAC)) return -score;
    return score;
}

GbMergeResult GBMergeGame(GAME *gp, GbValuer valuer, void *ctx) {
    Walk w{gp, valuer, ctx, gp->use, {}};
    CheckMirror(gp);
    // Nothing is drawn while the lines are walked.
    gp->use = 1;
    ToHere(gp, 0);
    const int last = gp->entry[0].branch.offset;
    if (last <= 0 || last >= gp->total_entry) {
        gp->use = w.use;
        return w.result;
    }
    // Within a batch's writes the game's own are the ones after this savepoint.
    const bool own = GBBegin();
    const int game_start = GBSavepoint();
    int line_start = game_start, added_before = 0;
    // Per depth: the record of the branch point its groups start from.
    static int32_t branch_point[kMaxEntry + 1];
    int depth = 0;
    bool stop = false;
    for (int j = 1; j <= last && !stop; j++) {
        const MOVE_ENTRY e = gp->entry[j];
        const MOVE_ENTRY &before = gp->entry[j - 1];
        if (IsBegin(e)) {
            if (depth >= kMaxEntry) break;
            if (IsEnd(before)) {
                // Another alternative: back to the position before the first one.
                ToHere(gp, FirstSibling(gp, j) - 1);
                w.parent = branch_point[depth + 1];
                w.has_end = false;
                w.cut = false;
            } else {
                branch_point[depth + 1] = w.parent;
            }
            depth++;
            gp->entry_now = (int16_t)j;
            ChangeBranch(gp, j, 1);
        } else if (IsEnd(e)) {
            if (j - 1 > 0 && IsMove(before)) {
                if (!ValueLine(w, j - 1)) {
                    w.result.cancelled = true;
                    break;
                }
                line_start = GBSavepoint();
                added_before = w.result.added;
            }
            depth--;
        } else {
            // A move follows a move or opens a group; anything else is a broken list.
            const bool placed = gp->entry_now == j - 1 && (IsMove(before) || IsBegin(before));
            if (placed && gp->hand_no >= kGbMaxHand) {
                w.result.hand_limit = true;
                w.cut = true;
            } else if (!placed || !MoveAllowed(gp, e.move)) {
                w.result.move_error = true;
                GBRollbackTo(line_start); // the unfinished line is not kept
                w.result.added = added_before;
                break;
            } else {
                w.hand_no = gp->hand_no;
                MergeMove(w, e.move.f_pos, e.move.t_pos);
            }
            ForwardMove(gp, e.move, -1);
            stop = gp->entry_now != j;
            if (stop) {
                w.result.move_error = true;
                GBRollbackTo(line_start);
                w.result.added = added_before;
            }
        }
    }
    if (w.result.cancelled) {
        GBRollbackTo(game_start);
        if (own) GBRollback();
        w.result.added = 0;
    } else if (own) {
        GBCommit();
    }
    gp->use = w.use;
    return w.result;
}

GbMergeResult GBMergePlain(const PlainGame &pg, GbValuer valuer, void *ctx) {
    Walk w{nullptr, valuer, ctx, 0, {}};
    const int n = (int)pg.moves.size();
    if (n == 0) return w.result;
    const bool own = GBBegin();
    const int game_start = GBSavepoint();
    for (int h = 0; h < n; h++) {
        w.hand_no = h;
        MergeMove(w, pg.moves[(size_t)h].f_pos, pg.moves[(size_t)h].t_pos);
    }
    if (!ValueLine(w, n)) {
        w.result.cancelled = true;
        GBRollbackTo(game_start);
        if (own) GBRollback();
        w.result.added = 0;
    } else if (own) {
        GBCommit();
    }
    return w.result;
}

namespace {

// The half of the screen away from the game's board (x of its left edge).
int OtherHalf(int use) {
    return use == 3 ? kHalfWidth : 0;
}

// Redraws the half at x after a question drawn over it.
void RedrawHalf(int x) {
    GetScreenFlag();
    GAME *other = x == 0 ? lg : rg;
    if (other)
        ShowGame(other);
    else
        PrintString(2);
}

struct Asking {
    int x; // where the questions go
};

// The game shown on its half for the moment (hidden again afterwards, as the merge goes on).
struct ShownDuring {
    GAME *gp;
    bool shown = false;
    int8_t use;
    ShownDuring(GAME *g, int8_t u) : gp(g), use(u) {}
    void Show() {
        if (shown || (use != 2 && use != 3)) return;
        shown = true;
        gp->use = use;
        GetScreenFlag();
        ShowGame(gp);
    }
    ~ShownDuring() {
        if (!shown) return;
        gp->use = 1;
        GetScreenFlag();
    }
};

// The client's valuer: the line's standard remark (the manager opened while it has none; the
// user may stop the merge there), and the question when a known line gets another remark.
int AskingValuer(void *ctx, const GbLineEnd &end, int *score) {
    const Asking &a = *static_cast<Asking *>(ctx);
    GAME *gp = end.gp;
    int s = 0;
    const char *text = GetStdNoteScore(gp, end.entry, &s);
    // The board shows the line's end while the user is asked about it.
    ShownDuring shown(gp, end.use);
    while (!text) {
        shown.Show();
        InsertHistory(" ====================================", 15);
        const int r = gp->remark ? gp->remark_index[end.entry] : 0;
        if (r > 0 && r < gp->total_remark) ShowRemark(&gp->remark[r], 0, nullptr);
        if (!GetGameNote(gp)) {
            InsertHistory("You must give a remark", 12);
            if (Response(a.x, 50, "Stop merging this game ?", 1, 1)) return -1;
        }
        text = GetStdNoteScore(gp, end.entry, &s);
    }
    *score = GbLineScore(s, text, end.hand_no);
    if (end.added || end.stored == *score) return 1;
    shown.Show();
    HideMouse();
    setfillstyle(1, 0);
    bar(a.x, 0, a.x + 300, 40);
    ShowMouse();
    ShowString(a.x, 5, "Old note:", 15);
    if (end.stored == kGbNoScore)
        ShowString(a.x + 76, 5, kNotValuedNote, setup.note_color);
    else
        ShowSTDNote(GbNoteOfScore(end.hand_no, end.stored), a.x + 76, 5, setup.note_color);
    ShowString(a.x, 25, "New note:", 15);
    ShowSTDNote(GbNoteOfScore(end.hand_no, *score), a.x + 76, 25, setup.note_color);
    const int use = Response(a.x, 50, "Use new note ?", 1, 0);
    RedrawHalf(a.x);
    return use ? 1 : 0;
}

} // namespace

void GBAddGame(GAME *gp) {
    if (!gp) return;
    if (FreeDiskSpace() == 0) {
        InsertHistory("Too few free disk space", 12);
        Beep();
        return;
    }
    if (gp->middle_end || gp->type == 0 || gp->type == 1) {
        InsertHistory("Cannot save middle-end or playing games", 12);
        Beep();
        return;
    }
    if (gp->total_no == 0) return;
    if (!GBLock(false)) {
        InsertHistory(kZaduvBusy, 12);
        Beep();
        return;
    }
    // The file as it is now (xqbook may have merged into it since it was read).
    ReOpenGBook();
    Asking ask{OtherHalf(gp->use)};
    const GbMergeResult r = GBMergeGame(gp, AskingValuer, &ask);
    if (r.hand_limit) InsertHistory("Hand no >= 200", 12);
    if (r.move_error) InsertHistory("Move error!", 12);
    if (r.cancelled) InsertHistory("The merge was stopped: the book is as it was.", 12);
    if (r.hand_limit || r.move_error || r.cancelled) Beep();
    ArgHis(11, "%d moves were added", r.added);
    if (gp->type != kBookGame) ToHere(gp, 0);
    ReLoadGB();
    GBUnlock();
    GetScreenFlag();
}

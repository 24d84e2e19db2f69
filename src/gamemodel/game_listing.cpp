// The game listing: a game's header, moves, variations and remarks written into the output
// window as rows of four moves, the drawing of those rows and their clicks.
#include "gamemodel/game_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/output_window.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "shared/pubvar.h"
#include "shared/setup_data.h"

void (*gb_to_here)(GAME *, int) = nullptr;
void (*write_zaduv_line)(GAME *, int, int, int, int, int) = nullptr;

namespace {

constexpr int kBookGame = 5;      // type of the opening-book view
constexpr int kRightIndent = 41;  // columns a listing of a game on the left half is moved by
constexpr int kLineBytes = 80;    // text bytes of a history line
constexpr int kBoardBottom = 382; // window rows starting above this share the screen with boards
constexpr int kMaxDepth = kMaxEntry + 2; // variation depths a listing can meet
const char kBlanks41[] = "                                         "; // 41 blanks
const char kBlanks40[] = "                                        ";  // 40 blanks

// Places the slots from..3 of a row and empties them.
void PrepareSlots(OUTPUT_ENTRY &row, int from, int indent) {
    for (int k = from; k < 4; k++) {
        const int x = 8 * (7 * k + indent) + (k >= 2 ? 32 : 0);
        row.entry_now[k] = 0;
        row.x1[k] = (int16_t)(x + 32);
        row.x2[k] = (int16_t)(x + 72);
        row.round[k] = 0;
        row.move[k] = MOVE{};
        row.pos[k] = 0;
        row.abc[k] = 0;
    }
}

void WriteRow(const OUTPUT_ENTRY &row) {
    SCREEN line{};
    std::memcpy(line.s, &row, sizeof row);
    line.c = 7;
    line.len = kListingRow;
    History(&line);
}

// True when gp is one of the game records (a listing row may outlive what it shows).
bool KnownRecord(const GAME *gp) {
    for (GAME *g : game)
        if (g && g == gp) return true;
    return false;
}

// The drawing of a listing row at window position (x, y).
void ShowListingRow(int x, int y, const SCREEN *line) {
    OUTPUT_ENTRY row;
    std::memcpy(&row, line->s, sizeof row);
    // Beside a board on the right the row stops where the board begins.
    const int limit =
        y < kBoardBottom && (screen_flag == 2 || screen_flag == 5) ? kHalfWidth : MaxX + 1;
    for (int j = 0; j < 4; j++) {
        if (row.x1[j] < x || row.x1[j] >= MaxX || row.x2[j] > limit) continue;
        if (row.move[j].f_pce == 0) {
            ShowString(row.x1[j], y, ".....", 7);
            continue;
        }
        if (j == 0 || j == 2) {
            char round[12];
            std::snprintf(round, sizeof round, "%3d.", row.round[j]);
            ShowString(row.x1[j] - 32, y, round, 7);
        }
        Font16Move(row.move[j], row.x1[j], y, line->c, nullptr, row.abc[j]);
    }
}

// A press at x on a listing row: the game goes to the move clicked, if the row still
// describes it.
void ClickListingRow(int x, const SCREEN *line) {
    OUTPUT_ENTRY row;
    std::memcpy(&row, line->s, sizeof row);
    int j = 0;
    while (j < 4 && !(row.move[j].f_pce != 0 && x >= row.x1[j] && x <= row.x2[j])) j++;
    if (j == 4) {
        Beep();
        return;
    }
    GAME *gp = row.gp;
    const int e = row.entry_now[j];
    const bool valid = KnownRecord(gp) && (gp->use == 2 || gp->use == 3) && e > 0 &&
                       e < gp->total_entry && gp->entry[e].move.f_pce < kBeginMarker &&
                       std::memcmp(&gp->entry[e].move, &row.move[j], sizeof(MOVE)) == 0 &&
                       gp->pos[e] == row.pos[j];
    if (!valid) {
        InsertHistory("Please click \"List\" again.", 12);
        Beep();
        return;
    }
    if (gp->type == kBookGame) {
        if (gp->change) {
            InsertHistory("There are moves not saved on disk. 'G-Save' it first.", 12);
            Beep();
            Beep();
            return;
        }
        if (gb_to_here) gb_to_here(gp, e); // through the view's loader
        return;
    }
    ToHere(gp, e);
}

} // namespace

void ShowRemark(const REMARK *line, int right, int *count) {
    if (!line) return;
    const char *prefix = right ? kBlanks40 : "";
    for (int n = 0; n < kMaxRemark; n++, line++) {
        if (count) ++*count;
        char text[kRemarkBytes + 1];
        const size_t len = strnlen(line->rem, kRemarkBytes);
        std::memcpy(text, line->rem, len);
        text[len] = 0;
        // A standard remark ("@*" and its text) is drawn as a picture by the library's
        // remarks; until then its text is shown without the marker, as with the Chinese
        // system resident.
        const bool standard = text[0] == '@' && text[1] == '*';
        ArgHis(setup.note_color, "%s%s", prefix, standard ? text + 2 : text);
        if (line->final) break;
    }
}

void ListGame(GAME *gp, int header) {
    if (!gp) return;
    offset_oh = 1; // the lines are stored without scrolling the window one by one
    const bool left = gp->use == 3;
    const char *p = left ? kBlanks41 : "";
    const int indent = left ? kRightIndent : 0;
    if (header == 1) {
        const struct {
            const char *label, *text;
        } fields[] = {{"SUBJECT ", gp->subject}, {"RESULT  ", gp->result}, {"RED     ", gp->red},
                      {"BLACK   ", gp->black},   {"DATE    ", gp->date},   {"PLACE   ", gp->place}};
        const int width = kLineBytes - (int)std::strlen(p) - 8;
        for (const auto &f : fields)
            ArgHis(15, "%s%s%.*s", p, f.label, Big5Prefix(f.text, width), f.text);
    }
    OUTPUT_ENTRY row{};
    row.gp = gp;
    int i = 0, d = 0, h = 0;
    bool pending = false, new_line = true;
    // Per depth: variations met, the slot to return to, and the half-moves made before the
    // branch point (counted here, not taken from the 8-bit count of a marker).
    int16_t met[kMaxDepth + 1] = {}, slot[kMaxDepth + 1] = {}, branch_h[kMaxDepth + 1] = {};
    auto write_pending = [&] {
        if (!pending) return;
        WriteRow(row);
        pending = false;
    };
    for (int j = 0; j < gp->total_entry; j++) {
        PrepareSlots(row, new_line ? 0 : i, indent);
        const MOVE_ENTRY &e = gp->entry[j];
        if (IsBegin(e)) {
            slot[d] = (int16_t)i;
            if (j > 0) {
                if (d + 2 > kMaxDepth) break;
                if (!IsEnd(gp->entry[j - 1]))
                    branch_h[d + 1] = (int16_t)h; // the first group of its set
                else
                    h = branch_h[d + 1]; // a sibling starts from the same branch point
                write_pending();
                d++;
                met[d]++;
                met[d + 1] = 0;
                new_line = true;
                const int blanks = 2 * std::min(d - 1, 10);
                if (gp->type == kBookGame) { // the book line in place of the header
                    if (write_zaduv_line) write_zaduv_line(gp, j, blanks, met[d], d, left ? 1 : 0);
                } else {
                    ArgHis(14, "%*s%s%d.%d", blanks, "", p, d, met[d]);
                }
            }
        } else if (IsEnd(e)) {
            if (d == 0) break; // the game's outer end marker
            d--;
            write_pending();
            i = slot[d];
        } else {
            new_line = false;
            row.move[i] = e.move;
            row.entry_now[i] = (int16_t)j;
            row.round[i] = (int16_t)(h / 2 + 1);
            row.pos[i] = gp->pos[j];
            row.abc[i] = (uint8_t)gp->current_branch_abc[j];
            h++;
            i++;
            pending = true;
            if (i == 4) {
                write_pending();
                i = 0;
            }
        }
        const int r = gp->remark ? gp->remark_index[j] : 0;
        if (r > 0 && r < gp->total_remark) {
            write_pending();
            ShowRemark(&gp->remark[r], indent != 0, nullptr);
            new_line = true;
        }
    }
    write_pending();
    offset_oh = 0;
    PrintString(2);
}

void (*list_more)(GAME *gp) = nullptr;

void ListGame_() {
    GAME *gp = GameUnderPointer();
    ListGame(gp, 1);
    if (gp && list_more) list_more(gp);
}

void InitialListing() {
    // The pictures of standard remarks get their drawing from the library's remarks.
    show_listing_row = ShowListingRow;
    click_listing_row = ClickListingRow;
}

// The game listing: a game's header, moves, variations and remarks written into the output
// window as rows of four moves, the drawing of those rows and their clicks.
#include "gamemodel/game_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

namespace {

// Writes the listing's lines through History.
void ListLines(GAME *gp, int header) {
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
}

// The move list: the shown game's listing on the upper rows of the free half.
constexpr int kPanelRows = 23;           // rows drawn (above the board's bottom line)
constexpr size_t kPanelLines = 4000;     // lines kept; a longer listing is cut
std::vector<SCREEN> panel_lines;         // the listing's lines
GAME *panel_game = nullptr;              // the game they list
int panel_top = 0;                       // the line drawn on the first row
unsigned long long panel_drawn = 0;      // what the drawn panel showed (see PanelState)

void KeepPanelLine(const SCREEN *s) {
    if (panel_lines.size() < kPanelLines) panel_lines.push_back(*s);
}

GAME *PanelGame() {
    return window_panel == 2 ? lg : window_panel == 3 ? rg : nullptr;
}

// A digest of everything the panel shows: its half, the game, position, moves and remarks.
unsigned long long PanelState() {
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&](const void *p, size_t n) {
        const auto *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    GAME *gp = PanelGame();
    mix(&window_panel, sizeof window_panel);
    mix(&gp, sizeof gp);
    if (!gp) return h;
    mix(&gp->use, sizeof gp->use);
    mix(&gp->entry_now, sizeof gp->entry_now);
    mix(&gp->total_entry, sizeof gp->total_entry);
    const int n = std::clamp<int>(gp->total_entry, 0, kMaxEntry);
    mix(gp->entry, sizeof(MOVE_ENTRY) * (size_t)n);
    mix(gp->current_branch_abc, (size_t)std::min(n, 701));
    mix(&gp->total_remark, sizeof gp->total_remark);
    if (gp->remark) mix(gp->remark_index, sizeof(uint16_t) * (size_t)std::min(n, 701));
    return h;
}

// The line that holds the shown position's move (0 at the start).
int PanelLineOfPosition(const GAME *gp) {
    for (size_t i = 0; i < panel_lines.size(); i++) {
        if (panel_lines[i].len != kListingRow) continue;
        OUTPUT_ENTRY row;
        std::memcpy(&row, panel_lines[i].s, sizeof row);
        for (int k = 0; k < 4; k++)
            if (row.move[k].f_pce != 0 && row.entry_now[k] == gp->entry_now) return (int)i;
    }
    return 0;
}

// A text line on the panel: the right half's from column 40, the left half's to column 40.
void ShowPanelText(int x0, int y, const SCREEN &line) {
    const auto *s = reinterpret_cast<const unsigned char *>(line.s);
    const int len = (int)std::min<size_t>(line.len, strnlen(line.s, sizeof line.s));
    const int first = x0 ? 40 : 0, last = first + 40;
    int i = 0;
    while (i < first && i < len) i += s[i] >= 0x80 ? 2 : 1;
    const int start = i;
    char buf[sizeof line.s + 1];
    int n = 0;
    while (i < len) {
        const int w = s[i] >= 0x80 ? 2 : 1;
        if (i + w > last || i + w > len) break;
        for (int k = 0; k < w; k++) buf[n++] = (char)s[i + k];
        i += w;
    }
    buf[n] = 0;
    if (n > 0) ShowString(8 * start, y, buf, line.c);
}

void ShowMovePanel() {
    GAME *gp = PanelGame();
    panel_drawn = PanelState();
    if (!gp || no_echo_string) return;
    BuildMoveList(gp);
    const int x0 = window_panel == 2 ? kHalfWidth : 0;
    const int total = (int)panel_lines.size();
    // The shown position's row in the middle when the listing is longer than the panel.
    panel_top = std::clamp(PanelLineOfPosition(gp) - kPanelRows / 2, 0,
                           std::max(0, total - kPanelRows));
    HideMouse();
    setfillstyle(1, 0);
    bar(x0, 0, x0 + kHalfWidth - 1, kBoardBottom - 1);
    for (int k = 0; k < kPanelRows && panel_top + k < total; k++) {
        const SCREEN &line = panel_lines[(size_t)(panel_top + k)];
        const int y = 16 * k;
        if (line.len != kListingRow) {
            if (line.len < kListingRow) ShowPanelText(x0, y, line);
            continue;
        }
        ShowListingRow(x0, y, &line);
        OUTPUT_ENTRY row;
        std::memcpy(&row, line.s, sizeof row);
        for (int j = 0; j < 4; j++)
            if (row.move[j].f_pce != 0 && row.entry_now[j] == gp->entry_now)
                InverseOutput(row.x1[j] - 1, y + 8, row.x2[j]); // the shown position's move
    }
    ShowMouse();
}

void ClickMovePanel(int x, int y) {
    const int no = panel_top + y / 16;
    if (!PanelGame() || y / 16 >= kPanelRows || no >= (int)panel_lines.size() ||
        panel_lines[(size_t)no].len != kListingRow || panel_game != PanelGame())
        return;
    const SCREEN line = panel_lines[(size_t)no];
    ClickListingRow(x, &line);
}

} // namespace

void ListGame(GAME *gp, int header) {
    if (!gp) return;
    offset_oh = 1; // the lines are stored without scrolling the window one by one
    ListLines(gp, header);
    offset_oh = 0;
    PrintString(2);
}

const std::vector<SCREEN> &BuildMoveList(GAME *gp) {
    panel_lines.clear();
    panel_game = gp;
    if (!gp) return panel_lines;
    void (*kept)(const SCREEN *) = history_sink;
    history_sink = KeepPanelLine;
    ListLines(gp, 0);
    history_sink = kept;
    return panel_lines;
}

void MoveListService() {
    if (!window_panel || no_echo_string || PanelState() == panel_drawn) return;
    ShowMovePanel();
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
    show_side_panel = ShowMovePanel;
    click_side_panel = ClickMovePanel;
}

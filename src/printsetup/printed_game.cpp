// The printed game: the picture of the shown position composed in memory from board40.40 and
// font.24, the header, the move pairs in Chinese notation with variations headed by their
// numbers, and the remarks, filled into bands that the printer output sends.
#include "printsetup/printed_game.h"

#include <cstdio>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "devices/input.h"
#include "devices/memio.h"
#include "gamelibrary/score_remarks.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/board_window.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/print_spool.h"
#include "printsetup/printer_fonts.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_dialogs.h"
#include "printsetup/setup_record.h"
#include "shared/font_tables.h"

// The boards' "Print" buttons print their game.
static const bool print_wired = (print_game_f = PrintGame, true);

namespace {

constexpr long kFont24Size = 13450;  // bytes of font.24
constexpr long kBoard40Size = 18000; // bytes of board40.40: 90 cells of 40 x 40
constexpr int kCellBytes = 200;      // one cell: 40 rows of 5 bytes
constexpr int kCellStride = 5;
constexpr int kBandPictureRows = 40; // rows of one band of the picture
constexpr int kNameBytes = 15;       // a name beside the board is cut to this
constexpr int kMaxDepth = kMaxEntry + 2;

// Loads a glyph of font.24 into font_buffer as 24 x 24 dots: Arabic digits (16 dots wide)
// are placed shift dots from the left.
void LoadGlyph(int code, int chinese, int set, int shift) {
    ReadMoveFont(code, chinese, set);
    if (code >= '0' && code <= '9' && !chinese) {
        uint8_t wide[72] = {};
        InsertBlock(font_buffer, 2, 24, wide, shift, 0, 3, 0);
        std::memcpy(font_buffer, wide, sizeof wide);
    }
}

// The job being laid out: the band, its state and the listing's counters.
struct Layout {
    GAME *gp;
    bool picture; // the board picture is printed
    uint8_t band[kBandBytes];
    bool show = false; // the band holds text not yet printed
    int where = 0;

    void Glyph(int code, int chinese, int set, int x, int shift = 0) {
        LoadGlyph(code, chinese, set, shift);
        Prepare24Line(nullptr, band, x);
        show = true;
    }
    int Text(const char *s, int x) {
        show = true;
        return Prepare24Line(s, band, x);
    }
    // Prints the band when it holds text; with where, returns where & 1 (else where stays).
    void Pending(int w, bool take_back) {
        if (!show) return;
        const int r = Print24Line(band, w);
        if (take_back) where = r;
        show = false;
    }
    void Line(const char *s) {
        Text(s, 0);
        Print24Line(band, 0);
        show = false;
    }
    void Header();
    void SideToMove();
    void Move(int i, int half_moves, bool second);
    bool Remark(int i); // false when entry i has none
    void Walk();
};

void Layout::Header() {
    char s[200];
    std::snprintf(s, sizeof s, "Subject: %s", gp->subject);
    Line(s);
    std::snprintf(s, sizeof s, "Red: %s,   Black: %s", gp->red, gp->black);
    Line(s);
    std::snprintf(s, sizeof s, "Result: %s", gp->result);
    Line(s);
    std::snprintf(s, sizeof s, "Date: %s", gp->date);
    Line(s);
    std::snprintf(s, sizeof s, "Place: %s", gp->place);
    Line(s);
}

void Layout::SideToMove() {
    Glyph(gp->black_first ? 'B' : 'R', 0, setup.prn_move_font, 0);
    Glyph('F', 0, setup.prn_move_font, 26);
    Text(":", 52);
    Pending(0, false);
}

// Entry i, a move made after half_moves half-moves, at the place where; a line that begins
// with the second move of a pair (second) first gets the number and ".......".
void Layout::Move(int i, int half_moves, bool second) {
    const MOVE m = gp->entry[i].move;
    const int set = setup.prn_move_font;
    for (;;) {
        int x = (where / 2) * prn_2move;
        if (where % 2 == 0) {
            char number[12];
            std::snprintf(number, sizeof number, "%3d", half_moves / 2 + 1);
            for (int k = 0; number[k] && k < 3; k++)
                if (number[k] != ' ') Glyph(number[k], 0, set, x + 16 * k);
            Text(".", x + 48);
            x += 72;
        } else {
            x += 214;
        }
        if (second) {
            Text(".......", 72);
            where += 1;
            second = false;
            continue;
        }
        char t[4];
        ConvertMoveFormat(m, t, gp->current_branch_abc[i]);
        const bool red = m.f_pce > 16;
        Glyph(m.f_pce <= kPieces ? piece_font_kind[m.f_pce] : 0, 0, set, x);
        for (int k = 0; k < 3; k++) {
            int c = (uint8_t)t[k];
            if (k == 1) c = c == '+' ? 'a' : c == '-' ? 'b' : c == '=' ? 'm' : c;
            const bool digit = c >= '0' && c <= '9';
            Glyph(c, digit && red, set, x + 26 * (k + 1), digit && !red ? 6 : 0);
        }
        return;
    }
}

bool Layout::Remark(int i) {
    const int first = gp->remark_index[i];
    if (!gp->remark || first <= 0 || first >= gp->total_remark) return false;
    const bool end_follows = i + 1 < gp->total_entry && IsEnd(gp->entry[i + 1]);
    Pending(end_follows ? 0 : where, !end_follows);
    int x = 0;
    for (int r = first; r < gp->total_remark; r++) {
        const REMARK &line = gp->remark[r];
        char text[kRemarkBytes + 1];
        const size_t len = strnlen(line.rem, kRemarkBytes);
        std::memcpy(text, line.rem, len);
        text[len] = 0;
        const int k = StdRemarkIndex(text);
        if (k >= 0) {
            Pending(0, false);
            InsertBlock(rem_font[k], (int)len - 2, 15, band, 0, 0, kBandStride, 0);
            Print24Line(band, 0);
            x = 0;
        } else {
            const char *t = text[0] == '@' && text[1] == '*' ? text + 2 : text;
            // A speaker's line: "name: text", the first colon or blank being ": ".
            const char *stop = std::strpbrk(t, ": ");
            const bool speaker = stop && stop[0] == ':' && stop[1] == ' ';
            if (speaker && x != 0) {
                Pending(0, false);
                x = 0;
            }
            if (*t) x = Text(t, x);
            if (!speaker && len < kRemarkBytes && x != 0) {
                Pending(0, false);
                x = 0;
            }
        }
        if (line.final) break;
    }
    Pending(0, false);
    return true;
}

void Layout::Walk() {
    int depth = 0;
    bool need_reset = false;
    int half_moves = 0;
    // Per depth: the variations met, the place on the line to return to, and the half-moves
    // before the branch point (counted here: a marker keeps only their low 8 bits).
    static int met[kMaxDepth + 2], saved_where[kMaxDepth + 2], branch_h[kMaxDepth + 2];
    std::memset(met, 0, sizeof met);
    for (int i = 0; i < gp->total_entry && !prn_error; i++) {
        const MOVE_ENTRY &e = gp->entry[i];
        if (IsBegin(e)) {
            saved_where[depth] = where;
            if (i > 0) {
                if (depth + 2 > kMaxDepth) break;
                if (!IsEnd(gp->entry[i - 1]))
                    branch_h[depth + 1] = half_moves; // the first group of its set
                else
                    half_moves = branch_h[depth + 1]; // a sibling starts where it did
                Pending(where, true);
                need_reset = true;
                depth++;
                met[depth]++;
                met[depth + 1] = 0;
                char s[32];
                std::snprintf(s, sizeof s, "(%d.%d)", depth, met[depth]);
                Line(s);
            }
        } else if (IsEnd(e)) {
            if (depth == 0) { // the game's own end
                Pending(0, false);
                break;
            }
            depth--;
            Pending(0, false);
            where = saved_where[depth] & 1;
            need_reset = true;
        } else {
            if (need_reset && (where & 1))
                where = 0;
            else
                need_reset = false;
            Move(i, half_moves, need_reset);
            need_reset = false;
            half_moves++;
            if (i == gp->entry_now && picture)
                Glyph('f', 0, setup.prn_move_font,
                      (where / 2) * prn_2move + ((where & 1) + 1) * 142 + 38);
            where += 1;
            show = true;
            if (where == 6 || (where == 4 && current_board > 0)) {
                Print24Line(band, where);
                show = false;
                where = 0;
            }
        }
        if (setup.prn_remark && Remark(i)) need_reset = true;
    }
}

} // namespace

bool PrintFilesReady(int picture) {
    const char *missing = nullptr;
    if (plat::FileSize("font.24") < kFont24Size)
        missing = "font.24";
    else if (picture && plat::FileSize("board40.40") < kBoard40Size)
        missing = "board40.40";
    if (!missing) return true;
    ArgHis(12, "Cannot print: %s is missing or incomplete.", missing);
    Beep();
    return false;
}

void ComposeBoardPicture(const GAME *gp, int names) {
    std::memset(board_picture, 0, sizeof board_picture);
    const int set = setup.prn_board_font;
    uint8_t mask[kFont24ShapeBytes];
    ReadMoveFont('M', 0, set);
    std::memcpy(mask, font_buffer, sizeof mask);
    FILE *fp = Copen("board40.40", "rb");
    int q = 0;
    for (int b = 0; b < 16; b++) {
        uint8_t(*rows)[kPictureStride] = board_picture + kBandPictureRows * b;
        if ((b == 1 || b == 14) && names) {
            // The top band names black and the bottom red when red plays from the bottom.
            const bool red = (b == 14) == (gp->color == 1);
            const char *name = red ? gp->red : gp->black;
            const bool to_move = SideToMove(gp->black_first, gp->hand_no) == (red ? kRed : kBlack);
            char text[kNameBytes + 8];
            const int n = Big5Prefix(name, kNameBytes);
            std::memcpy(text, name, (size_t)n);
            std::strcpy(text + n, to_move ? "(  )" : "");
            static uint8_t band[kBandBytes];
            std::memset(band, 0, sizeof band);
            const int end = Prepare24Line(text, band + kPictureStride, 0);
            int w = end / 8;
            if (to_move) {
                LoadGlyph('p', 0, set, 0);
                Prepare24Line(nullptr, band + kPictureStride, end - 45);
                w = (end - 45) / 8 + 3;
            }
            const int from = kPictureStride - (w < kPictureStride ? (kPictureStride - w) / 2 : 0);
            for (int r = 0; r < 24; r++)
                std::memcpy(rows[8 + r], band + r * kBandStride + from, kPictureStride);
        } else if (b == 2 || b == 13) {
            for (int f = 0; f < 9; f++) {
                uint8_t cell[kCellBytes] = {};
                const bool arabic = (b == 2) == (gp->color == 1);
                const int number = b == 2 ? f + 1 : 9 - f;
                LoadGlyph('0' + number, !arabic, set, 6);
                InsertBlock(font_buffer, 3, 24, cell, 8, 7, kCellStride, 1);
                for (int r = 0; r < kBandPictureRows; r++)
                    std::memcpy(rows[r] + kCellStride * f, cell + kCellStride * r, kCellStride);
            }
        } else if (b >= 3 && b <= 12) {
            for (int f = 0; f < 9; f++, q++) {
                uint8_t cell[kCellBytes];
                Cread(cell, sizeof cell, 1, fp);
                const int piece = gp->state[gp->color ? q : 89 - q];
                if (piece > 0 && piece <= kPieces) {
                    InsertBlock(mask, 5, 37, cell, 1, 1, kCellStride, 5);
                    if (piece > 16) { // red: a white disc inside the ring
                        InsertBlock(mask, 5, 37, cell, 1, 1, kCellStride, 1);
                        ReadMoveFont('C', 0, set);
                        InsertBlock(font_buffer, 5, 37, cell, 2, 1, kCellStride, 5);
                    }
                    ReadMoveFont(piece_font_kind[piece], 0, set);
                    InsertBlock(font_buffer, 3, 24, cell, 8, 7, kCellStride, 1);
                }
                for (int r = 0; r < kBandPictureRows; r++)
                    std::memcpy(rows[r] + kCellStride * f, cell + kCellStride * r, kCellStride);
            }
        }
    }
    Cclose(fp);
}

void LayOutGame(GAME *gp, int kind) {
    BeginPrintJob(kind);
    prn_gp = gp;
    static Layout l;
    l = Layout{};
    l.gp = gp;
    l.picture = setup.prn_current_board != 0;
    if (l.picture) {
        current_board = kPictureRows;
        ComposeBoardPicture(gp, setup.prn_board_name);
    }
    if (setup.prn_header) l.Header();
    l.SideToMove();
    l.Walk();
    // Empty bands finish the picture.
    while (l.show || current_board > 0) {
        Print24Line(l.band, 0);
        l.show = false;
    }
}

void PrintGame() {
    GAME *gp = GameUnderPointer();
    if (!gp) return;
    prn_error = 0;
    if (gp->type == 0 || gp->type == 1) {
        InsertHistory("Cannot print a playing game.", 12);
        Beep();
        return;
    }
    if (!PrintFilesReady(0)) return; // the dialog shows glyphs of font.24 already
    if (!PrinterSetup()) return;
    if (!PrintFilesReady(setup.prn_current_board)) return;
    LayOutGame(gp, setup.printer);
    EndPrintJob(setup.formfeed, setup.lpt_no);
}

bool PrintGameTo(GAME *gp, int kind, const std::string &destination) {
    if (!PrintFilesReady(setup.prn_current_board)) return false;
    LayOutGame(gp, kind);
    const int failures = SpoolFailures();
    // A regular file (also behind a link) is written anew; a device, a FIFO or the link
    // itself is never removed or replaced: the bytes go where the name leads.
    if (PlainDestination(destination) && plat::FileSize(destination.c_str()) > 0) {
        FILE *fp = std::fopen(destination.c_str(), "r+b");
        if (fp) {
            plat::Truncate(fp, 0);
            std::fclose(fp);
        }
    }
    EndPrintJob(setup.formfeed, setup.lpt_no, destination);
    DrainPrintJobs(0);
    return SpoolFailures() == failures;
}

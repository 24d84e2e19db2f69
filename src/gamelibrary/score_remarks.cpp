// The standard remarks with their scores: the table and its lookups, drawing a remark as text
// or from its image, the Score-Remark manager window and the "Note" button.
#include "gamelibrary/score_remarks.h"

#include <cstdlib>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/output_window.h"
#include "chinesetext/prompt.h"
#include "devices/buttons.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/board_window.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/stepping.h"
#include "shared/font_tables.h"
#include "shared/pubvar.h"

const REM_SCORE rem_score[kStdRemarks + 1] = {
    {"@*\xAC\xF5\xB3\xD3", 100},        // red wins
    {"@*\xAC\xF5\xB3\xD3\xB6\xD5", 80}, // red has a winning position
    {"@*\xAC\xF5\xA4\x6A\xC0\x75", 60}, // red is much better
    {"@*\xAC\xF5\xC0\x75", 30},         // red is better
    {"@*\xAC\xF5\xA5\xFD\xA4\xE2", 10}, // red has the initiative
    {"@*\xB6\xC2\xB3\xD3", 100},        // black wins
    {"@*\xB6\xC2\xB3\xD3\xB6\xD5", 80}, // black has a winning position
    {"@*\xB6\xC2\xA4\x6A\xC0\x75", 60}, // black is much better
    {"@*\xB6\xC2\xC0\x75", 30},         // black is better
    {"@*\xB6\xC2\xA5\xFD\xA4\xE2", 10}, // black has the initiative
    {"@*\xA5\xBF\xA9\x4D", 0},          // a correct draw
    {"@*\xA5\xAD\xC3\xAD", 1},          // balanced
    {"@*\xB9\xEF\xA7\xF0", 2},          // mutual attack
    {"NULL", kNoteNoScore},
};

// The move notation draws the standard remarks, the stepping reads them, and the boards' "Note"
// buttons edit the remark of a position, through these.
static const bool remarks_wired =
    (show_std_note = ShowSTDNote, std_note_score = GetStdNoteScore, game_note_f = GameNote, true);

namespace {

// The click area of the manager's 13 entries (placed on the half away from the board).
ASCIIBUTTON remark_but = {0, 35, 0, 465, "", 0, 0, 0x111, 0, nullptr, 0, 0};

// Draws a picture line of the history (the remark's image at the record's x).
void ShowRemarkPicture(int, int y, const SCREEN *line) {
    STD_REMARK r;
    std::memcpy(&r, line->s, sizeof r);
    if (r.index < 0 || r.index >= kStdRemarks || r.x < 0 || r.x > 639) return;
    // Beside a board only the free half is drawn on in the upper part of the window.
    if (y <= 381) {
        if ((screen_flag == 2 || screen_flag == 5) && r.x >= kHalfWidth) return;
        if ((screen_flag == 3 || screen_flag == 5) && r.x < kHalfWidth) return;
    }
    int width = 8 * (int)std::strlen(rem_score[r.index].rem + 2);
    DrawFont(width, 15, rem_font[r.index], r.x, y, r.color, -1);
}

// Closes the manager: echo back, the note game forgotten during remark typing, the other
// half redrawn.
int CloseManager(GAME *gp, int result) {
    no_echo_string = 0;
    if (command_mode >= 16) note_gp = nullptr;
    GetScreenFlag();
    GAME *other = gp && gp->use == 2 ? lg : rg;
    if (other && other != gp)
        ShowGame(other);
    else
        PrintString(2);
    return result;
}

// Sets remark k on the current entry of gp: a standard remark already there is replaced.
void SetStdRemark(GAME *gp, int k) {
    const char *text = rem_score[k].rem;
    InsertHistory(text, 15);
    int e = gp->entry_now < 0 ? 0 : gp->entry_now;
    uint16_t r = gp->remark_index[e];
    if (r != 0 && gp->remark) {
        for (unsigned i = r; i < gp->total_remark; i++) {
            if (gp->remark[i].rem[0] == '@' && gp->remark[i].rem[1] == '*') {
                std::strcpy(gp->remark[i].rem, text);
                gp->change = 1;
                return;
            }
            if (gp->remark[i].final) break;
        }
    }
    InsertRemark(gp, &gp->remark_index[e], text);
}

} // namespace

int StdRemarkIndex(const char *rem) {
    if (!rem) return -1;
    for (int k = 0; k < kStdRemarks; k++)
        if (std::strcmp(rem, rem_score[k].rem) == 0) return k;
    return -1;
}

int StdRemarkColor(const char *rem) {
    unsigned char c = rem ? (unsigned char)rem[2] : 0;
    return c == 0xAC ? 12 : c == 0xB6 ? 7 : 2;
}

const char *GetStdNoteScore(const GAME *gp, int where, int *score) {
    if (gp) {
        *score = kNoteNoScore;
        if (where < 0 || where > kMaxEntry || !gp->remark) return nullptr;
        unsigned r = gp->remark_index[where];
        if (r == 0) return nullptr;
        for (unsigned i = r; i < gp->total_remark; i++) {
            int k = StdRemarkIndex(gp->remark[i].rem);
            if (k >= 0) {
                *score = rem_score[k].score;
                return rem_score[k].rem + 2;
            }
            if (gp->remark[i].final) break;
        }
        return nullptr;
    }
    int v = *score;
    int s = where & 1;
    if (v < 0) s ^= 1; // a negative score is the other side's
    int a = std::abs(v);
    for (int k = 5 * s; k < kStdRemarks; k++)
        if (rem_score[k].score == a) return rem_score[k].rem;
    InsertHistory("Score in GB is error: use default.", 12);
    return rem_score[0].rem;
}

void ShowSTDNote(const char *rem, int x, int y, int color) {
    int k = StdRemarkIndex(rem);
    if (k < 0) {
        InsertHistory(rem ? rem : "", 11);
        return;
    }
    if (ET_POS) {
        if (y < 0)
            InsertHistory(rem + 2, color);
        else
            ShowString(x, y, rem + 2, color);
        return;
    }
    if (y >= 0) {
        DrawFont(8 * (int)std::strlen(rem + 2), 16, rem_font[k], x, y, color, -1);
        return;
    }
    SCREEN line{};
    STD_REMARK r{x, k, color};
    std::memcpy(line.s, &r, sizeof r);
    line.c = (uint8_t)color;
    line.len = kRemarkPicture;
    History(&line);
}

int GetGameNote(GAME *gp) {
    if (!gp) return 0;
    note_gp = gp;
    const int x0 = gp->use == 2 ? 0 : kHalfWidth;
    no_echo_string = 1;
    remark_but.x1 = x0 + 7;
    remark_but.x2 = x0 + 312;
    DisplayWindow(1, x0, 0, x0 + 319, 233, "Score-Remark manager", 0);
    for (int k = 0; k < kStdRemarks; k++) {
        int x = x0 + 95 * (k / 5) + 7, y = 45 + 25 * (k % 5);
        char s[8];
        std::snprintf(s, sizeof s, "%3d", rem_score[k].score);
        int c = StdRemarkColor(rem_score[k].rem);
        ShowString(x, y, s, c);
        ShowSTDNote(rem_score[k].rem, x + 32, y, c);
    }
    SetXY(x0 + 60, 50);
    for (;;) {
        GetInput();
        if (!note_gp || note_gp->use == 0) return CloseManager(gp, 0);
        if (input_key > kMouseCodeMax) continue; // keys are ignored
        if (Click(&QUIT_BUT) == 1) return CloseManager(gp, 0);
        if (Click(&remark_but) != 1) continue;
        int x, y;
        GetXY(&x, &y);
        int column = (x - x0 - 7) / 95, row = (y - 45) / 25;
        int k = 5 * column + row;
        if (y < 45 || row > 4 || k > 12 || column < 0) {
            Beep();
            continue;
        }
        SetStdRemark(note_gp, k);
        return CloseManager(gp, 1);
    }
}

void GameNote() {
    GAME *gp = GameUnderPointer();
    if (!gp) return;
    int button = asc_button ? asc_button->pressed : pressed;
    if (button == 1 && gp->type != 5) {
        note_gp = gp;
        ChangePrompt("[Tab] quit remark:", 2);
        if (command_mode < 16) command_mode += kRemarkEntryMode;
        return;
    }
    if (gp->type == 5) {
        int next = gp->entry_now + 1;
        if (next >= gp->total_entry || !IsEnd(gp->entry[next])) {
            Beep();
            InsertHistory(
                "Can not add note here for Z-Aduv. Must be at the last move of each branch.", 12);
            return;
        }
    }
    GetGameNote(gp);
}

int AddTypedRemark(const char *line, int len) {
    if (command_mode < 16 || !note_gp || note_gp->use == 0 || len <= 0) return 0;
    char text[kFieldLength + 1];
    if (len > kFieldLength) len = kFieldLength;
    std::memcpy(text, line, (size_t)len);
    text[len] = 0;
    if (len == 1 && (text[0] == ' ' || text[0] == 0)) return 0;
    int e = note_gp->entry_now < 0 ? 0 : note_gp->entry_now;
    InsertRemark(note_gp, &note_gp->remark_index[e], text);
    return 1;
}

void InitialRemarks() {
    show_remark_picture = ShowRemarkPicture;
}

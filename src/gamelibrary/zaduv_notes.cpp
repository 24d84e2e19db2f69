// What the opening book takes from the standard remarks and the game text. Until the game
// library's remarks and game text are built, these stand in with the table of the 13 standard
// remarks, their lookups and their text; the manager and the mirroring do nothing yet.
#include "gamelibrary/zaduv_notes.h"

#include <cstdlib>
#include <cstring>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"

const char *const kNotValuedNote = "Not valued";

namespace {
// The standard remarks and their scores (marker "@*", then the Big5 text).
struct Note {
    const char *rem;
    int score;
};
const Note kNotes[13] = {
    {"@*\xAC\xF5\xB3\xD3", 100},        {"@*\xAC\xF5\xB3\xD3\xB6\xD5", 80},
    {"@*\xAC\xF5\xA4\x6A\xC0\x75", 60}, {"@*\xAC\xF5\xC0\x75", 30},
    {"@*\xAC\xF5\xA5\xFD\xA4\xE2", 10}, {"@*\xB6\xC2\xB3\xD3", 100},
    {"@*\xB6\xC2\xB3\xD3\xB6\xD5", 80}, {"@*\xB6\xC2\xA4\x6A\xC0\x75", 60},
    {"@*\xB6\xC2\xC0\x75", 30},         {"@*\xB6\xC2\xA5\xFD\xA4\xE2", 10},
    {"@*\xA5\xBF\xA9\x4D", 0},          {"@*\xA5\xAD\xC3\xAD", 1},
    {"@*\xB9\xEF\xA7\xF0", 2},
};
} // namespace

const char *GbLineNote(const GAME *gp, int entry, int *score) {
    *score = -30000;
    if (!gp || !gp->remark || entry < 0 || entry >= kMaxEntry) return nullptr;
    for (unsigned i = gp->remark_index[entry]; i > 0 && i < gp->total_remark; i++) {
        for (const Note &n : kNotes) {
            if (std::strncmp(gp->remark[i].rem, n.rem, sizeof gp->remark[i].rem) == 0) {
                *score = n.score;
                return n.rem + 2;
            }
        }
        if (gp->remark[i].final) break;
    }
    return nullptr;
}

const char *GbNoteOfScore(int hand_no, int score) {
    int s = hand_no & 1;
    if (score < 0) s ^= 1; // a negative score is the other side's
    for (int k = 5 * s; k < 13; k++)
        if (kNotes[k].score == std::abs(score)) return kNotes[k].rem;
    InsertHistory("Score in GB is error: use default.", 12);
    return kNotes[0].rem;
}

void GbShowNote(const char *rem, int x, int y, int color) {
    if (rem && rem[0] == '@' && rem[1] == '*') rem += 2;
    ShowString(x, y, rem ? rem : "", color);
}

int GbAskNote(GAME *) {
    return 0;
}

int GbMirror(GAME *) {
    return 0;
}

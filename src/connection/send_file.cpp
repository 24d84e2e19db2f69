// The game text interpreter: one line at a time of a game text, from a file or from the
// server's "sendfile:" group, into a game record. The text is not trusted: positions are
// checked before a game is set up, and no text is ever used as a format.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chinesetext/history.h"
#include "connection/game_lines.h"
#include "connection/line_reader.h"
#include "connection/server_move.h"
#include "devices/memio.h"
#include "gamelibrary/book_files.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/game_text_reader.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/open_games.h"
#include "shared/pubvar.h"
#include "shared/text_words.h"

// The game files are read through this interpreter.
static const bool interpreter_wired = (game_text_line = SendFile, true);

namespace {

int start = 0;  // 0 while header lines are read, 1 after the START line
int faults = 0; // moves of this text refused so far (only the first beeps)
int format = 0; // 0 one move a line ("START"), 1 numbered move pairs ("START {")
// The branch point of each variation line ("BB") still open: where its "BE" goes back to, so
// that groups written inside groups are read at their own depth.
std::vector<int> branch_points;
constexpr const char *kBlanks = " \t\r\n"; // the separators of tokens

// The next token of the text at *p (cut at kBlanks, which ends it), or null; *p moves on.
char *NextToken(char **p) {
    char *s = *p + std::strspn(*p, kBlanks);
    if (!*s) return nullptr;
    char *e = s + std::strcspn(s, kBlanks);
    if (*e) *e++ = 0;
    *p = e;
    return s;
}

// Abandons the whole text: nothing more is read into its record.
void Refuse(const char *why) {
    LibraryMessage(why);
    text_refused = 1;
    read_game = -1;
}

// The record a "GAME" line takes: the file reader's (cleared as a new one is), or a free one.
GAME *TakeRecord() {
    GAME *gp = text_record;
    text_record = nullptr;
    if (!gp || gp->use != 0) return AllocGame();
    int8_t board = gp->board_no;
    if (gp->remark) Cfarfree(gp->remark); // a record taken before and never registered
    std::memset(gp, 0, sizeof(GAME));
    std::strcpy(gp->result, "Unknown");
    gp->board_no = board;
    InsertBeginEnd(gp, 0, 1);
    return gp;
}

// Reads a signed decimal of at most 32 bits; what is wider is held at the nearest end.
long ReadNumber(const char *s, const char **end) {
    char *e;
    long v = std::strtol(s, &e, 10);
    if (v > 2147483647L) v = 2147483647L;
    if (v < -2147483647L - 1) v = -2147483647L - 1;
    if (end) *end = e;
    return v;
}

void TimeLine(GAME *gp, const char *s) {
    int32_t v[4] = {0, 0, 0, 0};
    const char *p = s;
    for (int i = 0; i < 4; i++) {
        p += std::strspn(p, kBlanks);
        if (!*p) break;
        const char *e;
        v[i] = (int32_t)ReadNumber(p, &e);
        if (e == p) break; // not a number: it and what follows count as 0
        p = e;
    }
    gp->match_time[0] = v[0];
    gp->match_time[1] = v[1];
    gp->red_time = v[2];
    gp->black_time = v[3];
}

// "RED"/"BLACK": the name up to ';' and the rating after it; the user's own name decides
// which side is at the bottom.
void PlayerLine(GAME *gp, const char *rest, bool black) {
    rest = SkipBlank(rest);
    const char *semi = std::strchr(rest, ';');
    char text[kTextLineMax + 1];
    size_t n = semi ? (size_t)(semi - rest) : std::strlen(rest);
    if (n > kTextLineMax) n = kTextLineMax;
    std::memcpy(text, rest, n);
    text[n] = 0;
    char *player = black ? gp->black : gp->red;
    CutText(player, text, 16);
    long rating = semi ? ReadNumber(semi + 1, nullptr) : 0;
    if (rating > 32767) rating = 32767;
    if (rating < -32768) rating = -32768;
    (black ? gp->black_rating : gp->red_rating) = (int16_t)rating;
    // The user owns the side whose name is exactly the login name.
    if (my_name[0] == 0 || std::strcmp(player, my_name) != 0) return;
    if (black && std::strcmp(gp->red, gp->black) != 0) {
        gp->play_side = 0;
    } else {
        gp->play_side = 1;
        gp->color = 1;
    }
}

// "POSITION": the side to move first, then 32 compact squares ('!' square 0 .. '{' off the
// board). A short line or a byte outside that range refuses the text.
void PositionLine(GAME *gp, const char *rest) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(SkipBlank(rest));
    size_t n = std::strlen(reinterpret_cast<const char *>(p));
    if (n < 1 + (size_t)kPieces) {
        Refuse("Illegal POSITION line: it needs 32 squares.");
        return;
    }
    uint8_t pos[kPieces + 1];
    for (int k = 1; k <= kPieces; k++) {
        unsigned c = p[k];
        if (c < 33 || c > 33 + kOffBoard) {
            Refuse("Illegal POSITION line: a square out of the board.");
            return;
        }
        pos[k] = (uint8_t)(c - 33);
    }
    gp->middle_end = -1;
    if (p[0] == 'B') gp->black_first = 1;
    std::memset(gp->state, 0, sizeof gp->state);
    for (int k = 1; k <= kPieces; k++) {
        gp->piece_pos[k] = pos[k];
        if (pos[k] < kOffBoard) gp->state[pos[k]] = (uint8_t)k;
    }
}

// A set-up position must be one the rules can play: both kings, one piece a square.
bool PlayablePosition(const GAME *gp) {
    if (gp->middle_end == 0) return true;
    bool taken[kSquares] = {};
    int kings = 0;
    for (int k = 1; k <= kPieces; k++) {
        unsigned s = gp->piece_pos[k];
        if (s >= kOffBoard) continue;
        if (taken[s]) return false;
        taken[s] = true;
        if (piece_kind[k] == kKing) kings++;
    }
    return kings == 2;
}

void StartLine(GAME *gp, int numbered) {
    if (!PlayablePosition(gp)) {
        Refuse("Illegal position: both kings and one piece a square are needed.");
        return;
    }
    format = numbered;
    start = 1;
    CreateGame(gp);
}

void HeaderLine(char *s) {
    InsertHistory(s, 7);
    if (read_game == 0) {
        start = 0;
        faults = 0;
        branch_points.clear();
        global_gp = nullptr;
        text_refused = 0;
        if (!Begins(s, "GAME")) {
            read_game = -1;
            return;
        }
        GAME *gp = TakeRecord();
        if (!gp) return;
        gp->type = 3;
        gp->play_side = 1;
        gp->game = (int8_t)(-gp->board_no - 1);
        gp->read_game_from_server = 1;
        global_gp = gp;
        return;
    }
    GAME *gp = global_gp;
    if (!gp || text_refused) return;
    if (Begins(s, "TIME")) {
        TimeLine(gp, s + 4);
    } else if (Begins(s, "RED")) {
        PlayerLine(gp, s + 3, false);
    } else if (Begins(s, "BLACK")) {
        PlayerLine(gp, s + 5, true);
    } else if (Begins(s, "DATE")) {
        CutText(gp->date, SkipBlank(s + 4), 60);
        AddGame(gp, 1);
    } else if (Begins(s, "SUBJECT")) {
        CutText(gp->subject, SkipBlank(s + 7), 50);
    } else if (Begins(s, "POSITION")) {
        PositionLine(gp, s + 8);
    } else if (Begins(s, "PLACE")) {
        CutText(gp->place, SkipBlank(s + 5), 60);
    } else if (Begins(s, "RESULT")) {
        CutText(gp->result, SkipBlank(s + 6), 60);
    } else if (Begins(s, "START{") || Begins(s, "START {")) {
        StartLine(gp, 1);
    } else if (Begins(s, "START")) {
        StartLine(gp, 0);
    } else {
        // A handicap takes pieces off the initial position unless a position was given.
        if (gp->middle_end == 0 && Begins(s, "ODDS")) {
            std::memcpy(gp->state, init_state, kSquares);
            std::memcpy(gp->xqnt_state, init_state, kSquares);
        }
        OddsKnight(s, gp, 0);
    }
}

// Applies one move of the text; a text full of faults beeps once.
void Apply(GAME *gp, const char *move) {
    const int16_t entry = gp->entry_now, hand = gp->hand_no;
    if (!XQNTMove(gp, move, faults == 0)) {
        faults++;
        text_faults++;
    } else if (gp->entry_now == entry && gp->hand_no == hand && gp->total_entry + 5 >= kMaxEntry) {
        text_dropped++; // made, but the record has no room left for it
    }
}

// Shows a body line in the history when the game is on a board.
void Echo(const GAME *gp, const char *s) {
    if (gp->use > 1) InsertHistory(s, 7);
}

void NumberedMoves(GAME *gp, char *s) {
    Echo(gp, s);
    char *rest = s;
    NextToken(&rest); // the move number
    char *second = NextToken(&rest);
    if (!second || second[0] == '}') return;
    if ((unsigned char)second[0] >= 'A') Apply(gp, second);
    char *third = NextToken(&rest);
    if (!third || third[0] == '}' || (unsigned char)third[0] < 'A') return;
    Apply(gp, third);
}

void BodyLine(char *s) {
    GAME *gp = global_gp;
    if (!gp || text_refused) return;
    if (s[0] == '}') {
        InsertHistory("}", 7);
        read_game = -1;
    } else if (s[0] == '#') {
        Echo(gp, s);
        const char *text = s + 1;
        if (*text == ' ') text++;
        int e = gp->entry_now < 0 ? 0 : gp->entry_now;
        InsertRemark(gp, &gp->remark_index[e], text);
    } else if (Begins(s, "BB") || SameWord(s, "VAR")) {
        int e = gp->entry_now;
        if (branch_points.size() < (size_t)kMaxEntry) branch_points.push_back(e < 0 ? 0 : e);
        if (e <= 0 || e + 1 >= kMaxEntry || IsBegin(gp->entry[e + 1])) return;
        // A variation opens at the end of a line (after its last move, or first in a group
        // just opened). Where the line goes on after the cursor its group would stand among
        // the moves, and the replays of the game would no longer follow its board.
        if (!IsEnd(gp->entry[e + 1])) {
            ArgHis(12, "This variation may be wrong: %s", s);
            return;
        }
        gp->entry_now = (int16_t)(e + 1);
        if (!InsertBeginEnd(gp, e + 1, e + 2)) gp->entry_now = (int16_t)e;
    } else if (Begins(s, "BE") || SameWord(s, "END")) {
        // Back to the branch point of the variation (the position before the first of the
        // sibling variations; on the main line the start, where the next move opens
        // alternative first moves). A "BE" without its "BB" goes back from where it is.
        int to = FirstSibling(gp, gp->entry_now) - 1;
        if (!branch_points.empty()) {
            to = branch_points.back();
            branch_points.pop_back();
            if (to >= gp->total_entry || IsEnd(gp->entry[to]))
                to = FirstSibling(gp, gp->entry_now) - 1;
        }
        ToHere(gp, to);
    } else if (format == 0) {
        if (gp->use > 1) ArgHis(7, "%3d) %s", gp->hand_no + 1, s);
        char *rest = s;
        char *move = NextToken(&rest);
        if (move) Apply(gp, move);
    } else {
        NumberedMoves(gp, s);
    }
}

} // namespace

void SendFile(char *s) {
    if (!s) return;
    if (std::strlen(s) > (size_t)kTextLineMax) {
        InsertHistory("Game text line too long: it is skipped.", 12);
        return;
    }
    // A second character 'a' marks a header line, except in "var" (a variation in any case).
    if (read_game == 0 || start == 0 || s[0] == '{' || (s[0] && s[1] == 'a' && !SameWord(s, "VAR")))
        HeaderLine(s);
    else
        BodyLine(s);
}

// Quick reading of plain game texts: the lines are taken as the game text interpreter takes
// them (tabs made blanks, empty lines passed over, a line ending in CR LF or LF), and every
// line that the interpreter would read in any other way than a plain game's makes the reading
// give up, so that what is read here is what the interpreter would have made of the text.
#include "gamelibrary/plain_game.h"

#include <cstring>

#include "gamelibrary/book_files.h"
#include "gamelibrary/game_text_reader.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "shared/text_words.h"

namespace {

constexpr size_t kMostRemarkLines = 600; // well within a game's remark lines (kMaxRemark)

// A move line in square text with capitals ("H2-E2"): its squares.
bool SquareMove(const char *s, int *f, int *t) {
    if (std::strlen(s) != 5 || s[2] != '-') return false;
    for (int k : {0, 3})
        if (s[k] < 'A' || s[k] > 'I' || s[k + 1] < '0' || s[k + 1] > '9') return false;
    *f = SquareOfText(s);
    *t = SquareOfText(s + 3);
    return *f != *t;
}

} // namespace

bool ReadPlainGame(const char *text, size_t size, PlainGame *out) {
    PlainGame &g = *out;
    g.moves.clear();
    g.last_remark = -1;
    g.subject[0] = 0;
    std::strcpy(g.result, "Unknown");
    bool seen_game = false, started = false;
    size_t remark_lines = 0;
    char line[kTextLineMax + 2];
    for (size_t at = 0; at < size;) {
        const char *nl = static_cast<const char *>(std::memchr(text + at, '\n', size - at));
        size_t end = nl ? (size_t)(nl - text) : size;
        size_t n = end - at;
        if (n > 0 && text[end - 1] == '\r') n--;
        if (n > (size_t)kTextLineMax) return false; // skipped with a message there
        std::memcpy(line, text + at, n);
        line[n] = 0;
        at = end + 1;
        if (std::memchr(line, 0, n)) return false; // a zero byte would end the line early
        for (char *p = line; *p; p++)
            if (*p == '\t') *p = ' ';
        if (line[0] == 0) continue;
        if (!seen_game) {
            if (!Begins(line, "GAME")) return false;
            seen_game = true;
            continue;
        }
        if (!started) {
            if (Begins(line, "TIME") || Begins(line, "RED") || Begins(line, "BLACK") ||
                Begins(line, "DATE")) {
                continue;
            } else if (Begins(line, "SUBJECT")) {
                CutText(g.subject, SkipBlank(line + 7), 50);
            } else if (Begins(line, "POSITION")) {
                return false;
            } else if (Begins(line, "PLACE") || Begins(line, "TAG ")) {
                continue; // TAG: a kept tag, which the interpreter passes over
            } else if (Begins(line, "RESULT")) {
                CutText(g.result, SkipBlank(line + 6), 60);
            } else if (Begins(line, "START{") || Begins(line, "START {")) {
                return false;
            } else if (Begins(line, "START")) {
                // A game without a subject is named at its start by the interpreter (from its
                // players, number and date): read the long way.
                if (g.subject[0] == 0) return false;
                started = true;
            } else {
                return false; // a handicap, or a line read as a header of its own
            }
            continue;
        }
        // Lines the interpreter reads as header lines even after START.
        if (line[0] == '{' || (line[1] == 'a' && !SameWord(line, "VAR"))) return false;
        if (line[0] == '#') {
            const char *remark = line + 1;
            if (*remark == ' ') remark++;
            const size_t len = std::strlen(remark);
            if (len == 0) continue; // adds no remark line
            if (len >= (size_t)kRemarkBytes || ++remark_lines > kMostRemarkLines) return false;
            // The standard remark of an entry is the first among its remark lines.
            if (!g.moves.empty() && g.last_remark < 0) g.last_remark = StdRemarkIndex(remark);
            continue;
        }
        int f, t;
        if (!SquareMove(line, &f, &t) || g.moves.size() >= (size_t)kGbMaxHand) return false;
        g.moves.push_back(MOVE{0, (uint8_t)f, 0, (uint8_t)t});
        g.last_remark = -1;
    }
    if (!started) return false;
    // The opening tree keeps openings from the right-hand files: the line is mirrored when its
    // first move starts on files A..D, and then every move is checked from the start.
    if (!g.moves.empty() && col[g.moves[0].f_pos] < 4)
        for (MOVE &m : g.moves) {
            m.f_pos = (uint8_t)MirrorLeftRight(m.f_pos);
            m.t_pos = (uint8_t)MirrorLeftRight(m.t_pos);
        }
    uint8_t board[kSquares];
    std::memcpy(board, init_state, sizeof board);
    for (size_t h = 0; h < g.moves.size(); h++) {
        MOVE &m = g.moves[h];
        if (!MoveAllowedOn(board, h % 2 == 0 ? 1 : 0, m.f_pos, m.t_pos)) return false;
        m.f_pce = board[m.f_pos];
        m.t_pce = board[m.t_pos];
        board[m.t_pos] = m.f_pce;
        board[m.f_pos] = 0;
    }
    return true;
}

// The UCI engine client: starting the engine, its handshake, searches asked and stopped, the
// lines it writes (untrusted: bounded, never used as a format), hangs and ends noticed.
#include "gamemodel/engine_uci.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamemodel/board_tables.h"
#include "gamemodel/fen.h"
#include "gamemodel/position.h"

namespace {

constexpr int kReadChunk = 4096;       // bytes read from the engine at a time
constexpr long kReadPerPoll = 65536;   // bytes read in one poll at most (the rest next time)
constexpr int kQuitGraceMs = 150;      // how long an engine told to quit may take
constexpr long long kMinPingMs = 250;  // the shortest silence that is asked about
constexpr long kNumberLimit = 1000000; // numbers of an info line are clamped to this size

// One word of a line: the text and its length; false at the end of the line.
bool NextWord(const char *&p, const char *&word, int &len) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) return false;
    word = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    len = (int)(p - word);
    return true;
}

bool Is(const char *word, int len, const char *text) {
    return (int)std::strlen(text) == len && std::memcmp(word, text, (size_t)len) == 0;
}

bool IsNoCase(const char *word, int len, const char *text) {
    if ((int)std::strlen(text) != len) return false;
    for (int i = 0; i < len; i++) {
        char a = word[i], b = text[i];
        if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A whole number word, clamped to +-limit; false when the word is no number.
bool Number(const char *word, int len, long long limit, int *out) {
    int i = 0;
    bool negative = false;
    if (i < len && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    if (i >= len) return false;
    long long v = 0;
    for (; i < len; i++) {
        if (word[i] < '0' || word[i] > '9') return false;
        if (v <= limit) v = v * 10 + (word[i] - '0');
    }
    if (v > limit) v = limit;
    *out = (int)(negative ? -v : v);
    return true;
}

// Keeps one of the engine's own lines (printable ASCII of it, cut to the room of a note).
void AddNote(ENGINE *e, const char *text, bool quiet) {
    char *note = e->notes[e->note_total % kUciNotesKept];
    int j = 0;
    for (const char *p = text; *p && j < kUciNoteMax - 1; p++)
        if (*p >= 0x20 && *p < 0x7F && (j > 0 || *p != ' ')) note[j++] = *p;
    while (j > 0 && note[j - 1] == ' ') j--;
    note[j] = 0;
    if (j == 0) return;
    e->note_quiet[e->note_total % kUciNotesKept] = quiet;
    e->note_total++;
}

// Reads what the engine wrote to its standard error into notes, a line at a time.
void ReadErrors(ENGINE *e) {
    char buf[1024];
    for (int rounds = 0; rounds < 16; rounds++) {
        const long r = plat::ChildReadError(e->child, buf, sizeof buf);
        if (r <= 0) {
            if (r < 0 && e->err_len > 0) { // its last line without a line end
                e->err_line[e->err_len] = 0;
                AddNote(e, e->err_line, false);
                e->err_len = 0;
            }
            return;
        }
        for (long i = 0; i < r; i++) {
            if (buf[i] == '\n' || buf[i] == '\r') {
                e->err_line[e->err_len] = 0;
                AddNote(e, e->err_line, false);
                e->err_len = 0;
            } else if (e->err_len < kUciNoteMax - 1) {
                e->err_line[e->err_len++] = buf[i];
            }
        }
    }
}

void Fail(ENGINE *e, const char *text) {
    if (e->state == kUciFailed || e->state == kUciOff) return;
    std::snprintf(e->error, sizeof e->error, "%s", text);
    e->state = kUciFailed;
    ReadErrors(e); // its last words, when it wrote any
    plat::ChildStop(e->child, 0);
    e->pending_len = 0;
}

bool Write(ENGINE *e, const char *text, size_t n) {
    if (e->state == kUciFailed || e->state == kUciOff) return false;
    if (!plat::ChildWrite(e->child, text, n)) {
        Fail(e, "The engine does not read what it is sent.");
        return false;
    }
    return true;
}

bool Write(ENGINE *e, const char *text) {
    return Write(e, text, std::strlen(text));
}

// Writes a search (position and go, already joined) and starts waiting for its answer.
void WriteSearch(ENGINE *e, const char *commands, int n, int limit_ms) {
    const bool earlier = EngineSearching(e); // a search whose answer is still to come
    if (earlier && !e->stopped) {
        if (!Write(e, "stop\n")) return;
        e->stopped = 1;
    }
    if (!Write(e, commands, (size_t)n)) return;
    const long long now = EngineClock();
    e->searches++;
    e->stopped = 0;
    e->info = UCI_INFO{};
    e->info.depth = -1;
    e->info.multipv = 1;
    for (int k = 0; k < kUciLinesMax; k++) e->lines[k] = e->bounds[k] = UCI_INFO{};
    e->line_count = 0;
    e->info_count = 0;
    e->best = -1;
    e->search_due = limit_ms > 0 ? now + limit_ms + e->timeout_ms : 0;
    // The next answer is a stopped search's when there is one, else this search's.
    if (earlier) {
        if (!e->answer_deadline) e->answer_deadline = now + e->timeout_ms;
    } else {
        e->answer_deadline = e->search_due;
    }
    e->last_output = now;
}

// "option name UCI_Variant type combo ... var xiangqi ...": whether the engine plays xiangqi.
void OptionLine(ENGINE *e, const char *p) {
    const char *w;
    int n;
    if (!NextWord(p, w, n) || !Is(w, n, "name")) return;
    if (!NextWord(p, w, n)) return;
    if (IsNoCase(w, n, "MultiPV")) e->multipv_option = 1;
    if (IsNoCase(w, n, "Skill")) {
        const char *q = p;
        if (NextWord(q, w, n) && IsNoCase(w, n, "Level")) e->skill_option = 1;
        return;
    }
    if (!IsNoCase(w, n, "UCI_Variant")) return;
    if (!NextWord(p, w, n) || !Is(w, n, "type")) return;
    e->variant_option = 1;
    bool after_var = false;
    while (NextWord(p, w, n)) {
        if (after_var && Is(w, n, "xiangqi")) e->variant_xiangqi = 1;
        after_var = Is(w, n, "var");
    }
}

// The handshake is over: the variant, the options of the settings, then "isready".
void SendOptions(ENGINE *e) {
    if (e->variant_option && !e->variant_xiangqi) {
        Fail(e, "The engine does not play xiangqi.");
        return;
    }
    if (e->variant_option && !Write(e, "setoption name UCI_Variant value xiangqi\n")) return;
    // An engine that plays other games counts ranks from 1, as chess does; a native xiangqi
    // engine from 0.
    e->rank_base = e->ranks_setting >= 0 ? e->ranks_setting : e->variant_option ? 1 : 0;
    if (!e->multipv_option) e->multipv = 1;
    if (e->multipv > 1) {
        char line[64];
        std::snprintf(line, sizeof line, "setoption name MultiPV value %d\n", e->multipv);
        if (!Write(e, line)) return;
    }
    if (e->skill_level >= 0 && e->skill_option) {
        char line[64];
        std::snprintf(line, sizeof line, "setoption name Skill Level value %d\n", e->skill_level);
        if (!Write(e, line)) return;
    }
    for (int i = 0; i < e->option_count; i++) {
        char line[256];
        std::snprintf(line, sizeof line, "setoption name %s value %s\n", e->options[i].name,
                      e->options[i].value);
        if (!Write(e, line)) return;
    }
    if (!Write(e, "ucinewgame\nisready\n")) return;
    e->state = kUciSyncing;
    e->deadline = EngineClock() + e->timeout_ms;
}

// True for the first words of the lines an engine sends in the protocol.
bool ProtocolWord(const char *w, int n) {
    for (const char *word :
         {"id", "uciok", "readyok", "bestmove", "copyprotection", "registration", "info", "option"})
        if (Is(w, n, word)) return true;
    return false;
}

void HandleLine(ENGINE *e, const char *line) {
    e->last_output = EngineClock();
    const char *p = line, *w;
    int n;
    if (!NextWord(p, w, n)) return;
    if (!ProtocolWord(w, n)) {
        // The engine's own words ("No such option: ..."): a banner before the handshake is
        // over is kept for a failure only.
        AddNote(e, line, e->state == kUciStarting);
        return;
    }
    if (e->state == kUciStarting) {
        if (Is(w, n, "id")) {
            const char *k;
            int kn;
            if (NextWord(p, k, kn) && Is(k, kn, "name")) {
                while (*p == ' ' || *p == '\t') p++;
                int j = 0;
                for (; *p && j < kUciNameMax - 1; p++)
                    if (*p >= 0x20 && *p < 0x7F) e->name[j++] = *p;
                e->name[j] = 0;
            }
        } else if (Is(w, n, "option")) {
            OptionLine(e, p);
        } else if (Is(w, n, "uciok")) {
            SendOptions(e);
        }
        return;
    }
    if (Is(w, n, "readyok")) {
        if (e->state == kUciSyncing) {
            e->state = kUciReady;
            e->deadline = 0;
            if (e->pending_len > 0) {
                const int len = e->pending_len;
                e->pending_len = 0;
                WriteSearch(e, e->pending, len, e->pending_limit);
            }
        }
        e->ping_deadline = 0;
        return;
    }
    if (e->state != kUciReady) return;
    if (Is(w, n, "bestmove")) {
        if (e->answered >= e->searches) return; // an answer nobody asked for
        e->answered++;
        const bool current = e->answered == e->searches;
        // The next answer due: none, another stopped search's, or the current search's.
        if (current)
            e->answer_deadline = 0;
        else if (e->answered < e->searches - 1 || e->stopped)
            e->answer_deadline = EngineClock() + e->timeout_ms;
        else
            e->answer_deadline = e->search_due;
        if (current && !e->stopped) {
            int from = 0, to = 0;
            const int r = ParseUciBestMove(line, &from, &to, e->rank_base);
            e->best = r < 0 ? 2 : r;
            e->best_from = from;
            e->best_to = to;
        }
        return;
    }
    if (Is(w, n, "info")) {
        const char *k;
        int kn;
        const char *q = p;
        if (NextWord(q, k, kn) && Is(k, kn, "string")) {
            AddNote(e, q, true);
            return;
        }
        if (e->answered != e->searches - 1 || e->stopped) return; // of a replaced search
        UCI_INFO info;
        if (!ParseUciInfo(line, &info, e->rank_base) || info.multipv > e->multipv) return;
        if (info.score_kind == kUciNoScore) return; // no score: nothing to show
        const int rank = info.multipv - 1;
        if (info.bound) {
            // A bound is no score of the line: it stands beside the last exact one.
            e->bounds[rank] = info;
        } else {
            e->lines[rank] = info;
            e->bounds[rank] = UCI_INFO{};
            if (rank == 0) e->info = info;
            if (rank + 1 > e->line_count) e->line_count = rank + 1;
        }
        e->info_count++;
    }
}

} // namespace

int UciSquare(const char *text, int len, int *square, int base) {
    if (len < 2 || text[0] < 'a' || text[0] > 'i' || text[1] < '0' || text[1] > '9') return 0;
    if (base == 0) {
        *square = 9 * (9 - (text[1] - '0')) + (text[0] - 'a');
        return 2;
    }
    if (text[1] == '0') return 0;
    int rank = text[1] - '0', used = 2;
    if (rank == 1 && len >= 3 && text[2] == '0') {
        rank = 10;
        used = 3;
    }
    *square = 9 * (10 - rank) + (text[0] - 'a');
    return used;
}

int ParseUciMove(const char *text, int len, int *from, int *to, int base) {
    int f, t;
    const int a = UciSquare(text, len, &f, base);
    if (!a) return 0;
    const int b = UciSquare(text + a, len - a, &t, base);
    if (!b || a + b != len || f == t) return 0;
    *from = f;
    *to = t;
    return 1;
}

void UciMoveText(int from, int to, char *out, int base) {
    int n = 0;
    for (int s : {from, to}) {
        out[n++] = (char)('a' + col[s]);
        const int rank = 10 - row[s] - (base == 0 ? 1 : 0);
        if (rank == 10) {
            out[n++] = '1';
            out[n++] = '0';
        } else {
            out[n++] = (char)('0' + rank);
        }
    }
    out[n] = 0;
}

int ParseUciInfo(const char *line, UCI_INFO *out, int base) {
    UCI_INFO info{};
    info.depth = -1;
    info.multipv = 1;
    info.time_ms = -1;
    const char *p = line, *w;
    int n;
    if (!NextWord(p, w, n) || !Is(w, n, "info")) return 0;
    bool more = NextWord(p, w, n);
    while (more) {
        int v;
        if (Is(w, n, "string")) break; // free text to the end
        if (Is(w, n, "depth") || Is(w, n, "multipv")) {
            const bool depth = w[0] == 'd';
            if (!(more = NextWord(p, w, n))) break;
            if (Number(w, n, kNumberLimit, &v) && v >= (depth ? 0 : 1)) {
                if (depth)
                    info.depth = v;
                else
                    info.multipv = v;
                more = NextWord(p, w, n);
            }
        } else if (Is(w, n, "nps") || Is(w, n, "time")) {
            const bool nps = w[0] == 'n';
            if (!(more = NextWord(p, w, n))) break;
            if (Number(w, n, 2000000000, &v) && v >= 0) {
                if (nps)
                    info.nps = v;
                else
                    info.time_ms = v;
                more = NextWord(p, w, n);
            }
        } else if (Is(w, n, "score")) {
            more = NextWord(p, w, n);
            while (more && (Is(w, n, "cp") || Is(w, n, "mate") || Is(w, n, "lowerbound") ||
                            Is(w, n, "upperbound"))) {
                if (Is(w, n, "lowerbound") || Is(w, n, "upperbound")) {
                    info.bound = w[0] == 'l' ? 1 : -1;
                    more = NextWord(p, w, n);
                    continue;
                }
                const bool mate = w[0] == 'm';
                if (!(more = NextWord(p, w, n))) break;
                if (Number(w, n, mate ? 1000 : 100000, &v)) {
                    info.score_kind = mate ? kUciMate : kUciCentipawn;
                    info.score = v;
                    more = NextWord(p, w, n);
                }
            }
        } else if (Is(w, n, "pv")) {
            info.pv_count = 0;
            int f, t;
            while ((more = NextWord(p, w, n)) && ParseUciMove(w, n, &f, &t, base)) {
                if (info.pv_count < kUciPvMax) {
                    info.pv[info.pv_count][0] = (uint8_t)f;
                    info.pv[info.pv_count][1] = (uint8_t)t;
                    info.pv_count++;
                }
            }
        } else {
            more = NextWord(p, w, n); // a word this client does not use, or its value
        }
    }
    *out = info;
    return 1;
}

int ParseUciBestMove(const char *line, int *from, int *to, int base) {
    const char *p = line, *w;
    int n;
    if (!NextWord(p, w, n) || !Is(w, n, "bestmove")) return -1;
    if (!NextWord(p, w, n)) return -1;
    if (Is(w, n, "(none)") || Is(w, n, "0000")) return 0;
    return ParseUciMove(w, n, from, to, base) ? 1 : -1;
}

void GameStartBoard(const GAME *gp, uint8_t *board) {
    static GAME start; // large: kept out of the stack
    start.middle_end = gp->middle_end;
    start.black_first = gp->black_first;
    std::memcpy(start.piece_pos, gp->piece_pos, sizeof start.piece_pos);
    StartPosition(&start, 0);
    std::memcpy(board, start.state, kSquares);
}

int UciPositionCommand(const GAME *gp, char *out, int size, int base) {
    // The start position of the game, and the moves of the path from it to the cursor.
    static GAME start; // large: kept out of the stack
    start.middle_end = gp->middle_end;
    start.black_first = gp->black_first;
    std::memcpy(start.piece_pos, gp->piece_pos, sizeof start.piece_pos);
    GameStartBoard(gp, start.state);
    start.hand_no = 0;
    static int path[kMaxEntry];
    int moves = 0;
    for (int i = PreviousMove(gp, gp->entry_now); i > 0 && moves < kMaxEntry;
         i = PreviousMove(gp, i - 1))
        path[moves++] = i;
    uint8_t board[kSquares];
    std::memcpy(board, start.state, kSquares);
    bool leads = true;
    for (int k = moves - 1; k >= 0 && leads; k--) {
        const MOVE &m = gp->entry[path[k]].move;
        leads =
            m.f_pos < kSquares && m.t_pos < kSquares && board[m.f_pos] == m.f_pce && m.f_pce != 0;
        if (!leads) break;
        board[m.t_pos] = m.f_pce;
        board[m.f_pos] = 0;
    }
    leads = leads && std::memcmp(board, gp->state, kSquares) == 0;
    char fen[kFenMax];
    if (leads) {
        WriteFen(&start, fen);
    } else {
        WriteFen(gp, fen);
        moves = 0;
    }
    std::string s = "position fen ";
    s += fen;
    if (moves > 0) s += " moves";
    for (int k = moves - 1; k >= 0; k--) {
        const MOVE &m = gp->entry[path[k]].move;
        char text[8];
        UciMoveText(m.f_pos, m.t_pos, text, base);
        s += ' ';
        s += text;
    }
    if ((int)s.size() + 1 > size) return 0;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return (int)s.size();
}

long long EngineClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int EngineStart(ENGINE *e, const char *command, const UCI_OPTION *options, int option_count,
                int timeout_ms, int ranks, int multipv) {
    *e = ENGINE{};
    e->best = -1;
    e->ranks_setting = ranks == 0 || ranks == 1 ? ranks : -1;
    e->rank_base = 1;
    e->multipv = multipv < 1 ? 1 : multipv > kUciLinesMax ? kUciLinesMax : multipv;
    e->timeout_ms = timeout_ms > 0 ? timeout_ms : 10000;
    e->state = kUciStarting;
    // The words of the command; a word may be quoted ("...") to hold blanks.
    std::vector<std::string> args;
    std::string word;
    bool in_word = false, quoted = false;
    for (const char *p = command; *p; p++) {
        if (*p == '"') {
            quoted = !quoted;
            in_word = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (in_word) args.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += *p;
            in_word = true;
        }
    }
    if (in_word) args.push_back(word);
    if (args.empty()) {
        std::snprintf(e->error, sizeof e->error, "No engine command.");
        e->state = kUciFailed;
        return 0;
    }
    const std::string path = plat::FindProgram(args[0]);
    if (path.empty()) {
        std::snprintf(e->error, sizeof e->error, "Engine not found: %.100s", args[0].c_str());
        e->state = kUciFailed;
        return 0;
    }
    std::string error;
    if (!plat::ChildStart(path, args, e->child, error)) {
        std::snprintf(e->error, sizeof e->error, "Cannot start the engine %.60s: %.60s",
                      args[0].c_str(), error.c_str());
        e->state = kUciFailed;
        return 0;
    }
    for (int i = 0; i < option_count && i < kUciOptionsMax; i++)
        e->options[e->option_count++] = options[i];
    e->last_output = EngineClock();
    e->deadline = e->last_output + e->timeout_ms;
    Write(e, "uci\n");
    return e->state != kUciFailed;
}

void EngineFeed(ENGINE *e, const char *data, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (e->state == kUciFailed || e->state == kUciOff) return;
        const char c = data[i];
        if (c == '\n') {
            while (e->line_len > 0 && e->line[e->line_len - 1] == '\r') e->line_len--;
            e->line[e->line_len] = 0;
            if (!e->line_dropped) HandleLine(e, e->line);
            e->line_len = 0;
            e->line_dropped = 0;
        } else if (e->line_len < kUciLineMax - 1) {
            // Control bytes (a NUL among them) are blanks: the line stays one C string.
            e->line[e->line_len++] = (unsigned char)c < 0x20 ? ' ' : c;
        } else {
            e->line_dropped = 1;
        }
    }
}

void EnginePoll(ENGINE *e) {
    if (e->state == kUciOff || e->state == kUciFailed) return;
    char buf[kReadChunk];
    long total = 0;
    while (total < kReadPerPoll) {
        const long r = plat::ChildRead(e->child, buf, sizeof buf);
        if (r == 0) break;
        if (r < 0) {
            ReadErrors(e);
            const int status = plat::ChildStop(e->child, 100);
            char text[96];
            if (status >= 128)
                std::snprintf(text, sizeof text, "The engine stopped (signal %d).", status - 128);
            else
                std::snprintf(text, sizeof text, "The engine stopped (exit status %d).", status);
            Fail(e, text);
            return;
        }
        EngineFeed(e, buf, (size_t)r);
        total += r;
        if (e->state == kUciFailed) return;
    }
    ReadErrors(e);
    const long long now = EngineClock();
    char text[96];
    if ((e->state == kUciStarting || e->state == kUciSyncing) && now > e->deadline) {
        std::snprintf(text, sizeof text, "The engine did not answer as a UCI engine in %d s.",
                      (e->timeout_ms + 999) / 1000);
        Fail(e, text);
        return;
    }
    if ((e->ping_deadline && now > e->ping_deadline) ||
        (e->answer_deadline && now > e->answer_deadline)) {
        Fail(e, "The engine does not answer: it was stopped.");
        return;
    }
    long long quiet = e->timeout_ms / 2;
    if (quiet < kMinPingMs) quiet = kMinPingMs;
    if (e->state == kUciReady && e->answered < e->searches && !e->ping_deadline &&
        now - e->last_output > quiet) {
        if (Write(e, "isready\n")) e->ping_deadline = now + e->timeout_ms;
    }
}

int EngineSearch(ENGINE *e, const char *position, const char *go, int limit_ms) {
    if (e->state == kUciOff || e->state == kUciFailed) return 0;
    const int a = (int)std::strlen(position), b = (int)std::strlen(go);
    if (a + b + 3 > kUciCommandMax) return 0;
    char *w = e->pending;
    std::memcpy(w, position, (size_t)a);
    w[a] = '\n';
    std::memcpy(w + a + 1, go, (size_t)b);
    w[a + 1 + b] = '\n';
    w[a + b + 2] = 0;
    if (e->state != kUciReady) {
        e->pending_len = a + b + 2;
        e->pending_limit = limit_ms;
        e->best = -1;
        return 1;
    }
    e->pending_len = 0;
    WriteSearch(e, e->pending, a + b + 2, limit_ms);
    return e->state != kUciFailed;
}

void EngineStopSearch(ENGINE *e) {
    e->pending_len = 0;
    if (e->state == kUciReady && e->answered < e->searches && !e->stopped) {
        if (!Write(e, "stop\n")) return;
        e->stopped = 1;
        // The current search is the only one left: its answer is due within the time-out.
        if (e->answered == e->searches - 1 || !e->answer_deadline)
            e->answer_deadline = EngineClock() + e->timeout_ms;
    }
}

const char *EngineNote(const ENGINE *e, int i, int *quiet) {
    if (i < 0 || i >= e->note_total || i < e->note_total - kUciNotesKept) return nullptr;
    if (quiet) *quiet = e->note_quiet[i % kUciNotesKept];
    return e->notes[i % kUciNotesKept];
}

int EngineSearching(const ENGINE *e) {
    if (e->state == kUciOff || e->state == kUciFailed) return 0;
    return e->pending_len > 0 || e->answered < e->searches;
}

void EngineEnd(ENGINE *e) {
    if (e->state != kUciOff && e->state != kUciFailed) {
        if (e->answered < e->searches && !e->stopped) plat::ChildWrite(e->child, "stop\n", 5);
        plat::ChildWrite(e->child, "quit\n", 5);
    }
    plat::ChildStop(e->child, kQuitGraceMs);
    *e = ENGINE{};
}

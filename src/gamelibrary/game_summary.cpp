// Quick reading of the library's game texts: the lines as the book form writes them (keyword
// lines before START, then moves in square text, "BB"/"BE" around variations, "#" remarks).
// The variations are kept as their shape: the sibling groups after a branch point follow one
// another, the first holding the line that goes on.
#include "gamelibrary/game_summary.h"

#include <cstring>

#include "gamemodel/board_tables.h"

namespace {

// The rest of a keyword line after its keyword and blanks.
std::string Rest(const char *line, size_t n, size_t keyword) {
    size_t i = keyword;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) i++;
    return std::string(line + i, n - i);
}

bool Starts(const char *line, size_t n, const char *word) {
    const size_t w = std::strlen(word);
    return n >= w && std::memcmp(line, word, w) == 0;
}

// A square in square text ("H2"), -1 for none.
int Square(const char *t) {
    if (t[0] < 'A' || t[0] > 'I' || t[1] < '0' || t[1] > '9') return -1;
    return ('9' - t[1]) * 9 + (t[0] - 'A');
}

// The name of a RED or BLACK line: up to its ';'.
std::string Player(const std::string &rest) {
    std::string s = rest.substr(0, rest.find(';'));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

bool SummariseGameText(const char *text, size_t size, GameSummary *out) {
    GameSummary &g = *out;
    g = GameSummary{};
    std::memcpy(g.start, init_state, kSquares);
    bool seen_game = false, started = false;
    int depth = 0;
    bool after_end = false; // the last line closed a variation
    for (size_t at = 0; at < size;) {
        const char *nl = static_cast<const char *>(std::memchr(text + at, '\n', size - at));
        const size_t end = nl ? (size_t)(nl - text) : size;
        const char *line = text + at;
        size_t n = end - at;
        at = end + 1;
        if (n > 0 && line[n - 1] == '\r') n--;
        if (n == 0) continue;
        if (!seen_game) {
            if (!Starts(line, n, "GAME")) return false;
            seen_game = true;
            continue;
        }
        if (!started) {
            if (Starts(line, n, "SUBJECT")) g.subject = Rest(line, n, 7);
            else if (Starts(line, n, "RESULT")) g.result = Rest(line, n, 6);
            else if (Starts(line, n, "RED")) g.red = Player(Rest(line, n, 3));
            else if (Starts(line, n, "BLACK")) g.black = Player(Rest(line, n, 5));
            else if (Starts(line, n, "DATE")) g.date = Rest(line, n, 4);
            else if (Starts(line, n, "PLACE")) g.place = Rest(line, n, 5);
            else if (Starts(line, n, "TAG ")) {
                const std::string r = Rest(line, n, 3);
                const size_t blank = r.find(' ');
                if (blank != std::string::npos && blank > 0)
                    g.tags.emplace_back(r.substr(0, blank), Rest(r.c_str(), r.size(), blank));
            } else if (Starts(line, n, "POSITION")) {
                const std::string r = Rest(line, n, 8);
                if (r.size() < 33) continue;
                g.setup = true;
                g.first_side = r[0] == 'B' ? kBlack : kRed;
                std::memset(g.start, 0, kSquares);
                for (int k = 1; k <= kPieces; k++) {
                    const int s = (uint8_t)r[(size_t)k] - 33;
                    if (s >= 0 && s < kSquares) g.start[s] = (uint8_t)k;
                }
            } else if (Starts(line, n, "START")) {
                started = true;
            }
            continue;
        }
        if (line[0] == '#') continue;
        if (n == 2 && line[0] == 'B' && (line[1] == 'B' || line[1] == 'E')) {
            if (line[1] == 'B') {
                g.moves.push_back(after_end ? kLineNext : kLineOpen);
                if (!after_end) depth++;
                after_end = false;
            } else if (depth > 0) {
                if (after_end) {
                    g.moves.push_back(kLineClose); // the inner set is over
                    depth--;
                }
                after_end = true;
            }
            continue;
        }
        if (n != 5 || line[2] != '-') continue;
        const int f = Square(line), t = Square(line + 3);
        if (f < 0 || t < 0) continue;
        if (after_end && depth > 0) { // a move after a set: it goes on from the branch point
            g.moves.push_back(kLineClose);
            depth--;
        }
        after_end = false;
        g.moves.push_back((uint16_t)(f * kSquares + t));
    }
    while (depth-- > 0) g.moves.push_back(kLineClose);
    return started;
}

std::vector<uint16_t> MainLine(const GameSummary &g) {
    std::vector<uint16_t> line;
    // depth of sets entered and, for each, whether the main line is in its current group.
    std::vector<bool> main;
    for (uint16_t m : g.moves) {
        if (m == kLineOpen) {
            main.push_back(true);
        } else if (m == kLineNext) {
            if (!main.empty()) main.back() = false;
        } else if (m == kLineClose) {
            if (!main.empty()) main.pop_back();
        } else {
            bool on = true;
            for (bool b : main) on = on && b;
            if (on) line.push_back(m);
        }
    }
    return line;
}

bool MainLineBegins(const GameSummary &g, const std::vector<uint16_t> &moves) {
    const std::vector<uint16_t> line = MainLine(g);
    if (moves.size() > line.size()) return false;
    auto mirror = [](int s) { return s + 8 - 2 * (s % 9); };
    bool same = true, mirrored = true;
    for (size_t i = 0; i < moves.size() && (same || mirrored); i++) {
        const int f = line[i] / kSquares, t = line[i] % kSquares;
        const int wf = moves[i] / kSquares, wt = moves[i] % kSquares;
        same = same && f == wf && t == wt;
        mirrored = mirrored && mirror(f) == wf && mirror(t) == wt;
    }
    return same || mirrored;
}

bool PassesThrough(const GameSummary &g, const PositionKeys &want) {
    KeyedBoard b;
    b.Start(g.start, g.first_side);
    if (b.Meets(want)) return true;
    // Each set of variations starts from the position at its branch point.
    std::vector<KeyedBoard> points;
    for (uint16_t m : g.moves) {
        if (m == kLineOpen) {
            points.push_back(b);
        } else if (m == kLineNext) {
            if (!points.empty()) b = points.back();
        } else if (m == kLineClose) {
            if (!points.empty()) {
                b = points.back();
                points.pop_back();
            }
        } else {
            b.Move(m / kSquares, m % kSquares);
            if (b.Meets(want)) return true;
        }
    }
    return false;
}

uint64_t DuplicateKey(const GameSummary &g, const std::string &text) {
    uint64_t h = 0xCBF29CE484222325ull;
    if (g.red.empty() && g.black.empty()) {
        for (char c : text) h = Mix(h, (uint8_t)c);
        return Mix(h, 0x200);
    }
    for (const std::string *s : {&g.red, &g.black})
        for (char c : *s) h = Mix(h, (uint8_t)c);
    h = Mix(h, 0x100 + (uint64_t)g.setup);
    if (g.setup) {
        const PositionKeys k = KeysOf(g.start, g.first_side);
        h = Mix(h, k.key);
    }
    for (uint16_t m : MainLine(g)) h = Mix(h, 0x10000 + m);
    return h;
}

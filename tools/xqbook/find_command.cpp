// xqbook find: the library's games that pass every filter given (a text in the name, subject
// or players; a player, red, black, event, result, a date range, the opening moves, a position
// the game passes through), one game a line. The books are read on threads of their own.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gamelibrary/book_files.h"
#include "gamelibrary/game_summary.h"
#include "gamelibrary/imported_game.h"
#include "gamelibrary/import_text.h"
#include "gamemodel/fen.h"
#include "platform/platform.h"
#include "xqbook.h"

namespace {

constexpr long kGameReadLimit = 4L << 20; // as the game text reader takes at most

// What a search asks for (texts in Big5, as the library keeps them).
struct Query {
    std::string text, player, red, black, event;
    std::string result;         // "1-0", "0-1", "1/2-1/2" or ""
    std::string from, to;       // dates as YYYYMMDD, "" for open
    std::vector<uint16_t> moves; // the main line begins so
    bool by_position = false;
    PositionKeys position;
};

// True when text holds what (ASCII letters in either case), Big5 characters matched whole.
bool Contains(const std::string &text, const std::string &what) {
    if (what.empty()) return true;
    for (size_t i = 0; i + what.size() <= text.size(); i++) {
        size_t k = 0;
        while (k < what.size() &&
               std::tolower((unsigned char)text[i + k]) == std::tolower((unsigned char)what[k]))
            k++;
        if (k == what.size()) return true;
        if ((unsigned char)text[i] >= 0x80) i++; // a Big5 character is passed whole
    }
    return false;
}

// A date as eight digits YYYYMMDD, the parts it lacks filled with fill ('0' or '9'); "" when
// it holds no year.
std::string DateKey(const std::string &date, char fill) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : date) {
        if (c >= '0' && c <= '9') {
            cur += c;
        } else if (!cur.empty()) {
            parts.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    if (parts.empty() || parts[0].size() != 4) return "";
    std::string key = parts[0];
    for (size_t i = 1; i < 3; i++) {
        if (i < parts.size() && parts[i].size() <= 2)
            key += (parts[i].size() == 1 ? "0" : "") + parts[i];
        else
            key += std::string(2, fill);
    }
    return key;
}

// "H2-E2" (or "h2e2") as from × 90 + to; false for anything else.
bool SquareMove(std::string t, uint16_t *out) {
    t.erase(std::remove(t.begin(), t.end(), '-'), t.end());
    if (t.size() != 4) return false;
    int sq[2];
    for (int k = 0; k < 2; k++) {
        const char f = (char)std::toupper((unsigned char)t[(size_t)k * 2]), r = t[(size_t)k * 2 + 1];
        if (f < 'A' || f > 'I' || r < '0' || r > '9') return false;
        sq[k] = ('9' - r) * 9 + (f - 'A');
    }
    *out = (uint16_t)(sq[0] * kSquares + sq[1]);
    return true;
}

bool Matches(const Query &q, const GameSummary &g, const std::string &name) {
    if (!q.text.empty() && !Contains(name, q.text) && !Contains(g.subject, q.text) &&
        !Contains(g.red, q.text) && !Contains(g.black, q.text))
        return false;
    if (!q.player.empty() && !Contains(g.red, q.player) && !Contains(g.black, q.player))
        return false;
    if (!q.red.empty() && !Contains(g.red, q.red)) return false;
    if (!q.black.empty() && !Contains(g.black, q.black)) return false;
    if (!q.event.empty()) {
        bool found = Contains(g.subject, q.event);
        for (const auto &t : g.tags)
            found = found || ((t.first == "Match" || t.first == "Event") && Contains(t.second, q.event));
        if (!found) return false;
    }
    if (!q.result.empty() && ResultToken(plat::Big5ToUtf8(g.result)) != q.result) return false;
    if (!q.from.empty() || !q.to.empty()) {
        const std::string d = DateKey(g.date, '0');
        if (d.empty() || (!q.from.empty() && d < q.from) || (!q.to.empty() && d > q.to))
            return false;
    }
    if (!q.moves.empty() && !MainLineBegins(g, q.moves)) return false;
    if (q.by_position && !PassesThrough(g, q.position)) return false;
    return true;
}

// The lines of one book's games that match.
std::string BookMatches(const Query &q, unsigned b, const std::string &index) {
    std::string out;
    const unsigned n = RecordCount(index.size());
    std::string text;
    GameSummary g;
    for (unsigned k = 0; k < n; k++) {
        char name[kTitleBytes];
        std::memcpy(name, index.data() + kTitleBytes + (size_t)kRecordBytes * k, kTitleBytes);
        name[kNameChars] = 0;
        if (!ReadWhole(GamePath(b, k), &text, kGameReadLimit) ||
            !SummariseGameText(text.data(), text.size(), &g))
            continue;
        if (!Matches(q, g, name)) continue;
        char head[16];
        std::snprintf(head, sizeof head, "%03u\t%03u\t", b, k);
        out += head + Utf8(name[0] ? name : g.subject.c_str()) + "\t" + Utf8(g.red.c_str()) +
               "\t" + Utf8(g.black.c_str()) + "\t" + Utf8(g.result.c_str()) + "\t" +
               Utf8(g.date.c_str()) + "\n";
    }
    return out;
}

} // namespace

int Find(int argc, char **argv) {
    Query q;
    bool any = false;
    auto text = [](const char *utf8) { return LibraryBig5(utf8, false, nullptr); };
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if ((a == "--player" || a == "--red" || a == "--black" || a == "--event") && has_value) {
            std::string &field = a == "--player" ? q.player
                                 : a == "--red"  ? q.red
                                 : a == "--black" ? q.black
                                                  : q.event;
            field = text(argv[++i]);
            if (field.empty()) return Fail("find: " + a + " needs a text");
        } else if (a == "--result" && has_value) {
            const std::string v = argv[++i];
            q.result = v == "red" ? "1-0" : v == "black" ? "0-1" : v == "draw" ? "1/2-1/2" : "";
            if (q.result.empty()) return Fail("find: the result is red, black or draw");
        } else if (a == "--date" && has_value) {
            const std::string v = argv[++i];
            const size_t dots = v.find("..");
            const std::string from = dots == std::string::npos ? v : v.substr(0, dots);
            const std::string to = dots == std::string::npos ? v : v.substr(dots + 2);
            q.from = from.empty() ? "" : DateKey(from, '0');
            q.to = to.empty() ? "" : DateKey(to, '9');
            if ((!from.empty() && q.from.empty()) || (!to.empty() && q.to.empty()) ||
                (from.empty() && to.empty()))
                return Fail("find: the dates are FROM..TO, each a year, year-month or a day "
                            "(2001, 2001-05, 2001-05-20)");
        } else if (a == "--moves" && has_value) {
            std::string word;
            const std::string v = std::string(argv[++i]) + " ";
            for (char c : v) {
                if (c != ' ' && c != ',') {
                    word += c;
                    continue;
                }
                if (word.empty()) continue;
                uint16_t m;
                if (!SquareMove(word, &m)) return Fail("find: " + word + " is no move (H2-E2)");
                q.moves.push_back(m);
                word.clear();
            }
            if (q.moves.empty()) return Fail("find: --moves needs moves (\"H2-E2 H9-G7\")");
        } else if (a == "--fen" && has_value) {
            static GAME position;
            std::memset(&position, 0, sizeof position);
            if (!ReadFen(&position, argv[++i])) return Fail("find: the FEN is no position");
            q.by_position = true;
            q.position = KeysOf(position.state, position.black_first == 1 ? kBlack : kRed);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Fail("find: " + a + " is no option of find (or needs its value)");
        } else if (q.text.empty() && !a.empty()) {
            q.text = text(a.c_str());
            if (q.text.empty()) return Fail("find: give a text or filters");
        } else {
            return Fail("find: give one text at most, and filters");
        }
        any = true;
    }
    if (!any) return Fail("find: give a text or filters");
    // The books that can be read, then one search a book on threads.
    std::vector<std::pair<unsigned, std::string>> books;
    const int status =
        EachBook([&books](unsigned b, const IndexFile &f) { books.emplace_back(b, f.bytes); });
    std::vector<std::string> found(books.size());
    const size_t workers =
        std::max<size_t>(1, std::min<size_t>(books.size(), std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; w++)
        threads.emplace_back([&, w] {
            for (size_t i = w; i < books.size(); i += workers)
                found[i] = BookMatches(q, books[i].first, books[i].second);
        });
    for (std::thread &t : threads) t.join();
    for (const std::string &lines : found) std::fwrite(lines.data(), 1, lines.size(), stdout);
    return status;
}

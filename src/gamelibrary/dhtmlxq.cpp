// DhtmlXQ blocks. Points are two digits, the file 0..8 from red's left and the row 0..9 from
// black's side; a move is four digits (from, to). The set-up (binit) gives the 32 pieces in
// the order red rook, horse, elephant, advisor, king, advisor, elephant, horse, rook, two
// cannons, five pawns, then black's, "99" for one off the board. movelist is the main line;
// "move_A_B_C" is line C, which leaves line A at its half-move B (its first move stands for
// A's move B); "commentN" belongs to half-move N of the main line (0: the start) and
// "commentC_N" to half-move N of line C.
#include "gamelibrary/dhtmlxq.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr char kPieceLetters[17] = "rnbakabnrccppppp";
constexpr int kMostHalfMoves = 10000; // a line's half-moves are numbered at most so far

// The fields of one block, by their names after "DhtmlXQ_".
using Fields = std::map<std::string, std::string>;

Fields ReadFields(const std::string &block) {
    Fields f;
    const std::string open = "[DhtmlXQ_";
    for (size_t at = 0; (at = block.find(open, at)) != std::string::npos;) {
        const size_t name_end = block.find(']', at);
        if (name_end == std::string::npos) break;
        const std::string name = block.substr(at + open.size(), name_end - at - open.size());
        const std::string close = "[/DhtmlXQ_" + name + "]";
        const size_t end = block.find(close, name_end);
        if (end == std::string::npos) {
            at = name_end;
            continue;
        }
        f[name] = block.substr(name_end + 1, end - name_end - 1);
        at = end + close.size();
    }
    return f;
}

// A point "xy" as a square; -1 for one off the board or no point.
int SquareOf(char x, char y) {
    if (x < '0' || x > '8' || y < '0' || y > '9') return -1;
    return (y - '0') * 9 + (x - '0');
}

// Comment text as written: HTML's line breaks and escapes as text.
std::string Plain(std::string s) {
    const std::pair<const char *, const char *> repl[] = {
        {"||", " "}, {"<br>", " "}, {"<BR>", " "}, {"&nbsp;", " "}, {"&lt;", "<"},
        {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}, {"\r", " "}, {"\n", " "}};
    for (const auto &r : repl)
        for (size_t at = 0; (at = s.find(r.first, at)) != std::string::npos;) {
            s.replace(at, std::strlen(r.first), r.second);
            at += std::strlen(r.second);
        }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

ImportedText ReadBlock(const std::string &block, bool simplified, int number) {
    ImportedText out;
    const std::string where = "DhtmlXQ game " + std::to_string(number) + ": ";
    Fields f = ReadFields(block);
    ImportedGame g;
    g.simplified = simplified;
    static const std::pair<const char *, const char *> kTags[] = {
        {"title", "Event"},      {"event", "Match"},        {"date", "Date"},
        {"place", "Site"},       {"red", "Red"},            {"black", "Black"},
        {"redteam", "RedTeam"},  {"blackteam", "BlackTeam"}, {"round", "Round"},
        {"open", "Opening"},     {"ecco", "ECCO"},          {"timerule", "TimeControl"},
        {"author", "Author"},    {"owner", "Annotator"},    {"redelo", "RedElo"},
        {"blackelo", "BlackElo"}};
    for (const auto &t : kTags) {
        auto it = f.find(t.first);
        if (it != f.end() && !Plain(it->second).empty()) g.SetTag(t.second, Plain(it->second));
    }
    if (g.Tag("Event").empty() && !g.Tag("Match").empty()) {
        for (auto &t : g.tags)
            if (t.first == "Match") t.first = "Event";
    }
    const std::string result = Plain(f["result"]);
    if (!result.empty()) {
        const std::string token = ResultToken(result);
        g.SetTag("Result", token);
        if (result != token) g.SetTag("ResultText", result);
    }
    // The pieces.
    char board[kSquares] = {};
    const std::string binit = f["binit"];
    const std::string movelist = f["movelist"];
    if (binit.size() >= 64) {
        for (int i = 0; i < 32; i++) {
            const int s = SquareOf(binit[(size_t)i * 2], binit[(size_t)i * 2 + 1]);
            if (s < 0) continue;
            if (board[s]) {
                out.error = where + "two pieces stand on one point in binit.";
                return out;
            }
            const char letter = kPieceLetters[i % 16];
            board[s] = i < 16 ? (char)(letter - 'a' + 'A') : letter;
        }
    } else {
        static const char kKindLetters[8] = {0, 'p', 'b', 'a', 'n', 'c', 'r', 'k'};
        const uint8_t *init = &init_state[0][0];
        for (int s = 0; s < kSquares; s++) {
            const int p = init[s];
            if (!p) continue;
            const char letter = kKindLetters[piece_kind[p]];
            board[s] = side[p] == kRed ? (char)(letter - 'a' + 'A') : letter;
        }
    }
    // Who moves first: the side of the first move's piece.
    bool black_first = false;
    if (movelist.size() >= 4) {
        const int s = SquareOf(movelist[0], movelist[1]);
        black_first = s >= 0 && board[s] >= 'a';
    }
    SetStartTag(&g, board, black_first);
    std::string why;
    if (!StartTree(&g, &why)) {
        out.error = where + "the set-up is no position (" + why + ").";
        return out;
    }
    // The lines: line number -> the node after each of its half-moves.
    std::map<int, std::map<int, int>> lines;
    int illegal = 0;
    auto add_line = [&](int line, int from_line, int step, const std::string &moves) {
        int parent = 0;
        if (step > 1) {
            auto l = lines.find(from_line);
            if (l == lines.end()) return false;
            auto n = l->second.find(step - 1);
            if (n == l->second.end()) return false;
            parent = n->second;
        }
        for (size_t k = 0; k + 3 < moves.size() && step <= kMostHalfMoves; k += 4, step++) {
            const int a = SquareOf(moves[k], moves[k + 1]), b = SquareOf(moves[k + 2], moves[k + 3]);
            const int node = AddTreeMove(&g, parent, a, b);
            if (node < 0) {
                illegal++;
                break;
            }
            lines[line][step] = node;
            parent = node;
        }
        return true;
    };
    add_line(0, 0, 1, movelist);
    // Each variation after the line it leaves (lines are numbered after the one they leave).
    std::map<int, std::pair<std::pair<int, int>, std::string>> variations;
    for (const auto &field : f) {
        int a, b, c;
        char tail;
        // Half-move numbers beyond any game's are no variation of this one.
        if (std::sscanf(field.first.c_str(), "move_%d_%d_%d%c", &a, &b, &c, &tail) == 3 && c > 0 &&
            b >= 1 && b <= kMostHalfMoves)
            variations[c] = {{a, b}, field.second};
    }
    for (int round = 0; round < 2; round++) // a line named before the one it leaves comes next
        for (auto it = variations.begin(); it != variations.end();) {
            if (add_line(it->first, it->second.first.first, it->second.first.second,
                         it->second.second))
                it = variations.erase(it);
            else
                ++it;
        }
    // The comments.
    for (const auto &field : f) {
        int line = 0, step;
        char tail;
        bool ok = false;
        if (std::sscanf(field.first.c_str(), "comment%d_%d%c", &line, &step, &tail) == 2)
            ok = true;
        else if (std::sscanf(field.first.c_str(), "comment%d%c", &step, &tail) == 1)
            ok = (line = 0, true);
        const std::string text = Plain(field.second);
        if (!ok || text.empty()) continue;
        int node = -1;
        if (step == 0) {
            node = 0;
        } else {
            auto l = lines.find(line);
            if (l != lines.end() && l->second.count(step)) node = l->second[step];
        }
        if (node >= 0) g.tree[(size_t)node].remarks.push_back(text);
    }
    out.text = ImportedGameText(g, &out.marks, &why);
    if (out.text.empty()) {
        out.error = where + why + ".";
        return out;
    }
    if (illegal)
        out.error = where + std::to_string(illegal) +
                    (illegal == 1 ? " move is" : " moves are") +
                    " not legal where it stands: the line from there is left out.";
    else if (!variations.empty())
        out.error = where + "a variation leaves a line the block does not have: it is left out.";
    return out;
}

} // namespace

bool LooksLikeDhtmlXq(const std::string &utf8) {
    return utf8.find("[DhtmlXQ]") != std::string::npos;
}

std::vector<ImportedText> DhtmlXqToGameText(const std::string &utf8, bool simplified) {
    std::vector<ImportedText> games;
    int number = 0;
    for (size_t at = 0; (at = utf8.find("[DhtmlXQ]", at)) != std::string::npos;) {
        size_t end = utf8.find("[/DhtmlXQ]", at);
        if (end == std::string::npos) end = utf8.size();
        games.push_back(ReadBlock(utf8.substr(at, end - at), simplified, ++number));
        at = end;
    }
    return games;
}

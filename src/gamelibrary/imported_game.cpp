// Games read from other programs' files written as game text: the header from the tags (the
// fields it has, and "TAG" lines for the rest), the moves and variations from the tree.
#include "gamelibrary/imported_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamelibrary/book_files.h"
#include "gamelibrary/game_text_reader.h"
#include "gamelibrary/result_text.h"
#include "gamemodel/fen.h"
#include "gamemodel/legal.h"
#include "gamemodel/notation.h"
#include "gamemodel/perft.h"
#include "gamemodel/position.h"

namespace {

// A date "YYYY.MM.DD" as the game text writes it ("YYYY-MM-DD"); PGN's unknown parts ('?')
// give no date.
std::string GameDate(const std::string &d) {
    if (d.find('?') != std::string::npos) return "";
    if (d.size() != 10 || d[4] != '.' || d[7] != '.') return d;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return d;
    std::string s = d;
    s[4] = s[7] = '-';
    return s;
}

// Comment text cut into remark lines of at most 40 bytes.
void RemarkLines(const std::string &text, std::string *out) {
    size_t at = 0;
    do {
        size_t n = WholeLength(text.c_str() + at, kRemarkBytes);
        if (n == 0 && at < text.size()) n = 1;
        *out += "# " + text.substr(at, n) + "\r\n";
        at += n;
    } while (at < text.size());
}

class TextWriter {
  public:
    TextWriter(const ImportedGame &g, MarkReport *marks) : g_(g), marks_(marks) {}
    // UTF-8 text of a place as Big5, line ends made blanks.
    std::string Big5(const std::string &utf8, const std::string &place) {
        int n = 0;
        std::string s = LibraryBig5(utf8, g_.simplified, &n);
        if (marks_) marks_->Add(place, n);
        for (char &c : s)
            if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        return s;
    }
    std::string Field(const std::string &utf8, const char *place, size_t max) {
        char buf[512];
        CutText(buf, Big5(utf8, place).c_str(), max < sizeof buf - 1 ? max : sizeof buf - 1);
        return buf;
    }
    void Remarks(const std::vector<std::string> &list, int ply, std::string *out) {
        for (const std::string &r : list) {
            std::string place = ply ? "a remark after move " + std::to_string((ply + 1) / 2)
                                    : std::string("a remark at the start");
            RemarkLines(Big5(r, place), out);
        }
    }
    void Emit(int node, int ply, std::string *out) {
        const std::vector<int> &kids = g_.tree[(size_t)node].kids;
        auto one = [&](int k) {
            const ImportNode &n = g_.tree[(size_t)k];
            *out += n.move + "\r\n";
            Remarks(n.remarks, ply + 1, out);
            Emit(k, ply + 1, out);
        };
        if (kids.size() == 1) {
            one(kids[0]);
            return;
        }
        for (int k : kids) {
            *out += "BB\r\n";
            Remarks(g_.tree[(size_t)k].pre, ply + 1, out);
            one(k);
            *out += "BE\r\n";
        }
    }

  private:
    const ImportedGame &g_;
    MarkReport *marks_;
};

constexpr const char *kFieldTags[] = {"Game",  "Event",  "Site",       "Date",   "Red",
                                      "Black", "Result", "ResultText", "RedElo", "BlackElo",
                                      "FEN",   "XQTime", "Format"};

} // namespace

std::string ImportedGame::Tag(const char *key) const {
    for (const auto &t : tags)
        if (t.first == key) return t.second;
    return "";
}

void ImportedGame::SetTag(const std::string &key, const std::string &value) {
    for (auto &t : tags)
        if (t.first == key) {
            t.second = value;
            return;
        }
    tags.emplace_back(key, value);
}

bool FieldTag(const std::string &name) {
    for (const char *f : kFieldTags)
        if (name == f) return true;
    return false;
}

void SetStartTag(ImportedGame *g, const char letters[kSquares], bool black_first) {
    std::string fen;
    for (int r = 0; r < 10; r++) {
        int empty = 0;
        for (int f = 0; f < 9; f++) {
            const char c = letters[r * 9 + f];
            if (!c) {
                empty++;
                continue;
            }
            if (empty) fen += (char)('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += (char)('0' + empty);
        if (r < 9) fen += '/';
    }
    const char *initial = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
    if (fen != initial || black_first)
        g->SetTag("FEN", fen + (black_first ? " b" : " w") + " - - 0 1");
}

bool StartTree(ImportedGame *g, std::string *why) {
    g->tree.assign(1, ImportNode{});
    const std::string fen = g->Tag("FEN");
    if (fen.empty()) {
        std::memcpy(g->tree[0].board, init_state, kSquares);
        return true;
    }
    static GAME start;
    std::memset(&start, 0, sizeof start);
    if (!ReadFen(&start, fen.c_str())) {
        *why = "the FEN tag is no position";
        return false;
    }
    std::memcpy(g->tree[0].board, start.state, kSquares);
    g->tree[0].side = SideToMove(start.black_first, 0);
    return true;
}

int NodeMoves(const ImportedGame &g, int node, uint8_t board[kSquares], NODE *list) {
    const ImportNode &at = g.tree[(size_t)node];
    std::memcpy(board, at.board, kSquares);
    sta = board;
    FillPosit();
    return LegalMoves(list, at.side);
}

int AddTreeMove(ImportedGame *g, int parent, int from, int to) {
    if (from < 0 || from >= kSquares || to < 0 || to >= kSquares) return -1;
    const ImportNode &at = g->tree[(size_t)parent];
    uint8_t board[kSquares];
    NODE list[kMaxNode];
    const int n = NodeMoves(*g, parent, board, list);
    bool legal = false;
    for (int i = 0; i < n && !legal; i++)
        legal = list[i].mv.f_pos == from && list[i].mv.t_pos == to;
    if (!legal) return -1;
    ImportNode node;
    node.parent = parent;
    const MOVE m{board[from], (uint8_t)from, board[to], (uint8_t)to};
    char sq[6];
    MoveSquareText(m, sq);
    node.move = sq;
    std::memcpy(node.board, at.board, kSquares);
    node.board[to] = node.board[from];
    node.board[from] = 0;
    node.side = 1 - at.side;
    g->tree.push_back(node);
    g->tree[(size_t)parent].kids.push_back((int)g->tree.size() - 1);
    return (int)g->tree.size() - 1;
}

std::string ResultToken(const std::string &utf8) {
    switch (ResultOfUtf8(utf8)) {
    case kResultRed: return "1-0";
    case kResultBlack: return "0-1";
    case kResultDraw: return "1/2-1/2";
    default: return "*";
    }
}

std::string ImportedGameText(const ImportedGame &g, MarkReport *marks, std::string *why) {
    TextWriter w(g, marks);
    std::string text = "GAME\r\n";
    long t[4] = {0, 0, 0, 0};
    std::sscanf(g.Tag("XQTime").c_str(), "%ld %ld %ld %ld", &t[0], &t[1], &t[2], &t[3]);
    char line[160];
    std::snprintf(line, sizeof line, "TIME    %ld\t%ld\t%ld\t%ld\r\n", t[0], t[1], t[2], t[3]);
    text += line;
    const std::string fen = g.Tag("FEN");
    if (!fen.empty()) {
        static GAME start;
        std::memset(&start, 0, sizeof start);
        if (!ReadFen(&start, fen.c_str())) {
            *why = "the FEN tag is no position";
            return "";
        }
        text += std::string("POSITION ") + (start.black_first == 1 ? 'B' : 'R');
        for (int k = 1; k <= kPieces; k++) text += (char)(start.piece_pos[k] + 33);
        text += "\r\n";
    }
    std::string result = g.Tag("ResultText");
    if (result.empty()) {
        result = g.Tag("Result");
        if (result.empty() || result == "*") result = "Unknown";
    }
    auto rating = [&](const char *key) {
        long v = std::strtol(g.Tag(key).c_str(), nullptr, 10);
        return (int)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    };
    text += "SUBJECT " + w.Field(g.Tag("Event"), "Event", 50) + "\r\n";
    text += "RESULT  " + w.Field(result, "Result", 60) + "\r\n";
    text += "RED     " + w.Field(g.Tag("Red"), "Red", 16) + "; " +
            std::to_string(rating("RedElo")) + "\r\n";
    text += "BLACK   " + w.Field(g.Tag("Black"), "Black", 16) + "; " +
            std::to_string(rating("BlackElo")) + "\r\n";
    text += "DATE    " + w.Field(GameDate(g.Tag("Date")), "Date", 60) + "\r\n";
    text += "PLACE   " + w.Field(g.Tag("Site"), "Site", 60) + "\r\n";
    for (const auto &tag : g.tags) {
        if (FieldTag(tag.first) || tag.first.empty() || tag.second.empty()) continue;
        bool word = true;
        for (char c : tag.first)
            word = word && (std::isalnum((unsigned char)c) || c == '_' || c == '-');
        if (!word) continue;
        text += std::string(kTagKeyword) + "     " + tag.first + " " +
                w.Field(tag.second, tag.first.c_str(), 400) + "\r\n";
    }
    text += "START\r\n";
    if (!g.tree.empty()) {
        w.Remarks(g.tree[0].remarks, 0, &text);
        w.Emit(0, 0, &text);
    }
    return text;
}

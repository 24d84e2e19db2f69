// Xiangqi PGN: a game written with its tags, ICCS moves, variations and remarks; PGN games
// (tags, FEN set-ups, ICCS, WXF or Chinese moves, variations, comments) read into game text.
#include "gamelibrary/pgn.h"

#include <string>
#include <utility>
#include <vector>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamelibrary/book_files.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/fen.h"
#include "gamemodel/notation.h"
#include "gamemodel/perft.h"
#include "gamemodel/position.h"
#include "platform/platform.h"

namespace {

constexpr const char *kResultTokens[] = {"1-0", "0-1", "1/2-1/2", "*"};
constexpr size_t kLineWidth = 79; // movetext lines are wrapped before this column

bool IsResult(const std::string &t) {
    for (const char *r : kResultTokens)
        if (t == r) return true;
    return false;
}

std::string Quoted(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r' || c == '\n') c = ' ';
        out += c;
    }
    return out;
}

// A date "YYYY-MM-DD" as PGN writes it ("YYYY.MM.DD"), or back; other texts as they are.
std::string SwapDate(const std::string &d, char from, char to) {
    if (d.size() != 10 || d[4] != from || d[7] != from) return d;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return d;
    std::string s = d;
    s[4] = s[7] = to;
    return s;
}

void IccsText(const MOVE &m, char out[5]) {
    out[0] = (char)('a' + col[m.f_pos]);
    out[1] = (char)('9' - row[m.f_pos]);
    out[2] = (char)('a' + col[m.t_pos]);
    out[3] = (char)('9' - row[m.t_pos]);
    out[4] = 0;
}

class PgnWriter {
  public:
    explicit PgnWriter(const GAME *gp) : gp_(gp) {}
    std::string Write();

  private:
    void Tag(const char *name, const std::string &value) {
        out_ += std::string("[") + name + " \"" + Quoted(value) + "\"]\n";
    }
    void Token(const std::string &t) {
        if (column_ > 0 && column_ + 1 + t.size() > kLineWidth) {
            out_ += '\n';
            column_ = 0;
        }
        // No blank inside the parentheses of a variation.
        if (column_ > 0 && !open_ && t != ")") {
            out_ += ' ';
            column_++;
        }
        out_ += t;
        column_ += t.size();
        open_ = t == "(";
    }
    // Each remark line of entry i as one comment; true when there was one.
    bool Remarks(int i) {
        if (!gp_->remark || i < 0 || i > kMaxEntry || gp_->remark_index[i] == 0) return false;
        for (unsigned r = gp_->remark_index[i]; r < gp_->total_remark; r++) {
            std::string text = plat::Big5ToUtf8(std::string(gp_->remark[r].rem));
            for (char &c : text)
                if (c == '}') c = ']'; // a brace would end the comment
            Token("{" + text + "}");
            if (gp_->remark[r].final) break;
        }
        return true;
    }
    void Move(int i, int ply, bool *need_number) {
        const bool red = SideToMove(gp_->black_first, ply) == kRed;
        const int number = (ply + gp_->black_first) / 2 + 1;
        if (red)
            Token(std::to_string(number) + ".");
        else if (*need_number)
            Token(std::to_string(number) + "...");
        char m[5];
        IccsText(gp_->entry[i].move, m);
        Token(m);
        *need_number = Remarks(i);
    }
    // The entries a..b-1 of a line whose first move is half-move ply.
    void Line(int a, int b, int ply, bool need_number) {
        for (int i = a; i < b;) {
            const MOVE_ENTRY &e = gp_->entry[i];
            if (IsEnd(e)) return;
            if (!IsBegin(e)) {
                if (e.move.f_pos < kSquares && e.move.t_pos < kSquares) {
                    Move(i, ply, &need_number);
                    ply++;
                }
                i++;
                continue;
            }
            // Sibling groups: the first is the line itself, the others its alternatives.
            std::vector<std::pair<int, int>> groups; // begin and end marker of each
            for (int j = i; j < b && IsBegin(gp_->entry[j]);) {
                int end = gp_->entry[j].branch.offset;
                if (end <= j || end >= b) return; // a broken link
                if (j + 1 < end && IsMove(gp_->entry[j + 1])) groups.emplace_back(j, end);
                j = end + 1;
            }
            const int n = (int)groups.size();
            if (n == 0) return;
            if (Remarks(groups[0].first)) need_number = true;
            Move(groups[0].first + 1, ply, &need_number);
            for (int k = 1; k < n; k++) {
                Token("(");
                Remarks(groups[k].first);
                Line(groups[k].first + 1, groups[k].second, ply, true);
                Token(")");
                need_number = true;
            }
            Line(groups[0].first + 2, groups[0].second, ply + 1, need_number);
            return;
        }
    }

    const GAME *gp_;
    std::string out_;
    size_t column_ = 0;
    bool open_ = false; // the last token was "("
};

std::string PgnWriter::Write() {
    const GAME *gp = gp_;
    std::string result = "*";
    for (const char *r : kResultTokens)
        if (std::strcmp(gp->result, r) == 0) result = r;
    Tag("Game", "Chinese Chess");
    Tag("Event", plat::Big5ToUtf8(gp->subject));
    Tag("Site", plat::Big5ToUtf8(gp->place));
    Tag("Date", SwapDate(plat::Big5ToUtf8(gp->date), '-', '.'));
    Tag("Red", plat::Big5ToUtf8(gp->red));
    Tag("Black", plat::Big5ToUtf8(gp->black));
    Tag("Result", result);
    if (result == "*" && std::strcmp(gp->result, "Unknown") != 0 && gp->result[0])
        Tag("ResultText", plat::Big5ToUtf8(gp->result));
    if (gp->red_rating) Tag("RedElo", std::to_string(gp->red_rating));
    if (gp->black_rating) Tag("BlackElo", std::to_string(gp->black_rating));
    if (gp->middle_end) {
        static GAME start;
        start = *gp;
        StartPosition(&start, 0);
        start.hand_no = 0;
        char fen[kFenMax];
        WriteFen(&start, fen);
        Tag("FEN", fen);
    }
    if (gp->match_time[0] || gp->match_time[1] || gp->red_time || gp->black_time) {
        char t[64];
        std::snprintf(t, sizeof t, "%ld %ld %ld %ld", (long)gp->match_time[0],
                      (long)gp->match_time[1], (long)gp->red_time, (long)gp->black_time);
        Tag("XQTime", t);
    }
    Tag("Format", "ICCS");
    out_ += '\n';
    bool need_number = Remarks(0) || gp->black_first;
    int last = gp->entry[0].branch.offset;
    if (last <= 0 || last >= gp->total_entry) last = gp->total_entry - 1;
    Line(1, last, 0, need_number);
    Token(result);
    out_ += "\n\n";
    return out_;
}

// ---- Reading ----

// Unicode code points of the Chinese notation.
enum : unsigned {
    kFront = 0x524D,   // 前
    kRear = 0x5F8C,    // 後
    kRearS = 0x540E,   // 后
    kMiddle = 0x4E2D,  // 中
    kAdvance = 0x9032, // 進
    kAdvanceS = 0x8FDB,
    kRetreat = 0x9000, // 退
    kTraverse = 0x5E73 // 平
};

int ChinesePiece(unsigned c) {
    switch (c) {
    case 0x5E25:
    case 0x5E05:
    case 0x5C07:
    case 0x5C06: return kKing; // 帥帅將将
    case 0x4ED5:
    case 0x58EB: return kAdvisor; // 仕士
    case 0x76F8:
    case 0x8C61: return kElephant; // 相象
    case 0x99AC:
    case 0x9A6C:
    case 0x508C: return kHorse; // 馬马傌
    case 0x8ECA:
    case 0x8F66:
    case 0x4FE5: return kRook; // 車车俥
    case 0x70AE:
    case 0x7832:
    case 0x5305: return kCannon; // 炮砲包
    case 0x5175:
    case 0x5352: return kPawn; // 兵卒
    default: return 0;
    }
}

char ChineseNumeral(unsigned c) {
    static const unsigned kNumerals[9] = {0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94,
                                          0x516D, 0x4E03, 0x516B, 0x4E5D}; // 一..九
    for (int i = 0; i < 9; i++)
        if (c == kNumerals[i]) return (char)('1' + i);
    if (c >= 0xFF11 && c <= 0xFF19) return (char)('1' + (c - 0xFF11)); // full-width digits
    if (c >= '1' && c <= '9') return (char)c;
    return 0;
}

// Code points of UTF-8 text; false when it is not UTF-8.
bool Decode(const std::string &s, std::vector<unsigned> *out) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        size_t n;
        unsigned cp;
        if (c < 0x80) {
            n = 0;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; k++) {
            const unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if (out) out->push_back(cp);
        i += n + 1;
    }
    return true;
}

// A move in WXF or Chinese notation as the piece kind and the three characters that the
// notation gives (tandem mark or file, direction, file or steps), '.' read as '='.
struct Notation {
    int kind = 0;
    char text[4] = {0, 0, 0, 0};
};

int WxfPiece(char c) {
    switch (c) {
    case 'K':
    case 'G': return kKing;
    case 'A': return kAdvisor;
    case 'E':
    case 'B': return kElephant;
    case 'H':
    case 'N': return kHorse;
    case 'R': return kRook;
    case 'C': return kCannon;
    case 'P': return kPawn;
    default: return 0;
    }
}

bool ParseWxf(const std::string &t, Notation *n) {
    if (t.size() != 4) return false;
    char u[4];
    for (int i = 0; i < 4; i++) u[i] = (char)std::toupper((unsigned char)t[(size_t)i]);
    auto op = [](char c) { return c == '+' || c == '-' || c == '.' || c == '='; };
    char mark, dir, num;
    if ((u[0] == '+' || u[0] == '-' || u[0] == '=') && WxfPiece(u[1])) { // "+C.5"
        n->kind = WxfPiece(u[1]);
        mark = u[0];
        dir = u[2];
        num = u[3];
    } else if (WxfPiece(u[0]) && (u[1] == '+' || u[1] == '-') && op(u[2])) { // "C+.5"
        n->kind = WxfPiece(u[0]);
        mark = u[1];
        dir = u[2];
        num = u[3];
    } else if (WxfPiece(u[0]) && u[1] >= '1' && u[1] <= '9') { // "C2.5"
        n->kind = WxfPiece(u[0]);
        mark = u[1];
        dir = u[2];
        num = u[3];
    } else {
        return false;
    }
    if (!op(dir) || num < '1' || num > '9') return false;
    n->text[0] = mark;
    n->text[1] = dir == '.' ? '=' : dir;
    n->text[2] = num;
    return true;
}

bool ParseChinese(const std::string &t, Notation *n) {
    std::vector<unsigned> c;
    if (!Decode(t, &c) || c.size() != 4) return false;
    if (c[0] == kFront || c[0] == kRear || c[0] == kRearS || c[0] == kMiddle) {
        n->kind = ChinesePiece(c[1]);
        n->text[0] = c[0] == kFront ? '+' : c[0] == kMiddle ? '=' : '-';
    } else {
        n->kind = ChinesePiece(c[0]);
        n->text[0] = ChineseNumeral(c[1]);
    }
    n->text[1] = c[2] == kAdvance || c[2] == kAdvanceS ? '+'
                 : c[2] == kRetreat                    ? '-'
                 : c[2] == kTraverse                   ? '='
                                                       : 0;
    n->text[2] = ChineseNumeral(c[3]);
    return n->kind && n->text[0] && n->text[1] && n->text[2];
}

// The square of ICCS text such as "h2" (either case), -1 when none.
int IccsSquare(const char *t) {
    int f = std::tolower((unsigned char)t[0]) - 'a', r = t[1] - '0';
    if (f < 0 || f > 8 || r < 0 || r > 9) return -1;
    return (9 - r) * 9 + f;
}

struct Node {
    int parent = -1;
    std::string move;                 // square text "H2-E2" (empty at the root)
    std::vector<std::string> remarks; // comments after the move (Big5)
    std::vector<std::string> pre;     // comments opening a variation, before its move
    std::vector<int> kids;            // the first is the line that goes on
    uint8_t board[kSquares];          // the position after the move
    int side = kRed;                  // the side to move after it
};

class PgnReader {
  public:
    explicit PgnReader(const std::string &text) : s_(text) {}
    std::vector<PgnGame> Read();

  private:
    struct Fault {
        int line;
        std::string why;
    };
    bool AtEnd() const { return at_ >= s_.size(); }
    void SkipSpace();
    void ReadTags(std::vector<std::pair<std::string, std::string>> *tags);
    bool ReadMoves(std::vector<Node> *tree); // throws Fault; true when a result ended them
    void Resolve(std::vector<Node> &tree, int parent, const std::string &token);
    void SkipGame();
    std::string Text(const std::vector<std::pair<std::string, std::string>> &tags,
                     std::vector<Node> &tree, bool incomplete);
    void Emit(const std::vector<Node> &tree, int node, std::string *out) const;

    const std::string &s_;
    size_t at_ = 0;
    int line_ = 1;
    bool line_start_ = true; // nothing but blanks since the last line end
};

void PgnReader::SkipSpace() {
    while (!AtEnd()) {
        unsigned char c = (unsigned char)s_[at_];
        if (c == '\n') {
            line_++;
            line_start_ = true;
            at_++;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            at_++;
        } else if (s_.compare(at_, 3, "\xE3\x80\x80") == 0) { // a full-width blank
            at_ += 3;
        } else {
            return;
        }
    }
}

void PgnReader::ReadTags(std::vector<std::pair<std::string, std::string>> *tags) {
    for (SkipSpace(); !AtEnd() && s_[at_] == '['; SkipSpace()) {
        const int line = line_;
        size_t end = s_.find('\n', at_);
        if (end == std::string::npos) end = s_.size();
        std::string tag = s_.substr(at_ + 1, end - at_ - 1);
        at_ = end;
        line_start_ = false;
        size_t close = tag.rfind(']');
        size_t q1 = tag.find('"');
        if (close == std::string::npos || q1 == std::string::npos || q1 > close)
            throw Fault{line, "a tag is not [Name \"value\"]"};
        std::string key = tag.substr(0, q1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value;
        size_t i = q1 + 1;
        for (; i < tag.size() && tag[i] != '"'; i++) {
            if (tag[i] == '\\' && i + 1 < tag.size()) i++;
            value += tag[i];
        }
        if (i >= tag.size()) throw Fault{line, "a tag's value has no closing quote"};
        tags->emplace_back(key, value);
    }
}

void PgnReader::Resolve(std::vector<Node> &tree, int parent, const std::string &token) {
    const Node &from = tree[(size_t)parent];
    static uint8_t board[kSquares];
    std::memcpy(board, from.board, kSquares);
    sta = board;
    FillPosit();
    NODE list[kMaxNode];
    const int n = LegalMoves(list, from.side);
    const MOVE *found = nullptr;
    int matches = 0;
    std::string t = token;
    if ((t.size() == 4 || (t.size() == 5 && t[2] == '-')) && IccsSquare(t.c_str()) >= 0 &&
        IccsSquare(t.c_str() + t.size() - 2) >= 0) {
        const int f = IccsSquare(t.c_str()), to = IccsSquare(t.c_str() + t.size() - 2);
        for (int i = 0; i < n; i++)
            if (list[i].mv.f_pos == f && list[i].mv.t_pos == to) {
                found = &list[i].mv;
                matches = 1;
            }
    } else {
        Notation want;
        if (!ParseWxf(t, &want) && !ParseChinese(t, &want))
            throw Fault{line_, "\"" + token + "\" is no move"};
        static GAME scratch; // gives the same-file mark as the game record does
        for (int i = 0; i < n; i++) {
            const MOVE &m = list[i].mv;
            if ((int)piece_kind[m.f_pce] != want.kind) continue;
            scratch.total_entry = 0;
            InsertMove(&scratch, MakeMoveEntry(m), 0, board);
            char text[4];
            ConvertMoveFormat(m, text, scratch.current_branch_abc[0]);
            if (std::memcmp(text, want.text, 3) == 0) {
                found = &m;
                matches++;
            }
        }
    }
    if (matches != 1 || !found)
        throw Fault{line_, "\"" + token + "\" is " + (matches ? "ambiguous" : "not a legal move")};
    Node node;
    node.parent = parent;
    char sq[6];
    MoveSquareText(*found, sq);
    node.move = sq;
    std::memcpy(node.board, from.board, kSquares);
    node.board[found->t_pos] = node.board[found->f_pos];
    node.board[found->f_pos] = 0;
    node.side = 1 - from.side;
    tree.push_back(node);
    tree[(size_t)parent].kids.push_back((int)tree.size() - 1);
}

bool PgnReader::ReadMoves(std::vector<Node> *tree) {
    std::vector<int> stack;           // the node to come back to at each ')'
    int cur = 0;                      // the node the next move follows
    bool opening = false;             // a '(' was read and no move yet
    std::vector<std::string> pending; // comments opening a variation
    for (SkipSpace(); !AtEnd(); SkipSpace()) {
        const char c = s_[at_];
        if (c == '[') {
            if (line_start_) return false; // the next game's tags, and no result before them
            throw Fault{line_, "a '[' inside the moves"};
        }
        line_start_ = false;
        if (c == '{') {
            size_t end = s_.find('}', at_);
            if (end == std::string::npos) throw Fault{line_, "a comment is not closed"};
            std::string text = s_.substr(at_ + 1, end - at_ - 1);
            for (char &ch : text) {
                if (ch == '\n') line_++;
                if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
            }
            at_ = end + 1;
            std::string big5 = plat::Utf8ToBig5(text);
            if (opening)
                pending.push_back(big5);
            else
                (*tree)[(size_t)cur].remarks.push_back(big5);
        } else if (c == ';') {
            while (!AtEnd() && s_[at_] != '\n') at_++;
        } else if (c == '(') {
            at_++;
            if (cur == 0) throw Fault{line_, "a variation before any move"};
            stack.push_back(cur);
            cur = (*tree)[(size_t)cur].parent;
            opening = true;
            pending.clear();
        } else if (c == ')') {
            at_++;
            if (stack.empty()) throw Fault{line_, "a ')' without its '('"};
            cur = stack.back();
            stack.pop_back();
            opening = false;
        } else {
            size_t end = at_;
            while (end < s_.size() && !std::strchr(" \t\r\n(){};", s_[end]) &&
                   s_.compare(end, 3, "\xE3\x80\x80") != 0)
                end++;
            std::string token = s_.substr(at_, end - at_);
            if (token.empty()) throw Fault{line_, std::string("a stray '") + c + "'"};
            at_ = end;
            if (IsResult(token)) {
                if (!stack.empty()) throw Fault{line_, "the game ends inside a variation"};
                return true;
            }
            if (token[0] == '$') continue; // an annotation glyph
            size_t digits = 0;
            while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') digits++;
            if (digits > 0 && digits < token.size() && token[digits] == '.') {
                size_t k = digits;
                while (k < token.size() && token[k] == '.') k++;
                token = token.substr(k); // "12." or "12..." before the move
                if (token.empty()) continue;
            }
            if (token == "..." || token == "\xE2\x80\xA6") continue;
            Resolve(*tree, cur, token);
            cur = (int)tree->size() - 1;
            if (opening) (*tree)[(size_t)cur].pre = pending;
            opening = false;
            pending.clear();
        }
    }
    if (!stack.empty()) throw Fault{line_, "a variation is not closed"};
    return false;
}

void PgnReader::SkipGame() {
    // On to the next line that begins with a tag.
    while (!AtEnd()) {
        size_t end = s_.find('\n', at_);
        if (end == std::string::npos) {
            at_ = s_.size();
            return;
        }
        at_ = end + 1;
        line_++;
        size_t k = at_;
        while (k < s_.size() && (s_[k] == ' ' || s_[k] == '\t')) k++;
        if (k < s_.size() && s_[k] == '[') {
            line_start_ = true;
            return;
        }
    }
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

void PgnReader::Emit(const std::vector<Node> &tree, int node, std::string *out) const {
    const std::vector<int> &kids = tree[(size_t)node].kids;
    auto one = [&](int k) {
        const Node &n = tree[(size_t)k];
        *out += n.move + "\r\n";
        for (const std::string &r : n.remarks) RemarkLines(r, out);
        Emit(tree, k, out);
    };
    if (kids.size() == 1) {
        one(kids[0]);
        return;
    }
    for (int k : kids) {
        *out += "BB\r\n";
        for (const std::string &r : tree[(size_t)k].pre) RemarkLines(r, out);
        one(k);
        *out += "BE\r\n";
    }
}

std::string PgnReader::Text(const std::vector<std::pair<std::string, std::string>> &tags,
                            std::vector<Node> &tree, bool incomplete) {
    auto tag = [&](const char *key) {
        for (const auto &t : tags)
            if (t.first == key) return plat::Utf8ToBig5(t.second);
        return std::string();
    };
    auto field = [](const std::string &s, size_t max) {
        char buf[128];
        CutText(buf, s.c_str(), max);
        for (char *p = buf; *p; p++)
            if (*p == '\r' || *p == '\n') *p = ' ';
        return std::string(buf);
    };
    std::string text = "GAME\r\n";
    long t[4] = {0, 0, 0, 0};
    std::sscanf(tag("XQTime").c_str(), "%ld %ld %ld %ld", &t[0], &t[1], &t[2], &t[3]);
    char line[160];
    std::snprintf(line, sizeof line, "TIME    %ld\t%ld\t%ld\t%ld\r\n", t[0], t[1], t[2], t[3]);
    text += line;
    std::string fen = tag("FEN");
    if (!fen.empty()) {
        static GAME start;
        std::memset(&start, 0, sizeof start);
        if (!ReadFen(&start, fen.c_str())) throw Fault{0, "the FEN tag is no position"};
        text += std::string("POSITION ") + (start.black_first == 1 ? 'B' : 'R');
        for (int k = 1; k <= kPieces; k++) text += (char)(start.piece_pos[k] + 33);
        text += "\r\n";
    }
    std::string result = tag("ResultText");
    if (result.empty()) {
        result = tag("Result");
        if (result.empty() || result == "*") result = "Unknown";
    }
    if (incomplete) result = "Incomplete: " + result; // the moves were cut off before the end
    auto rating = [&](const char *key) {
        long v = std::strtol(tag(key).c_str(), nullptr, 10);
        return (int)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    };
    text += "SUBJECT " + field(tag("Event"), 50) + "\r\n";
    text += "RESULT  " + field(result, 60) + "\r\n";
    text += "RED     " + field(tag("Red"), 16) + "; " + std::to_string(rating("RedElo")) + "\r\n";
    text +=
        "BLACK   " + field(tag("Black"), 16) + "; " + std::to_string(rating("BlackElo")) + "\r\n";
    std::string date = SwapDate(tag("Date"), '.', '-');
    if (date.find('?') != std::string::npos) date.clear();
    text += "DATE    " + field(date, 60) + "\r\n";
    text += "PLACE   " + field(tag("Site"), 60) + "\r\n";
    text += "START\r\n";
    for (const std::string &r : tree[0].remarks) RemarkLines(r, &text);
    Emit(tree, 0, &text);
    return text;
}

std::vector<PgnGame> PgnReader::Read() {
    std::vector<PgnGame> games;
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3; // a byte order mark
    for (int number = 1;; number++) {
        SkipSpace();
        if (AtEnd()) break;
        PgnGame g;
        const int first_line = line_;
        g.line = first_line;
        try {
            std::vector<std::pair<std::string, std::string>> tags;
            ReadTags(&tags);
            std::vector<Node> tree(1);
            std::string fen;
            for (const auto &t : tags)
                if (t.first == "FEN") fen = t.second;
            static GAME start;
            std::memset(&start, 0, sizeof start);
            if (fen.empty()) {
                std::memcpy(tree[0].board, init_state, kSquares);
            } else {
                if (!ReadFen(&start, fen.c_str()))
                    throw Fault{first_line, "the FEN tag is no position"};
                std::memcpy(tree[0].board, start.state, kSquares);
                tree[0].side = SideToMove(start.black_first, 0);
            }
            g.incomplete = !ReadMoves(&tree);
            g.text = Text(tags, tree, g.incomplete);
        } catch (const Fault &f) {
            g.text.clear();
            g.error = "PGN game " + std::to_string(number) + ", line " +
                      std::to_string(f.line ? f.line : first_line) + ": " + f.why + ".";
            SkipGame();
        }
        games.push_back(g);
    }
    return games;
}

} // namespace

std::string GameToPgn(const GAME *gp) {
    return PgnWriter(gp).Write();
}

std::vector<PgnGame> PgnToGameText(const std::string &pgn) {
    // Big5 files are read as the UTF-8 they stand for.
    if (!Decode(pgn, nullptr)) {
        std::string utf8 = plat::Big5ToUtf8(pgn);
        return PgnReader(utf8).Read();
    }
    return PgnReader(pgn).Read();
}

bool LooksLikePgn(const std::string &bytes) {
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i])) i++;
    if (i >= bytes.size()) return false;
    if (bytes[i] == '[') return true;
    size_t k = i;
    while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9') k++;
    return k > i && k < bytes.size() && bytes[k] == '.';
}

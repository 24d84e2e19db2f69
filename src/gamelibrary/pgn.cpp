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
#include "gamelibrary/game_text.h"
#include "gamelibrary/imported_game.h"
#include "gamemodel/game_record.h"
#include "gamemodel/legal.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/fen.h"
#include "gamemodel/notation.h"
#include "gamemodel/perft.h"
#include "gamemodel/position.h"
#include "platform/platform.h"
#include "platform/text.h"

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

// The piece characters of the listing (black, red) by kind, and the numerals of red's files.
const char *const kBlackPieces[8] = {"", "卒", "象", "士", "馬", "包", "車", "將"};
const char *const kRedPieces[8] = {"", "兵", "相", "仕", "傌", "炮", "俥", "帥"};
const char *const kRedNumerals[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char *const kBlackNumerals[10] = {"", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char kWxfLetters[8] = {0, 'P', 'E', 'A', 'H', 'C', 'R', 'K'};

} // namespace

std::string ChineseMove(const MOVE &m, int mark) {
    char t[4];
    ConvertMoveFormat(m, t, mark);
    const bool red = m.f_pce > 16;
    const int kind = m.f_pce >= 1 && m.f_pce <= kPieces ? (int)piece_kind[m.f_pce] : 0;
    const char *piece = red ? kRedPieces[kind] : kBlackPieces[kind];
    auto numeral = [&](char c) -> std::string {
        if (c < '1' || c > '9') return std::string(1, c);
        return red ? kRedNumerals[c - '0'] : kBlackNumerals[c - '0'];
    };
    std::string out;
    if (t[0] == '+' || t[0] == '-' || t[0] == '=')
        out = std::string(t[0] == '+' ? "前" : t[0] == '-' ? "後" : "中") + piece;
    else
        out = piece + numeral(t[0]);
    out += t[1] == '+' ? "進" : t[1] == '-' ? "退" : "平";
    return out + numeral(t[2]);
}

std::string WxfMove(const MOVE &m, int mark) {
    char t[4];
    ConvertMoveFormat(m, t, mark);
    const int kind = m.f_pce >= 1 && m.f_pce <= kPieces ? (int)piece_kind[m.f_pce] : 0;
    std::string out(1, kWxfLetters[kind] ? kWxfLetters[kind] : '?');
    return out + t;
}

namespace {

class PgnWriter {
  public:
    PgnWriter(const GAME *gp, int notation) : gp_(gp), notation_(notation) {}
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
        const MOVE &mv = gp_->entry[i].move;
        const int mark = gp_->current_branch_abc[i] & 0xF0;
        if (notation_ == kPgnWxf) {
            Token(WxfMove(mv, mark));
        } else if (notation_ == kPgnChinese) {
            Token(ChineseMove(mv, mark));
        } else {
            char m[5];
            IccsText(mv, m);
            Token(m);
        }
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
    int notation_;
    std::string out_;
    size_t column_ = 0;
    bool open_ = false; // the last token was "("
};

std::string PgnWriter::Write() {
    const GAME *gp = gp_;
    const std::string result_text = plat::Big5ToUtf8(gp->result);
    const std::string result = ResultToken(result_text);
    Tag("Game", "Chinese Chess");
    Tag("Event", plat::Big5ToUtf8(gp->subject));
    Tag("Site", plat::Big5ToUtf8(gp->place));
    const std::string date = SwapDate(plat::Big5ToUtf8(gp->date), '-', '.');
    Tag("Date", date.empty() ? "????.??.??" : date);
    Tag("Red", plat::Big5ToUtf8(gp->red));
    Tag("Black", plat::Big5ToUtf8(gp->black));
    Tag("Result", result);
    if (!IsResult(result_text) && result_text != "Unknown" && !result_text.empty())
        Tag("ResultText", result_text);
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
    for (const auto &t : GameTags(gp)) Tag(t.first.c_str(), plat::Big5ToUtf8(t.second));
    Tag("Format", notation_ == kPgnWxf ? "WXF" : notation_ == kPgnChinese ? "Chinese" : "ICCS");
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

constexpr unsigned kNumerals[9] = {0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94,
                                   0x516D, 0x4E03, 0x516B, 0x4E5D}; // 一..九

char ChineseNumeral(unsigned c) {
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
    bool chinese = false; // written in Chinese characters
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
    n->chinese = true;
    return n->kind && n->text[0] && n->text[1] && n->text[2];
}

// The square of ICCS text such as "h2" (either case), -1 when none.
int IccsSquare(const char *t) {
    int f = std::tolower((unsigned char)t[0]) - 'a', r = t[1] - '0';
    if (f < 0 || f > 8 || r < 0 || r > 9) return -1;
    return (9 - r) * 9 + f;
}

// The tag lines before the moves, as the game's tags.
using Tags = std::vector<std::pair<std::string, std::string>>;

class PgnReader {
  public:
    PgnReader(const std::string &text, bool simplified) : s_(text), simplified_(simplified) {}
    std::vector<PgnGame> Read();

  private:
    struct Fault {
        int line;
        std::string why;
    };
    bool AtEnd() const { return at_ >= s_.size(); }
    void SkipSpace();
    void ReadTags(Tags *tags);
    bool ReadMoves(ImportedGame *g); // throws Fault; true when a result ended them
    int Resolve(ImportedGame *g, int parent, const std::string &token);
    void SkipGame();

    const std::string &s_;
    bool simplified_;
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

void PgnReader::ReadTags(Tags *tags) {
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

int PgnReader::Resolve(ImportedGame *g, int parent, const std::string &token) {
    uint8_t board[kSquares];
    NODE list[kMaxNode];
    const int n = NodeMoves(*g, parent, board, list);
    std::vector<MOVE> found;
    const std::string t = NarrowWide(token);
    Notation want;
    if ((t.size() == 4 || (t.size() == 5 && t[2] == '-')) && IccsSquare(t.c_str()) >= 0 &&
        IccsSquare(t.c_str() + t.size() - 2) >= 0) {
        const int f = IccsSquare(t.c_str()), to = IccsSquare(t.c_str() + t.size() - 2);
        for (int i = 0; i < n; i++)
            if (list[i].mv.f_pos == f && list[i].mv.t_pos == to) found.push_back(list[i].mv);
    } else {
        if (!ParseWxf(t, &want) && !ParseChinese(t, &want))
            throw Fault{line_, "\"" + token + "\" is no move"};
        auto matching = [&](bool with_marks) {
            for (int i = 0; i < n; i++) {
                const MOVE &m = list[i].mv;
                if ((int)piece_kind[m.f_pce] != want.kind) continue;
                const int mark = SameFileMark(board, m.f_pos);
                if (!with_marks && mark == 0) continue;
                char text[4];
                ConvertMoveFormat(m, text, with_marks ? mark : 0);
                if (std::memcmp(text, want.text, 3) == 0) found.push_back(m);
            }
        };
        matching(true);
        // A file number where two pieces share the file (no front or rear mark): the one of
        // them that can make the move.
        if (found.empty() && want.text[0] >= '1' && want.text[0] <= '9') matching(false);
    }
    if (found.size() > 1) {
        std::string readings;
        for (const MOVE &m : found) {
            if (!readings.empty()) readings += " or ";
            const int mark = SameFileMark(board, m.f_pos);
            readings += want.chinese ? ChineseMove(m, mark) : WxfMove(m, mark);
        }
        throw Fault{line_, "\"" + token + "\" is ambiguous: " + readings};
    }
    if (found.empty()) throw Fault{line_, "\"" + token + "\" is not a legal move"};
    return AddTreeMove(g, parent, found[0].f_pos, found[0].t_pos);
}

bool PgnReader::ReadMoves(ImportedGame *g) {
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
            if (opening)
                pending.push_back(text);
            else
                g->tree[(size_t)cur].remarks.push_back(text);
        } else if (c == ';') {
            while (!AtEnd() && s_[at_] != '\n') at_++;
        } else if (c == '(') {
            at_++;
            if (cur == 0) throw Fault{line_, "a variation before any move"};
            stack.push_back(cur);
            cur = g->tree[(size_t)cur].parent;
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
            const std::string written = s_.substr(at_, end - at_);
            if (written.empty()) throw Fault{line_, std::string("a stray '") + c + "'"};
            at_ = end;
            std::string token = NarrowWide(written);
            if (IsResult(token)) {
                if (!stack.empty()) throw Fault{line_, "the game ends inside a variation"};
                // The result the moves end with stands for a missing Result tag.
                if (g->Tag("Result").empty() && token != "*") g->SetTag("Result", token);
                return true;
            }
            if (token[0] == '$') continue; // an annotation glyph
            size_t digits = 0;
            while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') digits++;
            std::string move = written;
            if (digits > 0 && digits < token.size() && token[digits] == '.') {
                size_t k = digits;
                while (k < token.size() && token[k] == '.') k++;
                token = token.substr(k); // "12." or "12..." before the move
                if (token.empty()) continue;
                // The move as written: what follows the number's dots (full width or not).
                size_t w = 0, seen = 0;
                while (w < written.size() && seen < k) {
                    const size_t len = plat::Utf8Length((uint8_t)written[w]);
                    w += len ? len : 1;
                    seen++;
                }
                move = written.substr(w);
            }
            if (token == "..." || token == "\xE2\x80\xA6") continue;
            cur = Resolve(g, cur, move);
            if (opening) g->tree[(size_t)cur].pre = pending;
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

std::vector<PgnGame> PgnReader::Read() {
    std::vector<PgnGame> games;
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3; // a byte order mark
    for (int number = 1;; number++) {
        SkipSpace();
        if (AtEnd()) break;
        PgnGame pg;
        const int first_line = line_;
        pg.line = first_line;
        try {
            ImportedGame g;
            g.simplified = simplified_;
            ReadTags(&g.tags);
            std::string why;
            if (!StartTree(&g, &why)) throw Fault{first_line, why};
            pg.incomplete = !ReadMoves(&g);
            if (pg.incomplete) {
                // The moves were cut off before the end: the result says so.
                std::string result = g.Tag("ResultText");
                if (result.empty()) result = g.Tag("Result");
                if (result.empty() || result == "*") result = "Unknown";
                g.SetTag("ResultText", "Incomplete: " + result);
            }
            pg.text = ImportedGameText(g, &pg.marks, &why);
            if (pg.text.empty()) throw Fault{first_line, why};
        } catch (const Fault &f) {
            pg.text.clear();
            pg.error = "PGN game " + std::to_string(number) + ", line " +
                       std::to_string(f.line ? f.line : first_line) + ": " + f.why + ".";
            SkipGame();
        }
        games.push_back(pg);
    }
    return games;
}

} // namespace

std::string GameToPgn(const GAME *gp, int notation) {
    return PgnWriter(gp, notation).Write();
}

std::vector<PgnGame> PgnTextToGameText(const std::string &utf8, bool simplified) {
    return PgnReader(utf8, simplified).Read();
}

std::vector<PgnGame> PgnToGameText(const std::string &bytes) {
    ImportText t = DecodeImport(bytes, import_encoding);
    if (!t.error.empty()) return {PgnGame{"", "PGN: " + t.error + ".", {}}};
    return PgnTextToGameText(t.utf8, t.encoding == "GB18030");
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

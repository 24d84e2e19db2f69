// xqbook's opening explorer: the games of the library through a position, the moves they played
// there and how they ended ("stats"), and the making of its index ("index").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelibrary/book_files.h"
#include "gamelibrary/explorer_index.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/fen.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "platform/platform.h"
#include "xqbook.h"

namespace {

std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}

std::string MoveText(uint16_t m) {
    return SquareText(m / 90) + "-" + SquareText(m % 90);
}

// A square in square text ("H2"), or -1.
int Square(const char *s) {
    if (s[0] < 'A' || s[0] > 'I' || s[1] < '0' || s[1] > '9') return -1;
    return ('9' - s[1]) * 9 + (s[0] - 'A');
}

// The result as the explorer counts it, in words.
const char *ResultWord(uint8_t r) {
    return r == kResultRed ? "red" : r == kResultDraw ? "draw" : r == kResultBlack ? "black" : "-";
}

// The name, players and result of game g of book b, from its index record and its header.
struct GameLine {
    std::string name, red, black;
};
GameLine GameLineOf(unsigned b, unsigned g, const std::string &index) {
    GameLine l;
    if (index.size() >= (size_t)(kTitleBytes + kRecordBytes * (g + 1))) {
        char s[kTitleBytes];
        std::memcpy(s, index.data() + kTitleBytes + kRecordBytes * g, kTitleBytes);
        s[kNameChars] = 0;
        l.name = s;
    }
    std::string text;
    if (!ReadWhole(GamePath(b, g), &text, 1L << 16) && text.empty()) return l;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "START") == 0) break;
        auto value = [&](size_t k) {
            size_t p = line.find_first_not_of(" \t", k);
            std::string v = p == std::string::npos ? "" : line.substr(p);
            return v.substr(0, v.find(';'));
        };
        if (line.compare(0, 3, "RED") == 0) l.red = value(3);
        if (line.compare(0, 5, "BLACK") == 0) l.black = value(5);
    }
    return l;
}

} // namespace

int Stats(int argc, char **argv) {
    bool with_games = false;
    std::string fen;
    std::vector<std::string> moves;
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--games") {
            with_games = true;
        } else if (a == "--fen") {
            if (i + 1 >= argc || !fen.empty())
                return Fail("stats: --fen takes one position in FEN");
            fen = argv[++i];
        } else if (a.size() == 5 && a[2] == '-' && Square(a.c_str()) >= 0 &&
                   Square(a.c_str() + 3) >= 0) {
            moves.push_back(a);
        } else {
            return Fail("stats: not a move in square text, nor an option of stats: " + a);
        }
    }
    GAME *gp = AllocGame();
    if (!gp) return Fail("stats: no game record free");
    if (!fen.empty()) {
        if (!ReadFen(gp, fen.c_str())) return Fail("stats: not a position in FEN: " + fen);
    } else {
        StartPosition(gp, 1);
    }
    for (const std::string &m : moves) {
        const int f = Square(m.c_str()), t = Square(m.c_str() + 3);
        if (gp->state[f] == 0 || !MoveAllowedOn(gp->state, SideToMove(gp), f, t))
            return Fail("stats: " + m + " is not a legal move here");
        gp->state[t] = gp->state[f];
        gp->state[f] = 0;
        gp->hand_no++;
    }
    const ExplorerStats st = ExplorerQuery(PositionKey(gp->state, SideToMove(gp)), with_games);
    for (const std::string &m : st.rebuilt) std::fprintf(stderr, "xqbook: %s\n", m.c_str());
    for (const std::string &m : st.failed) std::fprintf(stderr, "xqbook: %s\n", m.c_str());
    char text[kFenMax];
    WriteFen(gp, text);
    if (with_games) {
        std::string index;
        unsigned book = kMaxBooks;
        for (const ExplorerGame &g : st.games) {
            if (g.book != book) {
                book = g.book;
                index = ReadIndexFile(book).bytes;
            }
            const GameLine l = GameLineOf(g.book, g.game, index);
            std::printf("%03u\t%03u\t%s\t%s\t%s\t%s\n", g.book, g.game,
                        Utf8(l.name.c_str()).c_str(), Utf8(l.red.c_str()).c_str(),
                        Utf8(l.black.c_str()).c_str(), ResultWord(g.result));
        }
        return st.failed.empty() ? 0 : 1;
    }
    const ExplorerLine &p = st.position;
    std::printf("%s\t%u\t%u\t%u\t%u\n", text, p.games, p.red, p.draw, p.black);
    for (const ExplorerLine &l : st.moves)
        std::printf("%s\t%u\t%u\t%u\t%u\n", MoveText(l.move).c_str(), l.games, l.red, l.draw,
                    l.black);
    return st.failed.empty() ? 0 : 1;
}

int Index(int argc, char **argv) {
    bool check = false;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else {
            return Fail(std::string("index: ") + argv[i] + " is no option of index");
        }
    }
    if (check) {
        const std::vector<std::string> bad = ExplorerCheck();
        for (const std::string &m : bad) std::printf("%s\n", m.c_str());
        return bad.empty() ? 0 : 1;
    }
    int status = 0, books = 0;
    for (unsigned b = 0; b < (unsigned)kMaxBooks; b++) {
        if (plat::FileSize(IndexPath(b).c_str()) <= 0) {
            ExplorerForgetBook(b);
            continue;
        }
        bool made;
        std::string why;
        if (!ExplorerUpdateBook(b, true, &made, &why)) {
            status = Fail("book " + std::to_string(b) + ": " + why);
            continue;
        }
        books++;
    }
    std::printf("%d book%s indexed\n", books, books == 1 ? "" : "s");
    return status;
}

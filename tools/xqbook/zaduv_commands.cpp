// xqbook's opening-book commands: merge the games of a book into Z-Aduv.dat without
// questions, and show the book's moves from a position with their scores and remarks.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "connection/server_move.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/score_remarks.h"
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "xqbook.h"

namespace {

constexpr int kRedWins = 0, kBlackWins = 5, kDraw = 10; // entries of rem_score

// Opens Z-Aduv.dat; what the opening said of a damaged file goes to standard error.
void OpenBook() {
    InsertHistory("-- xqbook --", 7);
    OpenGBook();
    bool after = false;
    for (int i = 0; i < kHistoryLines; i++) {
        const SCREEN &l = output_history[i];
        if (l.len >= kListingRow) continue;
        if (after) std::fprintf(stderr, "xqbook: %s\n", Utf8(l.s).c_str());
        if (std::strcmp(l.s, "-- xqbook --") == 0) after = true;
    }
}

// The end of the game's main line (the first variation at every split): its last move, or 0.
int MainLineEnd(const GAME *gp) {
    int e = 1;
    while (e < gp->total_entry - 1 && !IsEnd(gp->entry[e])) e++;
    e--;
    return e > 0 && IsMove(gp->entry[e]) ? e : 0;
}

// The standard remark a RESULT text stands for (entry of rem_score), -1 when none.
int ResultRemark(const char *result) {
    std::string r;
    for (const char *p = result; *p; p++) r += (char)std::tolower((unsigned char)*p);
    auto has = [&](const char *what) { return r.find(what) != std::string::npos; };
    const unsigned char *b = reinterpret_cast<const unsigned char *>(result);
    if (has("1-0") || (has("red") && has("win")) || (b[0] == 0xAC && b[1] == 0xF5 && b[2] == 0xB3))
        return kRedWins;
    if (has("0-1") || (has("black") && has("win")) ||
        (b[0] == 0xB6 && b[1] == 0xC2 && b[2] == 0xB3))
        return kBlackWins;
    if (has("1/2") || has("draw") || has("\xA9\x4D")) return kDraw; // the character for a draw
    return -1;
}

// The game's own score (its final standard remark's), and the lines of the merge that kept
// the remark they had.
struct GameScore {
    const char *text; // the remark's text after its marker
    int score;
    long kept = 0;
};

// The batch valuer: each line by its own standard remark, else by the game's. A line already
// in the book with another remark keeps it (no question is asked here), unless it was never
// valued.
int BatchValuer(void *ctx, const GbLineEnd &end, int *score) {
    GameScore &game = *static_cast<GameScore *>(ctx);
    int s = 0;
    const char *text = GetStdNoteScore(end.gp, end.entry, &s);
    if (!text) {
        text = game.text;
        s = game.score;
    }
    *score = GbLineScore(s, text, end.hand_no);
    if (!end.added && end.stored != kGbNoScore && end.stored != *score) {
        game.kept++;
        return 0;
    }
    return 1;
}

// Records in the subtree of the record at pos (itself included); each reached once.
long Under(int32_t pos) {
    long n = 0;
    std::vector<int32_t> todo{pos};
    while (!todo.empty() && n <= GBRecords()) {
        const int32_t at = todo.back();
        todo.pop_back();
        if (at == 0) continue;
        GBITEM gi;
        n++;
        todo.push_back(GBRead(at, &gi));
        if (at != pos) todo.push_back((int32_t)gi.sibling);
    }
    return n;
}

std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}

} // namespace

int Merge(int argc, char **argv) {
    bool by_result = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--result") == 0)
            by_result = true;
        else
            args.push_back(argv[i]);
    }
    unsigned b;
    if (args.empty() || !Number(args[0], kMaxBooks, &b))
        return Fail("merge: give a book number, maybe game numbers and --result");
    std::vector<unsigned> games;
    for (size_t i = 1; i < args.size(); i++) {
        unsigned g;
        if (!Number(args[i], kMaxBookGames, &g))
            return Fail(std::string("merge: no game ") + args[i]);
        games.push_back(g);
    }
    const std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    const unsigned total = total_item[0];
    for (unsigned g : games)
        if (g >= total)
            return Fail("no game " + std::to_string(g) + " in book " + std::to_string(b));
    if (games.empty())
        for (unsigned g = 0; g < total; g++) games.push_back(g);
    OpenBook();
    const bool terminal = plat::IsTerminal(stderr);
    long merged = 0, skipped = 0, added = 0, kept = 0;
    for (size_t k = 0; k < games.size(); k++) {
        const unsigned g = games[k];
        if (terminal) std::fprintf(stderr, "\rmerging %zu/%zu", k + 1, games.size());
        // The book stays open: each game is read from it in turn.
        choice[0] = (uint16_t)g;
        GAME *gp = AllocGame();
        last_error[0] = 0;
        if (!gp || !LoadSystemGame(gp, nullptr)) {
            skipped++;
            std::printf("skipped %03u/%03u: %s\n", b, g,
                        last_error[0] ? Utf8(last_error).c_str() : "it can not be read");
            continue;
        }
        GameScore game{nullptr, 0, 0};
        if (const int end = MainLineEnd(gp)) game.text = GetStdNoteScore(gp, end, &game.score);
        if (!game.text && by_result) {
            const int k_remark = ResultRemark(gp->result);
            if (k_remark >= 0) {
                game.text = rem_score[k_remark].rem + 2;
                game.score = rem_score[k_remark].score;
            }
        }
        if (!game.text) {
            skipped++;
            std::printf("skipped %03u/%03u %s: %s\n", b, g, Utf8(gp->subject).c_str(),
                        by_result ? "no final remark and no result" : "no final remark");
        } else {
            const GbMergeResult r = GBMergeGame(gp, BatchValuer, &game);
            added += r.added;
            kept += game.kept;
            merged++;
            if (r.move_error)
                std::printf("%03u/%03u %s: Move error! (the lines before it merged)\n", b, g,
                            Utf8(gp->subject).c_str());
            if (r.hand_limit)
                std::printf("%03u/%03u %s: Hand no >= 200 (the moves after it left out)\n", b, g,
                            Utf8(gp->subject).c_str());
        }
        gp->change = 0;
        FreeGame(gp);
    }
    if (terminal) std::fputs("\n", stderr);
    GBFlush();
    std::printf("%ld game%s merged, %ld skipped, %ld record%s added\n", merged,
                merged == 1 ? "" : "s", skipped, added, added == 1 ? "" : "s");
    if (kept)
        std::printf("%ld line%s of the book kept the remark %s had\n", kept, kept == 1 ? "" : "s",
                    kept == 1 ? "it" : "they");
    return 0;
}

int Tree(int argc, char **argv) {
    std::vector<int> squares;
    for (int i = 0; i < argc; i++) {
        const char *m = argv[i];
        const int f = SquareOfText(m),
                  t = std::strlen(m) == 5 && m[2] == '-' ? SquareOfText(m + 3) : -1;
        if (f < 0 || t < 0) return Fail(std::string("tree: not a move in square text: ") + m);
        squares.push_back(f);
        squares.push_back(t);
    }
    if (plat::FileSize(plat::NativePath(bigbook_path).c_str()) < 0)
        return Fail(std::string("no opening book here (") + bigbook_path + ")");
    OpenBook();
    // The book holds openings from the right-hand files: a line from files A..D is mirrored.
    if (!squares.empty() && col[squares[0]] < 4)
        for (int &s : squares) s = MirrorLeftRight(s);
    int32_t pos = 0;
    GBITEM gi;
    for (size_t i = 0; i < squares.size(); i += 2) {
        int32_t child = GBRead(pos, &gi);
        for (int32_t n = GBRecords(); child != 0 && n > 0; n--) {
            GBRead(child, &gi);
            if (gi.from == squares[i] && gi.to == squares[i + 1]) break;
            child = gi.sibling;
        }
        if (child == 0) {
            std::string line;
            for (size_t k = 0; k <= i; k += 2) {
                if (k) line += ' ';
                line += SquareText(squares[k]);
                line += '-';
                line += SquareText(squares[k + 1]);
            }
            return Fail("not in the opening book: " + line);
        }
        pos = child;
    }
    int32_t child = GBRead(pos, &gi);
    for (int32_t n = GBRecords(); child != 0 && n > 0; n--) {
        GBRead(child, &gi);
        const char *note = kNotValuedNote;
        if (gi.score != kGbNoScore) note = GbNoteOfScore(gi.hand_no, gi.score) + 2;
        std::printf("%s-%s\t%d\t%s\t%ld\t%s\n", SquareText(gi.from).c_str(),
                    SquareText(gi.to).c_str(), (int)gi.score, Utf8(note).c_str(), Under(child),
                    gi.flag & kGbDisabled ? "off" : "on");
        child = gi.sibling;
    }
    return 0;
}

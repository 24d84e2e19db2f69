// xqbook's opening-book commands: merge the games of a book into Z-Aduv.dat without
// questions, and show the book's moves from a position with their scores and remarks.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "chinesetext/history.h"
#include "connection/server_move.h"
#include "gamelibrary/book_files.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/plain_game.h"
#include "gamelibrary/result_text.h"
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
constexpr long kNoStep = 1L << 30; // no --step: the merge writes out by time alone

void LockWaiting();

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

// The standard remark a RESULT text stands for (entry of rem_score), -1 when its words do not
// settle the game.
int ResultRemark(const char *result) {
    switch (ResultOfText(result)) {
    case kResultRed: return kRedWins;
    case kResultBlack: return kBlackWins;
    case kResultDraw: return kDraw;
    default: return -1;
    }
}

// The game's own score (its final standard remark's), and the lines of the merge that kept
// the remark they had.
struct GameScore {
    const char *text; // the remark's text after its marker
    int score;
    long kept = 0;
    int line_remark = -1; // a plain game: the standard remark of its line's end (rem_score)
};

// The batch valuer: each line by its own standard remark, else by the game's. A line already
// in the book with another remark keeps it (no question is asked here), unless it was never
// valued.
int BatchValuer(void *ctx, const GbLineEnd &end, int *score) {
    GameScore &game = *static_cast<GameScore *>(ctx);
    int s = 0;
    const char *text = nullptr;
    if (end.gp) {
        text = GetStdNoteScore(end.gp, end.entry, &s);
    } else if (game.line_remark >= 0) {
        text = rem_score[game.line_remark].rem + 2;
        s = rem_score[game.line_remark].score;
    }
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

// The entry of rem_score whose text (after its marker) text is; -1 for none.
int RemarkEntry(const char *text) {
    for (int k = 0; text && k < kStdRemarks; k++)
        if (text == rem_score[k].rem + 2) return k;
    return -1;
}

// The game's own value: its final standard remark (entry k of rem_score; -1 none), else with
// --result its RESULT's when that is a win or a draw.
void GameValue(GameScore &game, int k, const char *result, bool by_result) {
    if (k < 0 && by_result) k = ResultRemark(result);
    if (k < 0) return;
    game.text = rem_score[k].rem + 2;
    game.score = rem_score[k].score;
}

// The line of a game skipped for want of a value: with --result, the RESULT text that does
// not settle it.
void Skipped(unsigned book, unsigned game, const char *subject, bool by_result,
             const char *result) {
    if (by_result)
        std::printf("skipped %03u/%03u %s: no final remark, and the result \"%s\" does not say "
                    "who won\n",
                    book, game, Utf8(subject).c_str(), Utf8(result).c_str());
    else
        std::printf("skipped %03u/%03u %s: no final remark\n", book, game, Utf8(subject).c_str());
}

// One game to merge: where it is.
struct Job {
    unsigned book, game;
    std::string path;
};

// A game as the readers left it for the merge.
struct Slot {
    std::atomic<bool> ready{false};
    bool plain = false; // read whole here; else it is read the long way by the merge
    PlainGame pg;
};

// Reads the games ahead of the merge on threads of their own: each plain game is read and its
// moves checked there; the merge takes them in their order.
class Readers {
  public:
    explicit Readers(const std::vector<Job> &jobs) : jobs_(jobs), slots_(jobs.size()) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t n = std::min<size_t>({cores > 1 ? cores - 1 : 0, 16, jobs.size() / 16});
        for (size_t i = 0; i < n; i++) threads_.emplace_back([this] { Work(); });
    }
    ~Readers() {
        stop_ = true;
        merged_.store(jobs_.size());
        merged_.notify_all();
        for (std::thread &t : threads_) t.join();
    }
    // The game k, read (on this thread when no reader runs).
    Slot &Take(size_t k) {
        Slot &s = slots_[k];
        if (threads_.empty()) {
            Read(k);
        } else {
            s.ready.wait(false, std::memory_order_acquire);
        }
        return s;
    }
    // Game k is merged: its memory is given back, and the readers may go further.
    void Done(size_t k) {
        slots_[k].pg.moves = std::vector<MOVE>();
        if ((k + 1) % 256 == 0 || k + 1 == jobs_.size()) {
            merged_.store(k + 1);
            merged_.notify_all();
        }
    }

  private:
    static constexpr size_t kAhead = 4096; // games read at most before the merge takes them
    void Read(size_t k) {
        Slot &s = slots_[k];
        std::string text;
        s.plain = ReadWhole(jobs_[k].path, &text, kGameFileLimit) &&
                  ReadPlainGame(text.data(), text.size(), &s.pg);
        s.ready.store(true, std::memory_order_release);
        s.ready.notify_one();
    }
    void Work() {
        for (size_t k = next_++; k < jobs_.size() && !stop_; k = next_++) {
            for (size_t m = merged_.load(); k >= m + kAhead && !stop_; m = merged_.load())
                merged_.wait(m);
            if (!stop_) Read(k);
        }
    }
    static constexpr long kGameFileLimit = 4L << 20; // as the game reader's limit
    const std::vector<Job> &jobs_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::atomic<size_t> next_{0}, merged_{0};
    std::atomic<bool> stop_{false};
};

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
    long step = kNoStep;
    std::vector<char *> args;
    for (int i = 0; i < argc; i++) {
        unsigned n;
        if (std::strcmp(argv[i], "--result") == 0) {
            by_result = true;
        } else if (std::strcmp(argv[i], "--step") == 0) {
            if (i + 1 >= argc || !Number(argv[i + 1], 1u << 24, &n) || n == 0)
                return Fail("merge: --step needs a number of records from 1 to 16777215");
            step = n;
            i++;
        } else {
            args.push_back(argv[i]);
        }
    }
    const bool all = !args.empty() && std::strcmp(args[0], "all") == 0;
    unsigned b = 0;
    if (args.empty() || (all ? args.size() != 1 : !Number(args[0], kMaxBooks, &b)))
        return Fail("merge: give a book number (or all), maybe game numbers and --result");
    std::vector<unsigned> books, games;
    for (size_t i = 1; i < args.size(); i++) {
        unsigned g;
        if (!Number(args[i], kMaxBookGames, &g))
            return Fail(std::string("merge: no game ") + args[i]);
        games.push_back(g);
    }
    if (all) {
        for (unsigned k = 0; k < (unsigned)kMaxBooks; k++) {
            IndexFile f = ReadIndexFile(k);
            if (f.state == kBookDamaged) return Fail(f.why);
            if (f.state != kNoBook) books.push_back(k);
        }
    } else {
        books.push_back(b);
    }
    // The games in their order.
    std::vector<Job> jobs;
    for (unsigned book : books) {
        const std::string why = OpenBookOf(book);
        if (!why.empty()) return Fail(why);
        const unsigned total = total_item[0];
        for (unsigned g : games)
            if (g >= total)
                return Fail("no game " + std::to_string(g) + " in book " + std::to_string(book));
        std::vector<unsigned> these = games;
        if (these.empty())
            for (unsigned g = 0; g < total; g++) these.push_back(g);
        for (unsigned g : these) jobs.push_back(Job{book, g, GamePath(book, g)});
    }
    // One program at a time merges: another one's merge (or a question the client asks in one)
    // is waited for.
    LockWaiting();
    OpenBook();
    // What a merge stopped half way left behind is taken out first, so that this merge gives
    // the file a merge without the stop gives.
    if (GBUnreached() > 0) {
        const long n = GBCompact();
        if (n > 0)
            std::printf("%ld record%s no line reached (left by a merge stopped half way) taken "
                        "out\n",
                        n, n == 1 ? "" : "s");
    }
    const bool terminal = plat::IsTerminal(stderr);
    long merged = 0, skipped = 0, added = 0, kept = 0;
    Readers readers(jobs);
    // One run of writes for many games, written out as it goes (below) and at the end; the
    // records it adds get their room at once.
    auto last_write = std::chrono::steady_clock::now();
    GBBegin();
    GBReserve((int32_t)std::min<size_t>(jobs.size() * 100, 1 << 24));
    for (size_t k = 0; k < jobs.size(); k++) {
        const Job &job = jobs[k];
        const unsigned bk = job.book, g = job.game;
        if (terminal && (k % 64 == 0 || k + 1 == jobs.size()))
            std::fprintf(stderr, "\rmerging %zu/%zu", k + 1, jobs.size());
        Slot &slot = readers.Take(k);
        if (slot.plain) {
            const PlainGame &pg = slot.pg; // named by its SUBJECT line
            GameScore game{nullptr, 0, 0, pg.last_remark};
            GameValue(game, pg.moves.empty() ? -1 : pg.last_remark, pg.result, by_result);
            if (!game.text) {
                skipped++;
                Skipped(bk, g, pg.subject, by_result, pg.result);
            } else {
                const GbMergeResult r = GBMergePlain(pg, BatchValuer, &game);
                added += r.added;
                kept += game.kept;
                merged++;
            }
        } else {
            // The long way: through the game reader, as the client reads a game of its book.
            if (book_no != (int)bk) {
                const std::string why = OpenBookOf(bk);
                if (!why.empty()) return Fail(why);
            }
            choice[0] = (uint16_t)g;
            GAME *gp = AllocGame();
            last_error[0] = 0;
            if (!gp || !LoadSystemGame(gp, nullptr)) {
                skipped++;
                std::printf("skipped %03u/%03u: %s\n", bk, g,
                            last_error[0] ? Utf8(last_error).c_str() : "it can not be read");
                readers.Done(k);
                continue;
            }
            GameScore game{nullptr, 0, 0};
            int final_remark = -1;
            if (const int end = MainLineEnd(gp)) {
                int s = 0;
                final_remark = RemarkEntry(GetStdNoteScore(gp, end, &s));
            }
            GameValue(game, final_remark, gp->result, by_result);
            if (gp->middle_end) {
                // Its moves are not moves from the start: they have no place in the tree.
                skipped++;
                std::printf("skipped %03u/%03u %s: it starts from a set-up position\n", bk, g,
                            Utf8(gp->subject).c_str());
            } else if (!game.text) {
                skipped++;
                Skipped(bk, g, gp->subject, by_result, gp->result);
            } else {
                const GbMergeResult r = GBMergeGame(gp, BatchValuer, &game);
                added += r.added;
                kept += game.kept;
                merged++;
                if (r.move_error)
                    std::printf("%03u/%03u %s: Move error! (the lines before it merged)\n", bk, g,
                                Utf8(gp->subject).c_str());
                if (r.hand_limit)
                    std::printf("%03u/%03u %s: Hand no >= 200 (the moves after it left out)\n", bk,
                                g, Utf8(gp->subject).c_str());
            }
            gp->change = 0;
            FreeGame(gp);
        }
        readers.Done(k);
        // Written out every second of merging (or every step records), so that a merge
        // stopped half way loses little.
        bool write = GBHeldRecords() >= step;
        if (!write && k % 64 == 63 && GBHeldRecords() > 0) {
            const auto now = std::chrono::steady_clock::now();
            write = now - last_write >= std::chrono::seconds(1);
        }
        if (write) {
            GBCommit();
            GBBegin();
            last_write = std::chrono::steady_clock::now();
        }
    }
    GBCommit();
    GBUnlock();
    if (terminal) std::fputs("\n", stderr);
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
    // Only read: a damaged book is told, never mended here.
    std::string why;
    if (!GBOpenToRead(&why))
        return Fail(std::string(bigbook_path) + " is damaged (" + why + "): xqbook repair " +
                    kZaduvName + " mends it");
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

namespace {

// Takes the opening book's lock, waiting (and saying so) while another program holds it.
void LockWaiting() {
    if (!GBLock(false)) {
        std::fprintf(stderr, "xqbook: waiting for %s: another program is writing it\n",
                     bigbook_path);
        GBLock(true);
    }
}

// A command on the opening book named once: 0 when the book is there, else the failure's
// exit status (said).
int BookNamed(const char *command, int argc) {
    if (argc != 1) return Fail(std::string(command) + ": give " + kZaduvName);
    if (plat::FileSize(plat::NativePath(bigbook_path).c_str()) < 0)
        return Fail(std::string("no opening book here (") + bigbook_path + ")");
    return 0;
}

} // namespace

bool IsZaduvName(const char *name) {
    return std::strcmp(name, kZaduvName) == 0 || std::strcmp(name, bigbook_path) == 0;
}

int CheckZaduv(int argc, char **) {
    if (const int status = BookNamed("check", argc)) return status;
    std::string why;
    if (!GBOpenToRead(&why)) {
        std::printf("%s is damaged (%s): xqbook repair %s mends it\n", bigbook_path, why.c_str(),
                    kZaduvName);
        return 1;
    }
    const long unreached = GBUnreached();
    std::printf("%s is sound: %ld moves", bigbook_path, (long)GBRecords() - 1 - unreached);
    if (unreached)
        std::printf(", and %ld records no line reaches (xqbook compact %s takes them out)",
                    unreached, kZaduvName);
    std::printf("\n");
    return 0;
}

int RepairZaduv(int argc, char **) {
    if (const int status = BookNamed("repair", argc)) return status;
    LockWaiting();
    std::string why;
    if (GBOpenToRead(&why)) {
        GBUnlock();
        std::printf("%s is sound: nothing to mend\n", bigbook_path);
        return 0;
    }
    // The opening mends it: the damaged file kept as it is, the sound part in a new one.
    OpenBook();
    GBUnlock();
    return 0;
}

int CompactZaduv(int argc, char **) {
    if (const int status = BookNamed("compact", argc)) return status;
    LockWaiting();
    OpenBook();
    const long n = GBCompact();
    GBUnlock();
    if (n < 0) return Fail(std::string("compact: ") + bigbook_path + " can not be written anew");
    std::printf("%ld record%s taken out\n", n, n == 1 ? "" : "s");
    return 0;
}

// xqbook: the game library of a client's working directory from the command line, through
// the client's own code: list the books and their games, import game text and PGN files,
// export a game (as game text or PGN), delete a game, sort a book, find games by name.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "devices/graph.h"
#include "devices/memio.h"
#include "gamelibrary/book_edit.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/explorer_index.h"
#include "gamelibrary/game_import.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/pgn.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "printsetup/printed_game.h"
#include "printsetup/setup_record.h"
#include "xqbook.h"

namespace {

const char kUsage[] =
    "usage: xqbook [-C DIR] COMMAND [ARGUMENTS]\n"
    "The game library (book.000 ... book.499) of a client's working directory.\n"
    "\n"
    "  list                      the books: number, title, games\n"
    "  list BOOK                 the games of a book: number, name, set-up (0 or not),\n"
    "                            the first two moves\n"
    "  import BOOK FILE... [--encoding NAME] [--keep-duplicates]\n"
    "                            game files into the book's free slots (a missing book is\n"
    "                            made; a full book goes on in the next ones), known by their\n"
    "                            content: game text, PGN (ICCS, WXF or Chinese moves,\n"
    "                            full-width forms too), XQF (every version, encrypted ones\n"
    "                            too) and DhtmlXQ; per file where its games went, what of\n"
    "                            them was cut or incomplete, and what was not stored. Text in\n"
    "                            UTF-8 (with or without a byte-order mark), UTF-16 (with a\n"
    "                            mark), GBK/GB18030 or Big5 is told apart by itself;\n"
    "                            --encoding gives it (UTF-8, UTF-16, GBK, GB18030, BIG5).\n"
    "                            Simplified characters are stored traditional; a character\n"
    "                            Big5 has no code for becomes a mark, and the line says how\n"
    "                            many and where. A game whose players, set-up and main line equal a\n"
    "                            game of the library (or of the same import) is skipped and\n"
    "                            listed, unless --keep-duplicates\n"
    "  export BOOK GAME [--pgn [--notation iccs|wxf|chinese]]\n"
    "                            a game on standard output, as game text or as PGN (moves in\n"
    "                            ICCS, WXF or Chinese characters; tags the game text has no\n"
    "                            field for come back as they were imported)\n"
    "  export BOOK --pgn [--notation ...]\n"
    "  export all --pgn [--notation ...]\n"
    "                            every game of the book, or of the library, as one PGN\n"
    "  delete BOOK GAME          deletes a game; the games after it move up by one\n"
    "  sort BOOK name|move       sorts a book by game name or by first move\n"
    "  find [TEXT] [--player NAME] [--red NAME] [--black NAME] [--event TEXT]\n"
    "       [--result red|black|draw] [--date FROM..TO] [--moves \"H2-E2 H9-G7\"] [--fen FEN]\n"
    "                            the games that pass every filter given: TEXT in the name,\n"
    "                            subject or players; a player (either side), red, black; the\n"
    "                            event; who won; a date range (2001..2005, 2001-05.., ..2003);\n"
    "                            the main line begins with the moves; the game (main line or\n"
    "                            variation) passes through the position in any order of\n"
    "                            moves. Mirrored games count (the library stores openings on\n"
    "                            the right-hand files); simplified names find traditional ones.\n"
    "                            One game a line: book, number, name, red, black, result, date\n"
    "  print BOOK GAME [--printer epson|hp|canon] [--out FILE | --pdf FILE | --png DIR]\n"
    "                            prints a game with the settings of setup.dat (printer,\n"
    "                            glyph sets, picture, header, remarks): to the settings' port\n"
    "                            (XQ_LPTn), or as printer bytes, a PDF or PNG pages\n"
    "  merge BOOK [GAME...] [--result] [--step N]\n"
    "  merge all [--result] [--step N]\n"
    "                            the book's games (or those given, or every book's) into the\n"
    "                            opening book Z-Aduv.dat, no questions: each line valued by\n"
    "                            its final standard remark, else the game's (with --result its\n"
    "                            RESULT when it has none); games without one, and games from a\n"
    "                            set-up position, are skipped and listed; a line of the book\n"
    "                            already valued keeps its remark. What is merged is written\n"
    "                            out every second (with --step every N new records) and at the\n"
    "                            end: a merge stopped half way keeps what it wrote, and the same\n"
    "                            merge again completes it; it waits while another program\n"
    "                            (the client) writes Z-Aduv.dat\n"
    "  tree [MOVE...]            the opening book's moves after the moves given (H2-E2 ...):\n"
    "                            move, score, remark, records under it, on/off (a damaged\n"
    "                            book is told, exit status 1, never mended here)\n"
    "  check Z-Aduv              what is damaged in the opening book (exit status 1 if\n"
    "                            anything), and the records no line reaches\n"
    "  repair Z-Aduv             mends the opening book: the damaged file is kept as\n"
    "                            Z-Aduv.d01 (...), its sound part goes on\n"
    "  compact Z-Aduv            takes out the records no line reaches (a merge stopped half\n"
    "                            way leaves them; the next merge takes them out too)\n"
    "  check [BOOK]              what is damaged in the books (or in one): the index, game\n"
    "                            files missing or outside it, what a stopped change left;\n"
    "                            exit status 1 when anything is\n"
    "  repair BOOK               a sound index from what is there: records without their\n"
    "                            file taken out, game files outside the index taken in; the\n"
    "                            old index kept as name.d01 (.d02, ...)\n"
    "  analyse BOOK [GAME] [--movetime MS | --depth N] [--graph FILE.png]\n"
    "                            every position of the game's main line (or of each game of\n"
    "                            the book) searched by the engine of engine.cfg: each move gets\n"
    "                            the standard remark its score stands for and a line \"score\n"
    "                            +35 d12\", a move losing 100 centipawns or more \"mistake\"\n"
    "                            and the engine's move; the game is saved; --graph draws the\n"
    "                            evaluation (FILE-NNN.png for each game of a book)\n"
    "  stats [MOVE...] [--fen FEN]\n"
    "                            the opening explorer: the games of every book that reach the\n"
    "                            position after the moves given (or the FEN position), first\n"
    "                            the position (FEN) and its games, red wins, draws, black wins,\n"
    "                            then each move played there with the same counts, most played\n"
    "                            first (a game counts from its main line; without a result in\n"
    "                            its RESULT text or final remark it counts in games only)\n"
    "  stats --games [MOVE...] [--fen FEN]\n"
    "                            the games through that position: book, number, name, red,\n"
    "                            black, result (red, draw, black or -)\n"
    "  index [--check]           makes the explorer's index (explorer/NNN.idx) anew for every\n"
    "                            book; with --check only says which index files are stale or\n"
    "                            damaged (stats makes those anew by itself)\n"
    "\n"
    "  -C DIR                    the working directory (default: the current one)\n"
    "  --help                    this text\n"
    "\n"
    "Columns are separated by tabs; names are shown in UTF-8. Exit status 0 on success, 1\n"
    "with a message on standard error for a bad argument, a missing book or game, or a\n"
    "damaged file. A command that fails changes nothing, except import: the games it\n"
    "stored are kept, and said. Commands that write wait while another program (the\n"
    "client) writes the books.\n";

} // namespace

int Fail(const std::string &message) {
    std::fprintf(stderr, "xqbook: %s\n", message.c_str());
    return 1;
}

void Warn(const std::string &message) {
    if (!message.empty()) std::fprintf(stderr, "xqbook: %s\n", message.c_str());
}

namespace {

// The error line of the library goes to the collected messages (nothing is drawn).
void NoErrorLine(const char *) {}

// Another program writes the books: said once, then waited for.
void SayWaiting() {
    std::fprintf(stderr, "xqbook: waiting for the books: another program is writing them\n");
    std::fflush(stderr);
}

// XQBOOK_STOP_AT_STEP=N (for the tests of a change stopped half way): the program stops for
// good at the Nth step of a change of a book's order, saying so, to be killed there.
int stop_at_step = 0;
void CountStep() {
    static int steps = 0;
    if (++steps != stop_at_step) return;
    std::fprintf(stderr, "xqbook: stopped at step %d\n", steps);
    std::fflush(stderr);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A question would wait for a key that never comes: the command stops instead.
void NoQuestions() {
    std::fprintf(stderr, "xqbook: the command needs an answer that can not be given here\n");
    std::fflush(stderr);
    std::_Exit(1);
}

void Start() {
    setenv("XQ_VIDEO", "headless", 1);
    unsetenv("XQ_EVENTS");
    plat::script_end = NoQuestions;
    InitGraph();
    plat::Caret(1); // the screen is not the terminal's: its cursor stays as the shell left it
    AllocateHistory();
    AllocateGames();
    AllocateBookTables();
    SaveLoadResetSetup(-1);
    show_game = 0;      // nothing is drawn
    no_echo_string = 1; // and the output window stays still
    show_error_hook = NoErrorLine;
    books_wait_hook = SayWaiting;
    if (const char *n = std::getenv("XQBOOK_STOP_AT_STEP")) {
        stop_at_step = std::atoi(n);
        reorder_step_hook = CountStep;
    }
}

} // namespace

std::string Utf8(const char *big5) {
    return plat::Big5ToUtf8(big5);
}

bool Number(const char *s, unsigned limit, unsigned *out) {
    if (!s || !*s) return false;
    unsigned long v = 0;
    for (const char *p = s; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (unsigned long)(*p - '0');
        if (v >= limit) return false;
    }
    *out = (unsigned)v;
    return true;
}

// Book b made current with its game list; "" or the message.
std::string OpenBookOf(unsigned b) {
    IndexFile f = ReadIndexFile(b);
    if (f.state == kNoBook) return "no book " + std::to_string(b);
    if (f.state == kBookDamaged) return f.why;
    mode = 0;
    book_no = (int)b;
    choice[1] = (uint16_t)b;
    std::memcpy(book_name[b].name, f.bytes.data(), kTitleBytes);
    book_name[b].name[kNameChars] = 0;
    const int loaded = LoadIndex();
    for (size_t at = 0; at < index_notes.size();) {
        const size_t end = index_notes.find('\n', at);
        Warn(index_notes.substr(at, end - at));
        at = end + 1;
    }
    if (!loaded) return last_error[0] ? last_error : "can not open book " + std::to_string(b);
    name = game_name;
    return "";
}

namespace {

std::string MoveText(const MOVE &m) {
    if (m.f_pce == 0) return "-";
    char t[6];
    MoveSquareText(m, t);
    return t;
}

int List(int argc, char **argv) {
    if (argc == 0) {
        return EachBook([](unsigned b, const IndexFile &f) {
            char title[kTitleBytes];
            std::memcpy(title, f.bytes.data(), kTitleBytes);
            title[kNameChars] = 0;
            std::printf("%03u\t%s\t%u\n", b, Utf8(title).c_str(), RecordCount(f.bytes.size()));
        });
    }
    unsigned b;
    if (argc != 1 || !Number(argv[0], kMaxBooks, &b))
        return Fail("list: give no book or one book number");
    // Opened as the client opens it: a change that was stopped is finished or undone first.
    const std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    for (unsigned k = 0; k < total_item[0]; k++) {
        const MY_FILE &r = game_name[k];
        std::printf("%03u\t%s\t%d\t%s %s\n", k, Utf8(r.name).c_str(), r.middle_end,
                    MoveText(r.move[0]).c_str(), MoveText(r.move[1]).c_str());
    }
    return 0;
}

// A book an import stores into, in the order the import reaches them.
struct ImportBook {
    unsigned book;
    bool made;           // made by this import
    bool had_dir;        // its directory was there before
    bool written = true; // its index was written (else what was stored into it is removed)
};
std::vector<ImportBook> import_books;
bool import_stopped = false; // an index could not be written: nothing more goes in

// Makes book b current for the import, making it first when it is missing: "" or why not.
std::string OpenImportBook(unsigned b) {
    ImportBook ib{b, ReadIndexFile(b).state == kNoBook, plat::IsDirectory(BookDir(b).c_str())};
    if (ib.made) {
        // A new book, as the client makes one: its directory and an index with an empty title.
        mode = 1;
        book_no = (int)b;
        total_item[1] = (uint16_t)b;
        if (!SaveIndex(b)) return last_error;
    }
    const std::string opened = OpenBookOf(b);
    if (!opened.empty()) return opened;
    import_books.push_back(ib);
    return "";
}

// The current book is full: its index is written and the import goes on in the next book
// with room (made when it is missing).
std::string NextImportBook() {
    import_books.back().written = FlushImport();
    if (!import_books.back().written) {
        import_stopped = true;
        return last_error;
    }
    for (unsigned b = import_books.back().book + 1; b < (unsigned)kMaxBooks; b++) {
        const uint8_t state = IndexState(b, nullptr);
        if (state == kBookDamaged || state == kBookReadOnly) continue;
        if (OpenImportBook(b).empty() && total_item[0] < kMaxBookGames) return "";
    }
    return "Too many games: no book after it has room.";
}

// False when the index of book could not be written (what was stored into it is removed).
bool Written(int book) {
    for (const ImportBook &ib : import_books)
        if ((int)ib.book == book && !ib.written) return false;
    return true;
}

// "3 games stored from 012" (" in book 004" when the book is not the one given), or what
// became of them when their book's index could not be written.
std::string PartText(const ImportPart &p, unsigned given) {
    const std::string games = std::to_string(p.stored) + (p.stored > 1 ? " games" : " game");
    if (!Written(p.book))
        return games + " removed again: the index of " + BookDir((unsigned)p.book) +
               " could not be written";
    char s[64];
    if ((unsigned)p.book == given)
        std::snprintf(s, sizeof s, " stored from %03d", p.first);
    else
        std::snprintf(s, sizeof s, " stored in book %03d from %03d", p.book, p.first);
    return games + s;
}

int Import(int argc, char **argv) {
    unsigned b;
    if (argc < 2 || !Number(argv[0], kMaxBooks, &b))
        return Fail("import: give a book number and files");
    std::vector<char *> files;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--encoding" && i + 1 < argc) {
            import_encoding = argv[++i];
            if (!KnownEncoding(import_encoding))
                return Fail("import: unknown encoding " + import_encoding +
                            " (UTF-8, UTF-16, GBK, GB18030 or BIG5)");
        } else if (a == "--keep-duplicates") {
            import_keep_duplicates = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Fail("import: " + a + " is no option of import");
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return Fail("import: give a book number and files");
    argc = (int)files.size() + 1;
    files.insert(files.begin(), argv[0]);
    argv = files.data();
    // The books are held for the whole import, so that what it prints is what they hold.
    BooksLock lock(false);
    const std::string opened = OpenImportBook(b);
    if (!opened.empty()) return Fail(opened);
    import_next_book = NextImportBook;
    if (!BeginImport()) return Fail(last_error);
    std::vector<ImportResult> results;
    for (int i = 1; i < argc && !import_stopped; i++) {
        results.push_back(ImportFile(argv[i]));
        if (results.back().stop) import_stopped = true;
    }
    import_books.back().written = EndImport();
    // What each file gave, now that the indexes are written: what is said is what is there.
    int failed = 0;
    for (int i = 1; i < argc; i++) {
        const char *file = argv[i];
        if ((size_t)i > results.size()) {
            failed++;
            std::printf("%s: not imported: the import stopped at a write that failed\n", file);
            continue;
        }
        const ImportResult &r = results[(size_t)i - 1];
        std::string parts;
        bool lost = false;
        for (const ImportPart &p : r.parts) {
            parts += (parts.empty() ? "" : "; ") + PartText(p, b);
            lost = lost || !Written(p.book);
        }
        if (!parts.empty()) std::printf("%s: %s\n", file, parts.c_str());
        for (const std::string &note : r.notes) std::printf("%s: %s\n", file, note.c_str());
        for (const std::string &same : r.skipped)
            std::printf("%s: skipped, already in the library: %s\n", file, same.c_str());
        if (!r.error.empty()) std::printf("%s: %s\n", file, r.error.c_str());
        if (!r.error.empty() || lost) failed++;
    }
    // A book made for nothing goes again.
    for (const ImportBook &ib : import_books) {
        if (!ib.made || RecordCount(ReadIndexFile(ib.book).bytes.size()) > 0) continue;
        plat::Remove(IndexPath(ib.book).c_str());
        if (!ib.had_dir) std::filesystem::remove(plat::NativePath(BookDir(ib.book).c_str()));
    }
    if (failed)
        return Fail(std::to_string(failed) + " of " + std::to_string(argc - 1) +
                    " files not fully imported");
    return 0;
}

} // namespace

GAME *ReadGame(unsigned b, unsigned g, std::string *why) {
    *why = OpenBookOf(b);
    if (!why->empty()) return nullptr;
    if (g >= total_item[0]) {
        *why = "no game " + std::to_string(g) + " in book " + std::to_string(b);
        return nullptr;
    }
    choice[0] = (uint16_t)g;
    GAME *gp = AllocGame();
    last_error[0] = 0;
    if (!gp || !LoadSystemGame(gp, nullptr)) {
        *why = last_error[0] ? Utf8(last_error) : "game " + std::to_string(g) + " can not be read";
        return nullptr;
    }
    return gp;
}

namespace {

// The games of book b as PGN on standard output, in one run; 0 when every game was written.
int ExportBook(unsigned b, int notation) {
    std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    int status = 0;
    const unsigned n = total_item[0];
    for (unsigned g = 0; g < n; g++) {
        choice[0] = (uint16_t)g;
        GAME *gp = AllocGame();
        last_error[0] = 0;
        if (!gp || !LoadSystemGame(gp, nullptr)) {
            status = Fail("book " + std::to_string(b) + " game " + std::to_string(g) + ": " +
                          (last_error[0] ? Utf8(last_error) : "can not be read"));
            continue;
        }
        const std::string out = GameToPgn(gp, notation);
        std::fwrite(out.data(), 1, out.size(), stdout);
        FreeGame(gp);
    }
    return status;
}

int Export(int argc, char **argv) {
    bool pgn = false;
    int notation = -1;
    std::vector<char *> plain;
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--pgn") {
            pgn = true;
        } else if (a == "--notation" && i + 1 < argc) {
            const std::string v = argv[++i];
            notation = v == "iccs" ? kPgnIccs : v == "wxf" ? kPgnWxf : v == "chinese" ? kPgnChinese : -2;
            if (notation == -2) return Fail("export: the notation is iccs, wxf or chinese");
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (notation >= 0 && !pgn) return Fail("export: --notation goes with --pgn");
    if (notation < 0) notation = kPgnIccs;
    unsigned b, g;
    if (plain.size() == 1 && pgn) {
        // A whole book, or the whole library.
        if (std::strcmp(plain[0], "all") == 0) {
            int status = 0;
            for (unsigned k = 0; k < (unsigned)kMaxBooks; k++) {
                IndexFile f = ReadIndexFile(k);
                if (f.state == kNoBook) continue;
                if (ExportBook(k, notation) != 0) status = 1;
            }
            return status;
        }
        if (!Number(plain[0], kMaxBooks, &b)) return Fail("export: give a book number or all");
        return ExportBook(b, notation);
    }
    if (plain.size() != 2 || !Number(plain[0], kMaxBooks, &b) ||
        !Number(plain[1], kMaxBookGames, &g))
        return Fail("export: give a book number and a game number (maybe --pgn), or a book "
                    "number or all with --pgn");
    std::string why;
    GAME *gp = ReadGame(b, g, &why);
    if (!gp) return Fail(why);
    std::string out = pgn ? GameToPgn(gp, notation) : GameText(gp, 0, nullptr);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Delete(int argc, char **argv) {
    unsigned b, g;
    if (argc != 2 || !Number(argv[0], kMaxBooks, &b) || !Number(argv[1], kMaxBookGames, &g))
        return Fail("delete: give a book number and a game number");
    BooksLock lock(false);
    std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    if (g >= total_item[0])
        return Fail("no game " + std::to_string(g) + " in book " + std::to_string(b));
    choice[0] = (uint16_t)g;
    last_error[0] = 0;
    if (!DeleteGame()) return Fail(last_error[0] ? last_error : "the game was not deleted");
    return 0;
}

int Sort(int argc, char **argv) {
    unsigned b;
    int flag = argc == 2 ? (std::strcmp(argv[1], "name") == 0   ? kSortByName
                            : std::strcmp(argv[1], "move") == 0 ? kSortByMove
                                                                : 0)
                         : 0;
    if (!flag || !Number(argv[0], kMaxBooks, &b))
        return Fail("sort: give a book number and name or move");
    BooksLock lock(false);
    std::string why = OpenBookOf(b);
    if (!why.empty()) return Fail(why);
    last_error[0] = 0;
    if (!SortBook(flag)) return Fail(last_error[0] ? Utf8(last_error) : "the book was not sorted");
    return 0;
}

// The lines the program added to the history since it was emptied, one a line.
std::string Messages() {
    std::string text;
    for (int i = 0; i < oh; i++) {
        const SCREEN &l = output_history[i];
        if (l.len >= kListingRow || !l.s[0]) continue;
        if (!text.empty()) text += "\n";
        text += Utf8(l.s);
    }
    return text;
}

int Print(int argc, char **argv) {
    unsigned b, g;
    if (argc < 2 || !Number(argv[0], kMaxBooks, &b) || !Number(argv[1], kMaxBookGames, &g))
        return Fail("print: give a book number, a game number and maybe --printer and --out, "
                    "--pdf or --png");
    int kind = -1;
    std::string dest;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--printer" && i + 1 < argc) {
            const std::string k = argv[++i];
            kind = k == "epson" ? 0 : k == "hp" ? 1 : k == "canon" ? 2 : -2;
            if (kind == -2) return Fail("print: the printer is epson, hp or canon");
        } else if ((a == "--out" || a == "--pdf" || a == "--png") && i + 1 < argc && dest.empty()) {
            const std::string v = argv[++i];
            dest = a == "--out" ? v : (a == "--pdf" ? "pdf:" : "png:") + v;
        } else {
            return Fail("print: " + a + " is no option of print (or comes twice)");
        }
    }
    OpenFont();                  // the Chinese fonts of path.et, when there
    load_board_glyphs = nullptr; // no screen to draw pieces on
    // Read as the client reads it: a damaged file is set aside and the defaults are used.
    if (File("setup.dat")) {
        SaveLoadResetSetup(0);
        const std::string settings = Messages();
        if (!settings.empty()) std::printf("%s\n", settings.c_str());
    }
    std::string why;
    GAME *gp = ReadGame(b, g, &why);
    if (!gp) return Fail(why);
    for (int i = 0; i <= kHistoryLines; i++) output_history[i].s[0] = 0;
    const bool ok = PrintGameTo(gp, kind < 0 ? setup.printer : kind, dest);
    const std::string said = Messages();
    if (!ok) return Fail(said.empty() ? "the game was not printed" : said);
    if (!said.empty()) std::printf("%s\n", said.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> args(argv + 1, argv + argc);
    std::string dir;
    for (size_t i = 0; i < args.size();) {
        if (std::strcmp(args[i], "--help") == 0 || std::strcmp(args[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(args[i], "-C") == 0) {
            if (i + 1 >= args.size()) return Fail("-C needs a directory");
            dir = args[i + 1];
            args.erase(args.begin() + (long)i, args.begin() + (long)i + 2);
            continue;
        }
        i++;
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    // Files to import are named from where xqbook was started.
    std::vector<std::string> files;
    files.reserve(args.size()); // the arguments point into it
    if (args.size() > 2 && std::strcmp(args[0], "import") == 0) {
        std::vector<size_t> at;
        for (size_t i = 2; i < args.size(); i++) {
            if (std::strcmp(args[i], "--encoding") == 0) {
                i++; // its value is no file
            } else if (std::strncmp(args[i], "--", 2) != 0) {
                files.push_back(std::filesystem::absolute(args[i]).string());
                at.push_back(i);
            }
        }
        for (size_t k = 0; k < at.size(); k++) args[at[k]] = files[k].data();
    }
    // So is the picture analyse draws.
    if (args.size() > 2 && std::strcmp(args[0], "analyse") == 0) {
        for (size_t i = 2; i < args.size(); i++) {
            if (std::strcmp(args[i - 1], "--graph") == 0) {
                files.push_back(std::filesystem::absolute(args[i]).string());
                args[i] = files.back().data();
            }
        }
    }
    // So are the files print writes.
    if (args.size() > 2 && std::strcmp(args[0], "print") == 0) {
        for (size_t i = 3; i < args.size(); i++) {
            const std::string o = args[i - 1];
            if (o == "--out" || o == "--pdf" || o == "--png") {
                files.push_back(std::filesystem::absolute(args[i]).string());
                args[i] = files.back().data();
            }
        }
    }
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::current_path(dir, ec);
        if (ec) return Fail("-C " + dir + ": " + ec.message());
    }
    const std::string command = args[0];
    int n = (int)args.size() - 1;
    char **rest = args.data() + 1;
    Start();
    if (command == "list") return List(n, rest);
    if (command == "import" || command == "delete" || command == "sort") {
        const int status = command == "import"   ? Import(n, rest)
                           : command == "delete" ? Delete(n, rest)
                                                 : Sort(n, rest);
        ExplorerRefresh(); // the explorer's index follows the changed book
        return status;
    }
    if (command == "export") return Export(n, rest);
    if (command == "find") return Find(n, rest);
    if (command == "print") return Print(n, rest);
    if (command == "merge") return Merge(n, rest);
    if (command == "tree") return Tree(n, rest);
    // The opening book's checks (the books' own take a book number).
    if (n >= 1 && IsZaduvName(rest[0])) {
        if (command == "check") return CheckZaduv(n, rest);
        if (command == "repair") return RepairZaduv(n, rest);
        if (command == "compact") return CompactZaduv(n, rest);
    }
    if (command == "check") return CheckBooks(n, rest);
    if (command == "repair") return RepairBook(n, rest);
    if (command == "analyse") return Analyse(n, rest);
    if (command == "stats") return Stats(n, rest);
    if (command == "index") return Index(n, rest);
    return Fail("unknown command " + command + " (see xqbook --help)");
}

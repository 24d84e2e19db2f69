// Interface of xqbook's commands kept in their own files, and the helpers of main.cpp they use.
#pragma once

#include <string>

#include "gamelibrary/book_files.h"
#include "gamemodel/game_record.h"

// Reports the message on standard error ("xqbook: ..."); returns 1, the exit status.
int Fail(const std::string &message);
// Reports the message on standard error ("xqbook: ..."), unless it is empty; no status.
void Warn(const std::string &message);
// The text in UTF-8.
std::string Utf8(const char *big5);
// A decimal number below limit into *out; false for anything else.
bool Number(const char *s, unsigned limit, unsigned *out);
// Book b made current with its game list; "" or the message.
std::string OpenBookOf(unsigned b);
// The game g of book b read into a record (book b made current, g chosen); null with the
// message.
GAME *ReadGame(unsigned b, unsigned g, std::string *why);

// "check [BOOK]" and "repair BOOK" of the books (book_commands.cpp).
int CheckBooks(int argc, char **argv);
int RepairBook(int argc, char **argv);

// "find [TEXT] [filters]" (find_command.cpp).
int Find(int argc, char **argv);
// "merge BOOK [GAME...] [--result]" and "tree [MOVE...]" (zaduv_commands.cpp).
int Merge(int argc, char **argv);
int Tree(int argc, char **argv);
// The opening book's own checks: "check Z-Aduv" (what is damaged, exit 1 if anything),
// "repair Z-Aduv" (mends it, the damaged file kept), "compact Z-Aduv" (takes out the records
// no line reaches).
constexpr const char *kZaduvName = "Z-Aduv"; // how the commands name the opening book
bool IsZaduvName(const char *name);
int CheckZaduv(int argc, char **argv);
int RepairZaduv(int argc, char **argv);
int CompactZaduv(int argc, char **argv);
// "analyse BOOK [GAME] [--movetime MS | --depth N] [--graph FILE.png]" (analyse_command.cpp).
int Analyse(int argc, char **argv);

// "stats [MOVE...] [--fen FEN] [--games]" and "index [--check]" (explorer_commands.cpp).
int Stats(int argc, char **argv);
int Index(int argc, char **argv);

// Calls each(book, index) for every book that can be read; a damaged one is reported and
// makes the status 1.
template <typename Each> int EachBook(Each each) {
    int status = 0;
    for (unsigned b = 0; b < (unsigned)kMaxBooks; b++) {
        IndexFile f = ReadIndexFile(b);
        if (f.state == kNoBook) continue;
        if (f.state == kBookDamaged) {
            status = Fail(f.why);
            continue;
        }
        Warn(f.note);
        each(b, f);
    }
    return status;
}

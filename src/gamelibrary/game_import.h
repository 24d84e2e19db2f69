// Interface of the import of game files into the current book: game text files, PGN, XQF and
// DhtmlXQ files, each game into the empty slot after the last (as the book manager's Translate
// does), games already in the library skipped.
#pragma once

#include <string>
#include <vector>

// Games of one file stored into one book.
struct ImportPart {
    int book = -1;  // the book
    int first = -1; // the number of the first of them
    int stored = 0; // how many
};

// What one file gave.
struct ImportResult {
    int stored = 0;                   // games stored
    int first = -1;                   // number of the first game stored
    std::string error;                // why the file (or a game of it) was not stored; "" when
                                      // all were (UTF-8)
    std::vector<std::string> notes;   // what else to say: characters shown as a mark, games
                                      // stored otherwise than the file has them (UTF-8)
    std::vector<std::string> skipped; // games left out as already in the library (UTF-8)
    std::vector<ImportPart> parts;    // where the games went, book by book
    bool stop = false; // a game could not be written (a full disk?): no more goes in
};

// Set: a game equal to one already in the library is stored again (xqbook --keep-duplicates).
extern bool import_keep_duplicates;

// Set (xqbook): called when the current book is full; opens another book to go on with and
// gives "", or the reason why there is none (the file's import stops with it). Unset, a full
// book stops the import with "Too many games.".
extern std::string (*import_next_book)();

// Stores the games of the file at path into the current book (book_no, game list current),
// between BeginImport and EndImport.
ImportResult ImportFile(const std::string &path);
// Around a run of imports: the books are locked (1 when they could be; the shown list is read
// again first, LockBooks) and the index is written once, at the end (1 when it was written).
int BeginImport();
int EndImport();
// Writes the index of the games stored into the current book since BeginImport or the last
// FlushImport: 1 when written. When it can not be written their game files are removed again,
// so that the book is as it was, and last_error says so: 0.
int FlushImport();

// Interface of the import of game files into the current book: game text files, PGN, XQF and
// DhtmlXQ files, each game into the empty slot after the last (as the book manager's Translate
// does), games already in the library skipped.
#pragma once

#include <string>
#include <vector>

// What one file gave.
struct ImportResult {
    int stored = 0;                   // games stored
    int first = -1;                   // number of the first game stored
    std::string error;                // why the file (or a game of it) was not stored; "" when
                                      // all were (UTF-8)
    std::vector<std::string> notes;   // what else to say: characters shown as a mark (UTF-8)
    std::vector<std::string> skipped; // games left out as already in the library (UTF-8)
};

// Set: a game equal to one already in the library is stored again (xqbook --keep-duplicates).
extern bool import_keep_duplicates;

// Stores the games of the file at path into the current book (book_no, game list current),
// between BeginImport and EndImport.
ImportResult ImportFile(const std::string &path);
// Around a run of imports: the books are locked (1 when they could be; the shown list is read
// again first, LockBooks) and the index is written once, at the end (1 when it was written).
int BeginImport();
int EndImport();

// Interface of the import of game files into the current book: game text files and PGN
// files, each game into the empty slot after the last (as the book manager's Translate does).
#pragma once

#include <string>

// What one file gave.
struct ImportResult {
    int stored = 0;    // games stored
    int first = -1;    // number of the first game stored
    std::string error; // why the file (or a game of it) was not stored; "" when all were
};

// Stores the games of the file at path into the current book (book_no, game list current),
// between BeginImport and EndImport.
ImportResult ImportFile(const std::string &path);
// Around a run of imports: the books are locked (1 when they could be; the shown list is read
// again first, LockBooks) and the index is written once, at the end (1 when it was written).
int BeginImport();
int EndImport();

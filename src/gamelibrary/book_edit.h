// Interface of the changes to a whole book: deleting a game (the files after it renumbered),
// sorting by name or by move, and finishing a deletion that was interrupted.
#pragma once

#include <string>

constexpr int kSortByName = 1; // sort_flag: names in byte order
constexpr int kSortByMove = 2; // sort_flag: first moves, largest first

// Deletes the chosen game of the current book: 1 when deleted. An empty game list or the
// empty slot changes nothing; a failure puts every file back and leaves the index as it was
// ("Error in delete game.").
int DeleteGame();
// Sorts the games of the current book (sort_flag kSortByName or kSortByMove): 1 when done.
// A rename.temp left by an interrupted sort is kept and reported, and nothing is sorted; a
// failed rename stops the sort with "Sort: rename", the two games as they were.
int SortBook(int sort_flag);
// Finishes a deletion of book that was interrupted (its game file kept aside as delN.M);
// the message says what was done, "" when nothing was pending.
std::string RecoverBook(unsigned book);

// Interface of the changes to a whole book: deleting a game (the files after it renumbered),
// sorting by name or by move, and finishing a deletion that was interrupted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSortByName = 1; // sort_flag: names in byte order
constexpr int kSortByMove = 2; // sort_flag: first moves, largest first

// Deletes the chosen game of the current book: 1 when deleted. An empty game list or the
// empty slot changes nothing; a failure puts every file back and leaves the index as it was
// ("Error in delete game.").
int DeleteGame();
// Sorts the games of the current book (sort_flag kSortByName or kSortByMove): 1 when done.
// A rename.temp left by an older sort that was stopped is kept and reported, and nothing is
// sorted; a failed rename stops the sort with "Sort: rename", the book as it was.
int SortBook(int sort_flag);
// Gives book a new order: place i takes the game file numbered from[i] (a game file missing
// stays missing) and the index becomes index. A journal (order.jnl) is written first, every
// moving game waits as sort.MMM under its new number, then the index is written in one step
// and the games take their numbers; so a change stopped at any moment is undone (the index
// not written yet) or finished (written) by RecoverBook. False with why set otherwise (the
// book as it was, or, with the journal left, to be finished at the next opening).
bool ReorderBook(unsigned book, const std::vector<uint16_t> &from, const std::string &index,
                 std::string *why);
// Called after each step of ReorderBook (tests stop the program there).
extern void (*reorder_step_hook)();
// Finishes or undoes a change of book that was stopped: a deletion (its game file kept aside
// as delK.N) or a change of order (order.jnl). The message says what was done, "" when
// nothing was pending. The books must be locked.
std::string RecoverBook(unsigned book);

// Interface of the xqbook opening-book tests' helpers: running xqbook, games of random play as
// game text, and the opening book's tree read from Z-Aduv.dat's bytes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

struct XqbookRun {
    int code;
    std::string out, err;
};

// A test in a fresh temporary directory root_ (the current one), with the working directory
// dir_ = root_/work made empty in it.
class XqbookDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string root_, dir_;
};

// Runs build/xqbook -C dir with the arguments (a shell word list).
XqbookRun RunXqbook(const std::string &dir, const std::string &args);
// The game text of a game of random play from the initial position: half_moves legal moves
// (fewer when the game ends), the remark on its last move.
std::string RandomGameText(std::mt19937 &rng, int half_moves, const std::string &remark);
// The book's tree as text, one line per record reachable from the root: its path of moves from
// the start, its score and its flag; the same tree gives the same text, wherever the records
// stand in the file.
std::map<std::string, std::string> TreeOf(const std::string &bytes);

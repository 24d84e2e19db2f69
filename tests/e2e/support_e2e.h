// Interface of the end-to-end tests' helpers: working directories, client runs, screenshots.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/client_programs.h"

// A fresh working directory as ./xq init makes it: the data files copied, the built files
// (printer glyphs, board picture) linked, and with fonts a path.et naming the font directory.
std::string MakeKitDir(bool fonts = true);

// An event script of the lines (each with its line end).
std::string Script(std::initializer_list<std::string> lines);

// Starts xqclient headless in dir with the event script and the arguments.
void StartClient(ClientRun &run, const std::string &dir, const std::string &script,
                 const std::vector<std::string> &args);

using Rgb = std::array<uint8_t, 3>;

// A screenshot read back from its PNG file.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Load(const std::string &path);
    Rgb At(int x, int y) const;
    // Pixels of the box x1..x2, y1..y2 (inclusive) that have colour c.
    int Count(int x1, int y1, int x2, int y2, Rgb c) const;
};

// The input line as it should look, drawn directly with the fonts of dir (path.et): the
// prompt in green from x 0, the text in yellow two pixels after it, the insert-mode cursor
// under byte column cursor_col of the text; everything else black.
Shot DrawnInputLine(const std::string &dir, const std::string &prompt, const std::string &text,
                    int cursor_col);

// Checks that two shots agree in every pixel of the box x1..x2, y1..y2.
testing::AssertionResult SameBox(const Shot &got, const Shot &want, int x1, int y1, int x2, int y2);

// Top of the input line and the first pixel row under it (the command buttons start there).
constexpr int kInputTop = 421;
constexpr int kButtonsTop = 442;

// Interface of the board shortcut keys: F5 copies the shown position as FEN, F6 opens the FEN
// on the clipboard as a new game, F7 writes a picture of a board half.
#pragma once

constexpr unsigned kF5Key = 0x3F00; // copy the position of the board under the pointer
constexpr unsigned kF6Key = 0x4000; // a new local game from the FEN on the clipboard
constexpr unsigned kF7Key = 0x4100; // a PNG of the board half under the pointer

// Handles key when it is one of the board shortcuts (the engine's keys F9 and F10 too): 1 when
// it was, else 0.
int BoardShortcut(unsigned key);

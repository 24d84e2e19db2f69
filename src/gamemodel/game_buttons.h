// Interface of the game buttons of the main row: one for each of the five game records.
#pragma once

#include "devices/buttons.h"

constexpr int kGameButtons = 5; // one button for each game record

extern ASCIIBUTTON game_but[kGameButtons]; // the game buttons, left to right

// Places the five game buttons (empty labels) and draws them.
void InitialGameButton();
// The action of a game button (the open games answer it; without them it only beeps).
void GameButton();

// Interface of the phonetic (Zhuyin) input that sits in front of the line editor.
#pragma once

#include <cstdint>

extern uint8_t chinese_english; // 0 English mode (keys passed on), 3 phonetic mode
// Draws the buttons that lie under the phonetic strip; set while the client screen is shown.
extern void (*choice_strip_buttons)();

constexpr uint8_t kEnglishMode = 0;   // chinese_english: keys go straight to the editor
constexpr uint8_t kPhoneticMode = 3;  // chinese_english: keys spell syllables
constexpr int kCandidatesPerPage = 8; // candidates shown at once

// Offers the key of the last poll to the phonetic input. code is the caller's syllable code
// (word 0 = 5 x initial + tone, word 1 = 16 x medial + final). Returns 0 when the key was used
// (or refused), 1 when a character was chosen (lead byte in code[0], trail byte in code[1]),
// otherwise input_key for the caller to handle.
unsigned PhoneticInput(unsigned code[2]);
// Handles the mode keys (Ctrl+Space, Ctrl+Alt+3); 1 when the key was one of them.
int ChangeInputMode();
// Draws the mode mark in the bottom strip.
void show_input_mode();
// Clears the phonetic strip; with flag redraws the buttons under it on the client screen.
void ClearChoice(int flag);
// Looks the syllable up in phonetic.tab and lets the user choose; code[0] 0 when none.
void GetBIG5(unsigned code[2]);

// Interface of the keyboard translation: keys of the desktop's keyboard (SDL scan codes and
// modifier bits) to the BIOS key codes and shift-state byte of a US PC keyboard.
#pragma once

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <cstdint>
#include <deque>
#include <string_view>

namespace plat {

// The BIOS code (scan x 256 + character) that int 16h function 0 returns for the key sc
// pressed with the modifiers mod (KMOD_* bits; KMOD_NUM and KMOD_CAPS are the lock states):
// Alt before Ctrl before Shift, as the BIOS decides. 0 when that key gives no code.
unsigned BiosKey(SDL_Scancode sc, unsigned mod);
// The key and the modifiers (none, left Shift, left Ctrl or left Alt, in that order of
// preference) that give the BIOS code; false when no key gives it.
bool KeyOfCode(unsigned code, SDL_Scancode &sc, unsigned &mod);
// The code a US keyboard gives for the character byte c: its key's plain or shifted code,
// Ctrl+letter for control characters, scan code 0 for bytes of 0x80 and above.
unsigned CharKey(uint8_t c);
// Shift-state bits a code can only come with: Ctrl (4) for a Ctrl code, Alt (8) for an Alt code.
unsigned ImpliedShift(unsigned code);
// The shift-state byte of 0040:0017 for the modifiers mod and the Insert toggle.
unsigned ShiftBits(unsigned mod, bool insert);
// The mouse driver's button state for SDL's button mask: left 1, right 2, middle 3.
int ButtonBits(uint32_t sdl_buttons);
// True for the keys that type a character (letters, digits, punctuation, blank), whose
// character is taken from the desktop's text so that other layouts and input methods work.
bool IsTextKey(SDL_Scancode sc);

// Turns one batch of key presses, key releases and typed text (SDL's events, in order) into
// BIOS codes. A typing key is delivered with the character the desktop's layout gives it (its
// US code when the characters agree); keys with Ctrl or Alt and keys that type nothing are
// delivered from the press; other text (an input method's) goes as Big5 bytes with scan code 0.
struct KeyTranslator {
    std::deque<unsigned> *out = nullptr; // where the codes go
    bool insert = false;                 // the Insert toggle (bit 7 of the shift state)
    int dropped = 0;                     // characters without a Big5 code (to beep for)

    void KeyDown(SDL_Scancode sc, unsigned mod, bool repeat);
    void KeyUp(SDL_Scancode sc);
    void Text(std::string_view utf8);
    void EndBatch(); // the end of the events at hand

  private:
    enum Expect { kNone, kPlain, kAlt, kDrop };
    Expect expect = kNone;
    unsigned pending = 0;      // the code of the press waiting for its text
    SDL_Scancode pending_sc{}; // the key of that press
    int alt_number = -1;       // a code typed as Alt + keypad digits, -1 when none
    void Put(unsigned code);
};

} // namespace plat

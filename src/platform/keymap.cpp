// The keyboard translation: SDL keys to the BIOS codes of a US PC keyboard (int 16h function 0).
#include "platform/keymap.h"

#include <string>

#include "platform/text.h"

namespace plat {

namespace {

// The four codes of one PC key: plain, with Shift (or Num Lock for the keypad), with Ctrl,
// with Alt; 0 where the BIOS gives no code.
struct KeyCodes {
    uint16_t plain, shift, ctrl, alt;
};

// Indexed by the PC scan code (set 1), 0x00..0x53.
constexpr KeyCodes kKeys[0x54] = {
    {0, 0, 0, 0},                     // 00
    {0x011B, 0x011B, 0x011B, 0},      // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},      // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900}, // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},      // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},      // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},      // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00}, // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},      // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},      // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},      // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},      // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}, // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},      // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0},      // 0E Backspace
    {0x0F09, 0x0F00, 0, 0},           // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000}, // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100}, // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200}, // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300}, // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400}, // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500}, // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600}, // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700}, // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800}, // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900}, // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0},      // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0},      // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0},      // 1C Enter
    {0, 0, 0, 0},                     // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00}, // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00}, // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000}, // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100}, // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200}, // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300}, // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400}, // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500}, // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600}, // 26 l
    {0x273B, 0x273A, 0, 0},           // 27 ; :
    {0x2827, 0x2822, 0, 0},           // 28 ' "
    {0x2960, 0x297E, 0, 0},           // 29 ` ~
    {0, 0, 0, 0},                     // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0},      // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00}, // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00}, // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00}, // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00}, // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000}, // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100}, // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200}, // 32 m
    {0x332C, 0x333C, 0, 0},           // 33 , <
    {0x342E, 0x343E, 0, 0},           // 34 . >
    {0x352F, 0x353F, 0, 0},           // 35 / ?
    {0, 0, 0, 0},                     // 36 right Shift
    {0x372A, 0x372A, 0, 0},           // 37 keypad *
    {0, 0, 0, 0},                     // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920}, // 39 blank
    {0, 0, 0, 0},                     // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // 44 F10
    {0, 0, 0, 0},                     // 45 Num Lock
    {0, 0, 0, 0},                     // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},      // 47 Home, keypad 7
    {0x4800, 0x4838, 0, 0},           // 48 Up, keypad 8
    {0x4900, 0x4939, 0x8400, 0},      // 49 PgUp, keypad 9
    {0x4A2D, 0x4A2D, 0, 0},           // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},      // 4B Left, keypad 4
    {0, 0x4C35, 0, 0},                // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},      // 4D Right, keypad 6
    {0x4E2B, 0x4E2B, 0, 0},           // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},      // 4F End, keypad 1
    {0x5000, 0x5032, 0, 0},           // 50 Down, keypad 2
    {0x5100, 0x5133, 0x7600, 0},      // 51 PgDn, keypad 3
    {0x5200, 0x5230, 0, 0},           // 52 Ins, keypad 0
    {0x5300, 0x532E, 0, 0},           // 53 Del, keypad .
};

// How a key of the desktop's keyboard behaves.
enum class Kind : uint8_t {
    kNone,   // gives no code (modifiers, keys a PC keyboard of the time lacks)
    kMain,   // main block: Shift selects the second code
    kLetter, // a letter: Shift or Caps Lock (not both) selects the capital
    kKeypad, // keypad: Num Lock or Shift (not both) selects the digit; Alt types a code
    kGray,   // the separate cursor block: neither Shift nor Num Lock changes it
};

struct SdlKey {
    uint8_t scan;
    Kind kind;
};

SdlKey Lookup(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static constexpr uint8_t kLetters[26] = {
            0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
            0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return {kLetters[sc - SDL_SCANCODE_A], Kind::kLetter};
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return {(uint8_t)(0x02 + (sc - SDL_SCANCODE_1)), Kind::kMain};
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return {(uint8_t)(0x3B + (sc - SDL_SCANCODE_F1)), Kind::kMain};
    switch (sc) {
    case SDL_SCANCODE_RETURN: return {0x1C, Kind::kMain};
    case SDL_SCANCODE_ESCAPE: return {0x01, Kind::kMain};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, Kind::kMain};
    case SDL_SCANCODE_TAB: return {0x0F, Kind::kMain};
    case SDL_SCANCODE_SPACE: return {0x39, Kind::kMain};
    case SDL_SCANCODE_MINUS: return {0x0C, Kind::kMain};
    case SDL_SCANCODE_EQUALS: return {0x0D, Kind::kMain};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, Kind::kMain};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, Kind::kMain};
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x2B, Kind::kMain};
    case SDL_SCANCODE_SEMICOLON: return {0x27, Kind::kMain};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, Kind::kMain};
    case SDL_SCANCODE_GRAVE: return {0x29, Kind::kMain};
    case SDL_SCANCODE_COMMA: return {0x33, Kind::kMain};
    case SDL_SCANCODE_PERIOD: return {0x34, Kind::kMain};
    case SDL_SCANCODE_SLASH: return {0x35, Kind::kMain};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, Kind::kMain};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, Kind::kMain};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, Kind::kMain};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, Kind::kMain};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, Kind::kGray};
    case SDL_SCANCODE_KP_7: return {0x47, Kind::kKeypad};
    case SDL_SCANCODE_KP_8: return {0x48, Kind::kKeypad};
    case SDL_SCANCODE_KP_9: return {0x49, Kind::kKeypad};
    case SDL_SCANCODE_KP_4: return {0x4B, Kind::kKeypad};
    case SDL_SCANCODE_KP_5: return {0x4C, Kind::kKeypad};
    case SDL_SCANCODE_KP_6: return {0x4D, Kind::kKeypad};
    case SDL_SCANCODE_KP_1: return {0x4F, Kind::kKeypad};
    case SDL_SCANCODE_KP_2: return {0x50, Kind::kKeypad};
    case SDL_SCANCODE_KP_3: return {0x51, Kind::kKeypad};
    case SDL_SCANCODE_KP_0: return {0x52, Kind::kKeypad};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, Kind::kKeypad};
    case SDL_SCANCODE_HOME: return {0x47, Kind::kGray};
    case SDL_SCANCODE_UP: return {0x48, Kind::kGray};
    case SDL_SCANCODE_PAGEUP: return {0x49, Kind::kGray};
    case SDL_SCANCODE_LEFT: return {0x4B, Kind::kGray};
    case SDL_SCANCODE_RIGHT: return {0x4D, Kind::kGray};
    case SDL_SCANCODE_END: return {0x4F, Kind::kGray};
    case SDL_SCANCODE_DOWN: return {0x50, Kind::kGray};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, Kind::kGray};
    case SDL_SCANCODE_INSERT: return {0x52, Kind::kGray};
    case SDL_SCANCODE_DELETE: return {0x53, Kind::kGray};
    default: return {0, Kind::kNone};
    }
}

// The digit a keypad key types with Alt held, -1 for the others.
int KeypadDigit(uint8_t scan) {
    uint16_t c = kKeys[scan].shift;
    uint8_t ch = c & 0xFF;
    return (ch >= '0' && ch <= '9') ? ch - '0' : -1;
}

} // namespace

unsigned BiosKey(SDL_Scancode sc, unsigned mod) {
    SdlKey k = Lookup(sc);
    if (k.kind == Kind::kNone) return 0;
    const KeyCodes &c = kKeys[k.scan];
    bool shift = mod & KMOD_SHIFT;
    if (mod & KMOD_ALT) return c.alt;
    if (mod & KMOD_CTRL) return c.ctrl;
    switch (k.kind) {
    case Kind::kLetter: return (shift != bool(mod & KMOD_CAPS)) ? c.shift : c.plain;
    case Kind::kKeypad: return (shift != bool(mod & KMOD_NUM)) ? c.shift : c.plain;
    case Kind::kGray: return c.plain;
    default: return shift ? c.shift : c.plain;
    }
}

bool KeyOfCode(unsigned code, SDL_Scancode &sc, unsigned &mod) {
    static constexpr unsigned kMods[] = {0, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT};
    if (code == 0) return false;
    for (unsigned m : kMods) {
        for (int i = 0; i < SDL_NUM_SCANCODES; i++) {
            if (BiosKey((SDL_Scancode)i, m) == code) {
                sc = (SDL_Scancode)i;
                mod = m;
                return true;
            }
        }
    }
    return false;
}

unsigned CharKey(uint8_t ch) {
    if (ch >= 0x80) return ch;
    switch (ch) {
    case 0x08: return 0x0E08; // Backspace rather than Ctrl-H
    case 0x09: return 0x0F09; // Tab rather than Ctrl-I
    case 0x0D: return 0x1C0D; // Enter rather than Ctrl-M
    case 0x1B: return 0x011B; // Esc rather than Ctrl-[
    case 0x7F: return 0x0E7F; // Ctrl-Backspace
    case 0x00: return 0x0300; // Ctrl-2
    default: break;
    }
    // The main block's keys, first their plain codes, then the shifted and Ctrl ones.
    for (int col = 0; col < 3; col++) {
        for (int scan = 0x02; scan <= 0x39; scan++) {
            const KeyCodes &c = kKeys[scan];
            uint16_t code = col == 0 ? c.plain : col == 1 ? c.shift : c.ctrl;
            if (code != 0 && (code & 0xFF) == ch && scan != 0x37) return code;
        }
    }
    return ch;
}

unsigned ImpliedShift(unsigned code) {
    if (code == 0) return 0;
    bool in_ctrl = false, in_alt = false;
    for (const KeyCodes &c : kKeys) {
        if (c.plain == code || c.shift == code) return 0;
        if (c.ctrl == code) in_ctrl = true;
        if (c.alt == code) in_alt = true;
    }
    return in_ctrl ? 4 : in_alt ? 8 : 0;
}

unsigned ShiftBits(unsigned mod, bool insert) {
    unsigned b = 0;
    if (mod & KMOD_RSHIFT) b |= 0x01;
    if (mod & KMOD_LSHIFT) b |= 0x02;
    if (mod & KMOD_CTRL) b |= 0x04;
    if (mod & KMOD_ALT) b |= 0x08;
    if (mod & KMOD_SCROLL) b |= 0x10;
    if (mod & KMOD_NUM) b |= 0x20;
    if (mod & KMOD_CAPS) b |= 0x40;
    if (insert) b |= 0x80;
    return b;
}

int ButtonBits(uint32_t sdl_buttons) {
    int b = 0;
    if (sdl_buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) b |= 1;
    if (sdl_buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) b |= 2;
    if (sdl_buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) b |= 3;
    return b;
}

bool IsTextKey(SDL_Scancode sc) {
    SdlKey k = Lookup(sc);
    if (k.kind == Kind::kLetter) return true;
    if (k.kind != Kind::kMain) return false;
    // Main-block keys whose plain code carries a printable character, except the keypad's.
    uint8_t ch = kKeys[k.scan].plain & 0xFF;
    return ch >= 0x20 && ch < 0x7F && k.scan != 0x37 && k.scan != 0x4A && k.scan != 0x4E &&
           sc != SDL_SCANCODE_KP_ENTER;
}

// ---- The translator ----

void KeyTranslator::Put(unsigned code) {
    if (code != 0 && out) out->push_back(code);
}

void KeyTranslator::KeyDown(SDL_Scancode sc, unsigned mod, bool repeat) {
    EndBatch(); // a press without text before this one still counts
    SdlKey k = Lookup(sc);
    if (k.kind == Kind::kKeypad && (mod & KMOD_ALT) && !(mod & KMOD_CTRL)) {
        int d = KeypadDigit(k.scan);
        if (d >= 0 && !repeat) alt_number = ((alt_number < 0 ? 0 : alt_number) * 10 + d) % 256;
        expect = kDrop;
        return;
    }
    unsigned code = BiosKey(sc, mod);
    if (code == 0x5200 && !repeat) insert = !insert;
    if (!IsTextKey(sc) || (mod & KMOD_CTRL)) {
        Put(code);
        expect = kDrop; // the text it may bring (a keypad digit, Ctrl+1) is not typed twice
        return;
    }
    pending = code;
    pending_sc = sc;
    expect = (mod & KMOD_ALT) ? kAlt : kPlain;
}

void KeyTranslator::KeyUp(SDL_Scancode sc) {
    if ((sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) && alt_number >= 0) {
        EndBatch();
        Put((unsigned)alt_number); // scan code 0; a code of 0 gives nothing
        alt_number = -1;
    }
}

void KeyTranslator::Text(std::string_view utf8) {
    Expect e = expect;
    expect = kNone;
    bool one_char = utf8.size() == 1 && (uint8_t)utf8[0] < 0x80;
    if (e == kDrop && one_char) return; // the character of a key already delivered
    if ((e == kPlain || e == kAlt) && one_char) {
        uint8_t ch = (uint8_t)utf8[0];
        const KeyCodes &c = kKeys[Lookup(pending_sc).scan];
        if (e == kPlain) {
            Put((pending & 0xFF) == ch ? pending : CharKey(ch));
        } else {
            // The layout ignored Alt (the key's own character): an Alt code. Otherwise Alt
            // chose a character (AltGr), which is typed.
            bool own = (c.plain & 0xFF) == ch || (c.shift & 0xFF) == ch;
            Put(own ? pending : CharKey(ch));
        }
        return;
    }
    // Text of its own (an input method's, or a layout's character outside ASCII).
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = (uint8_t)utf8[i];
        size_t n = Utf8Length(b);
        if (n == 0 || i + n > utf8.size()) { // a broken sequence: skip the byte
            i++;
            continue;
        }
        if (b < 0x80) {
            if (b >= 0x20) Put(CharKey(b));
        } else {
            std::string big5;
            if (CharToBig5(utf8.substr(i, n), big5)) {
                // A second byte in the ASCII range comes as that character's key, as typed
                // text does: a bare byte below 100 would read as a mouse code.
                for (char c : big5) Put(CharKey((uint8_t)c));
            } else {
                dropped++;
            }
        }
        i += n;
    }
}

void KeyTranslator::EndBatch() {
    if (expect == kPlain || expect == kAlt) Put(pending);
    expect = kNone;
}

} // namespace plat

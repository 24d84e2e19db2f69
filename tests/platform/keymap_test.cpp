// Key translation: SDL keys and modifiers to BIOS codes, shift-state bits, button states.
#include <gtest/gtest.h>

#include <deque>

#include "platform/keymap.h"

namespace {

constexpr unsigned kNone = 0;
constexpr unsigned kNum = KMOD_NUM;
constexpr unsigned kCaps = KMOD_CAPS;

struct KeyCase {
    SDL_Scancode sc;
    unsigned mod;
    unsigned code;
};

TEST(BiosKey, UsKeyboardCodes) {
    const KeyCase cases[] = {
        // Keys the program names.
        {SDL_SCANCODE_TAB, kNone, 0x0F09},
        {SDL_SCANCODE_RETURN, kNone, 0x1C0D},
        {SDL_SCANCODE_ESCAPE, kNone, 0x011B},
        {SDL_SCANCODE_BACKSPACE, kNone, 0x0E08},
        {SDL_SCANCODE_DELETE, kNone, 0x5300},
        {SDL_SCANCODE_INSERT, kNone, 0x5200},
        {SDL_SCANCODE_HOME, kNone, 0x4700},
        {SDL_SCANCODE_END, kNone, 0x4F00},
        {SDL_SCANCODE_LEFT, kNone, 0x4B00},
        {SDL_SCANCODE_RIGHT, kNone, 0x4D00},
        {SDL_SCANCODE_UP, kNone, 0x4800},
        {SDL_SCANCODE_DOWN, kNone, 0x5000},
        {SDL_SCANCODE_PAGEUP, kNone, 0x4900},
        {SDL_SCANCODE_PAGEDOWN, kNone, 0x5100},
        {SDL_SCANCODE_F1, kNone, 0x3B00},
        {SDL_SCANCODE_F8, kNone, 0x4200},
        {SDL_SCANCODE_F10, kNone, 0x4400},
        {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03},
        {SDL_SCANCODE_G, KMOD_RCTRL, 0x2207},
        {SDL_SCANCODE_SPACE, KMOD_LCTRL, 0x3920},
        {SDL_SCANCODE_3, KMOD_LALT, 0x7A00},
        {SDL_SCANCODE_3, KMOD_LALT | KMOD_LCTRL, 0x7A00}, // Alt wins over Ctrl
        // Letters: Shift and Caps Lock.
        {SDL_SCANCODE_A, kNone, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {SDL_SCANCODE_A, kCaps, 0x1E41},
        {SDL_SCANCODE_A, kCaps | KMOD_RSHIFT, 0x1E61},
        {SDL_SCANCODE_Y, kNone, 0x1579},
        {SDL_SCANCODE_Z, KMOD_LCTRL, 0x2C1A},
        {SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LSHIFT, 0x1E01},
        {SDL_SCANCODE_Q, KMOD_LALT, 0x1000},
        {SDL_SCANCODE_M, KMOD_RALT, 0x3200},
        // Digits and punctuation: Shift, not Caps Lock.
        {SDL_SCANCODE_1, kNone, 0x0231},
        {SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
        {SDL_SCANCODE_1, kCaps, 0x0231},
        {SDL_SCANCODE_2, KMOD_LSHIFT, 0x0340},
        {SDL_SCANCODE_2, KMOD_LCTRL, 0x0300},
        {SDL_SCANCODE_6, KMOD_LCTRL, 0x071E},
        {SDL_SCANCODE_0, KMOD_LALT, 0x8100},
        {SDL_SCANCODE_MINUS, kNone, 0x0C2D},
        {SDL_SCANCODE_MINUS, KMOD_LSHIFT, 0x0C5F},
        {SDL_SCANCODE_EQUALS, KMOD_LALT, 0x8300},
        {SDL_SCANCODE_SPACE, kNone, 0x3920},
        {SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, 0x273A},
        {SDL_SCANCODE_APOSTROPHE, kNone, 0x2827},
        {SDL_SCANCODE_GRAVE, KMOD_LSHIFT, 0x297E},
        {SDL_SCANCODE_BACKSLASH, kNone, 0x2B5C},
        {SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, 0x1A1B},
        {SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x0E7F},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x1C0A},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        // Function keys with Shift, Ctrl, Alt.
        {SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400},
        {SDL_SCANCODE_F1, KMOD_LCTRL, 0x5E00},
        {SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
        // Cursor block: Shift and Num Lock change nothing; Ctrl has its own codes.
        {SDL_SCANCODE_LEFT, KMOD_LSHIFT, 0x4B00},
        {SDL_SCANCODE_HOME, kNum, 0x4700},
        {SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
        {SDL_SCANCODE_END, KMOD_LCTRL, 0x7500},
        {SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 0x8400},
        // Keypad: Num Lock or Shift (not both) gives the digit.
        {SDL_SCANCODE_KP_7, kNone, 0x4700},
        {SDL_SCANCODE_KP_7, kNum, 0x4737},
        {SDL_SCANCODE_KP_7, kNum | KMOD_LSHIFT, 0x4700},
        {SDL_SCANCODE_KP_4, KMOD_LSHIFT, 0x4B34},
        {SDL_SCANCODE_KP_0, kNone, 0x5200},
        {SDL_SCANCODE_KP_PERIOD, kNum, 0x532E},
        {SDL_SCANCODE_KP_5, kNum, 0x4C35},
        {SDL_SCANCODE_KP_5, kNone, 0},
        {SDL_SCANCODE_KP_ENTER, kNone, 0x1C0D},
        {SDL_SCANCODE_KP_PLUS, kNone, 0x4E2B},
        {SDL_SCANCODE_KP_MINUS, kNum, 0x4A2D},
        {SDL_SCANCODE_KP_MULTIPLY, kNone, 0x372A},
        {SDL_SCANCODE_KP_DIVIDE, kNone, 0x352F},
        // Keys without a code.
        {SDL_SCANCODE_LSHIFT, kNone, 0},
        {SDL_SCANCODE_CAPSLOCK, kNone, 0},
        {SDL_SCANCODE_F11, kNone, 0},
        {SDL_SCANCODE_ESCAPE, KMOD_LALT, 0},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_LALT, 0},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(plat::BiosKey(c.sc, c.mod), c.code)
            << SDL_GetScancodeName(c.sc) << " mod " << std::hex << c.mod;
}

TEST(CharKey, UsKeyboardCharacters) {
    const struct {
        uint8_t ch;
        unsigned code;
    } cases[] = {
        {'a', 0x1E61},  {'A', 0x1E41},  {' ', 0x3920},  {'1', 0x0231},  {'-', 0x0C2D},
        {'!', 0x0221},  {'@', 0x0340},  {'_', 0x0C5F},  {'~', 0x297E},  {'|', 0x2B7C},
        {'?', 0x353F},  {'/', 0x352F},  {'*', 0x092A},  {'+', 0x0D2B},  {'.', 0x342E},
        {'z', 0x2C7A},  {'%', 0x0625},  {0x0D, 0x1C0D}, {0x1B, 0x011B}, {0x08, 0x0E08},
        {0x09, 0x0F09}, {0x03, 0x2E03}, {0x07, 0x2207}, {0x00, 0x0300}, {0x80, 0x0080},
        {0xA4, 0x00A4}, {0xFF, 0x00FF},
    };
    for (const auto &c : cases) EXPECT_EQ(plat::CharKey(c.ch), c.code) << "char " << (int)c.ch;
}

TEST(ImpliedShift, CtrlAndAltCodes) {
    EXPECT_EQ(plat::ImpliedShift(0x2E03), 4u); // Ctrl-C
    EXPECT_EQ(plat::ImpliedShift(0x2207), 4u); // Ctrl-G
    EXPECT_EQ(plat::ImpliedShift(0x7700), 4u); // Ctrl-Home
    EXPECT_EQ(plat::ImpliedShift(0x7A00), 8u); // Alt-3
    EXPECT_EQ(plat::ImpliedShift(0x1E00), 8u); // Alt-A
    EXPECT_EQ(plat::ImpliedShift(0x6800), 8u); // Alt-F1
    EXPECT_EQ(plat::ImpliedShift(0x3920), 0u); // blank, with or without Ctrl
    EXPECT_EQ(plat::ImpliedShift(0x011B), 0u); // Esc
    EXPECT_EQ(plat::ImpliedShift(0x1E61), 0u);
    EXPECT_EQ(plat::ImpliedShift(0x00A4), 0u); // a Big5 byte
}

TEST(ShiftBits, EveryBit) {
    EXPECT_EQ(plat::ShiftBits(KMOD_NONE, false), 0x00u);
    EXPECT_EQ(plat::ShiftBits(KMOD_RSHIFT, false), 0x01u);
    EXPECT_EQ(plat::ShiftBits(KMOD_LSHIFT, false), 0x02u);
    EXPECT_EQ(plat::ShiftBits(KMOD_LCTRL, false), 0x04u);
    EXPECT_EQ(plat::ShiftBits(KMOD_RCTRL, false), 0x04u);
    EXPECT_EQ(plat::ShiftBits(KMOD_LALT, false), 0x08u);
    EXPECT_EQ(plat::ShiftBits(KMOD_RALT, false), 0x08u);
    EXPECT_EQ(plat::ShiftBits(KMOD_SCROLL, false), 0x10u);
    EXPECT_EQ(plat::ShiftBits(KMOD_NUM, false), 0x20u);
    EXPECT_EQ(plat::ShiftBits(KMOD_CAPS, false), 0x40u);
    EXPECT_EQ(plat::ShiftBits(KMOD_NONE, true), 0x80u);
    EXPECT_EQ(plat::ShiftBits(KMOD_LSHIFT | KMOD_RSHIFT | KMOD_LCTRL | KMOD_LALT | KMOD_CAPS, true),
              0xCFu);
    EXPECT_EQ(plat::ShiftBits(KMOD_GUI | KMOD_MODE, false), 0x00u);
}

TEST(ButtonBits, DriverStates) {
    EXPECT_EQ(plat::ButtonBits(0), 0);
    EXPECT_EQ(plat::ButtonBits(SDL_BUTTON_LMASK), 1);
    EXPECT_EQ(plat::ButtonBits(SDL_BUTTON_RMASK), 2);
    EXPECT_EQ(plat::ButtonBits(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), 3);
    EXPECT_EQ(plat::ButtonBits(SDL_BUTTON_MMASK), 3);
    EXPECT_EQ(plat::ButtonBits(SDL_BUTTON_X1MASK), 0);
}

// Runs one batch of events through a translator and returns the codes.
struct Batch {
    std::deque<unsigned> codes;
    plat::KeyTranslator t;
    Batch() { t.out = &codes; }
    Batch &Down(SDL_Scancode sc, unsigned mod = 0) {
        t.KeyDown(sc, mod, false);
        return *this;
    }
    Batch &Text(const char *s) {
        t.Text(s);
        return *this;
    }
    std::deque<unsigned> End() {
        t.EndBatch();
        return codes;
    }
};

using Codes = std::deque<unsigned>;

TEST(KeyTranslator, TypingKeysTakeTheLayoutsCharacter) {
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_A).Text("a").End(), Codes{0x1E61});
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_A, KMOD_LSHIFT).Text("A").End(), Codes{0x1E41});
    // A French layout's 'a' sits where the US 'q' is: the code of the US 'a' key.
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_Q).Text("a").End(), Codes{0x1E61});
    // A German layout's AltGr+Q gives '@'.
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_Q, KMOD_RALT).Text("@").End(), Codes{0x0340});
    // Alt that the layout ignores: the Alt code, once.
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_3, KMOD_LALT).Text("3").End(), Codes{0x7A00});
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_X, KMOD_LALT).End(), Codes{0x2D00});
    // A press whose text never comes still types.
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_B).Down(SDL_SCANCODE_C).Text("c").End(),
              (Codes{0x3062, 0x2E63}));
}

TEST(KeyTranslator, CtrlAndNonTypingKeysComeFromThePress) {
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_C, KMOD_LCTRL).End(), Codes{0x2E03});
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_1, KMOD_LCTRL).Text("1").End(), Codes{});
    // Text of an input method after such a key is still typed.
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_C, KMOD_LCTRL).Text("\xE4\xB8\xAD").End(),
              (Codes{0x2E03, 0xA4, 0xA4}));
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_SPACE, KMOD_LCTRL).Text(" ").End(), Codes{0x3920});
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_KP_7, KMOD_NUM).Text("7").End(), Codes{0x4737});
    EXPECT_EQ(Batch().Down(SDL_SCANCODE_RETURN).End(), Codes{0x1C0D});
    EXPECT_EQ(Batch()
                  .Down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)
                  .Down(SDL_SCANCODE_A, KMOD_LSHIFT)
                  .Text("A")
                  .End(),
              Codes{0x1E41});
}

TEST(KeyTranslator, InputMethodTextGoesAsBig5Bytes) {
    EXPECT_EQ(Batch().Text("\xE4\xB8\xAD\xE6\x96\x87").End(), (Codes{0xA4, 0xA4, 0xA4, 0xE5}));
    // xiang (B6 48): the second byte is the key of 'H'.
    EXPECT_EQ(Batch().Text("\xE8\xB1\xA1").End(), (Codes{0xB6, 0x2348}));
    // Mixed with ASCII; a character without a Big5 code is dropped and counted for the beep.
    Batch b;
    EXPECT_EQ(b.Text("a\xF0\x9F\x98\x80\xE4\xB8\xAD").End(), (Codes{0x1E61, 0xA4, 0xA4}));
    EXPECT_EQ(b.t.dropped, 1);
}

TEST(KeyTranslator, AltKeypadDigitsTypeACode) {
    std::deque<unsigned> codes;
    plat::KeyTranslator t;
    t.out = &codes;
    t.KeyDown(SDL_SCANCODE_KP_1, KMOD_LALT | KMOD_NUM, false);
    t.KeyDown(SDL_SCANCODE_KP_6, KMOD_LALT | KMOD_NUM, false);
    t.KeyDown(SDL_SCANCODE_KP_4, KMOD_LALT, false);
    t.EndBatch();
    EXPECT_TRUE(codes.empty());
    t.KeyUp(SDL_SCANCODE_LALT);
    EXPECT_EQ(codes, Codes{164});
}

TEST(KeyTranslator, InsertToggles) {
    std::deque<unsigned> codes;
    plat::KeyTranslator t;
    t.out = &codes;
    t.KeyDown(SDL_SCANCODE_INSERT, 0, false);
    EXPECT_TRUE(t.insert);
    t.KeyDown(SDL_SCANCODE_INSERT, 0, true); // held: no more toggles
    EXPECT_TRUE(t.insert);
    t.KeyDown(SDL_SCANCODE_KP_0, 0, false); // keypad Ins
    EXPECT_FALSE(t.insert);
    t.KeyDown(SDL_SCANCODE_KP_0, KMOD_NUM, false); // keypad 0
    EXPECT_FALSE(t.insert);
    EXPECT_EQ(codes, (Codes{0x5200, 0x5200, 0x5200, 0x5230}));
}

} // namespace

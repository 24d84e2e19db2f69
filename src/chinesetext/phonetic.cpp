// The phonetic (Zhuyin) input: syllables typed on the standard Taiwanese key layout, finished
// by a tone key, and a choice among the characters phonetic.tab lists for them.
#include "chinesetext/phonetic.h"

#include <cstdio>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"

uint8_t chinese_english = kEnglishMode;
void (*choice_strip_buttons)() = nullptr;

namespace {

// Symbol numbers: 0 the blank initial, 1..21 initials, 22..24 medials, 25..37 finals,
// 38..42 tones.
constexpr int kLastInitial = 21;
constexpr int kLastMedial = 24;
constexpr int kLastFinal = 37;
constexpr int kGroups = 110; // syllable groups of phonetic.tab: 5 x 22 initials

// Symbol of each key: A..Z, then '0'..';', then ',' '-' '.' '/', then space.
constexpr uint8_t kKeySymbol[43] = {
    3,  18, 11, 10, 9,  13, 17, 20, 26, 23, 27, 31, 24, // A..M
    21, 30, 34, 2,  12, 7,  16, 22, 14, 6,  8,  19, 4,  // N..Z
    33, 1,  5,  41, 42, 15, 40, 39, 25, 29, 0,  35,     // 0..9 : ;
    28, 37, 32, 36,                                     // , - . /
    38,                                                 // space
};

// The symbol's glyph in the 16-dot symbol font.
constexpr int kToneGlyph[5] = {404, 403, 405, 406, 407};
int SymbolGlyph(int sym) {
    if (sym == 0) return 0;
    if (sym <= kLastInitial) return 365 + sym;
    if (sym <= kLastMedial) return 378 + sym;
    if (sym <= kLastFinal) return 362 + sym;
    return kToneGlyph[sym - 38];
}

// Index of an upper-cased character in kKeySymbol, -1 when it has no symbol.
int KeyIndex(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 0x30 && c <= 0x3B) return c - 0x30 + 26;
    switch (c) {
    case ',': return 38;
    case '-': return 39;
    case '.': return 40;
    case '/': return 41;
    case ' ': return 42;
    default: return -1;
    }
}

int symbol_cnt = 0;         // symbols of the syllable typed so far (0..3)
int symbols[6];             // those symbols
bool reset_syllable = true; // the next key starts a new syllable

int StripX(int n) {
    return 16 * n + 10;
}

// Adds (sign 1) or removes (sign -1) the value of a symbol in the syllable code.
void Account(unsigned code[2], int sym, int sign) {
    if (sym <= kLastInitial)
        code[0] += (unsigned)(sign * 5 * sym);
    else if (sym <= kLastMedial)
        code[1] += (unsigned)(sign * 16 * (sym - 21));
    else if (sym <= kLastFinal)
        code[1] += (unsigned)(sign * (sym - 24));
    else
        code[0] += (unsigned)(sign * (sym - 37));
}

// Whether sym may follow the symbols typed so far.
bool Fits(int sym) {
    int prev = symbol_cnt ? symbols[symbol_cnt - 1] : -1;
    if (sym <= kLastInitial) return symbol_cnt == 0;
    if (sym <= kLastMedial) return symbol_cnt == 0 || (symbol_cnt == 1 && prev <= kLastInitial);
    return symbol_cnt == 0 || prev <= kLastMedial;
}

bool ReadAt(long offset, void *to, size_t n) {
    return std::fseek(PHONETIC_TAB, offset, SEEK_SET) == 0 &&
           std::fread(to, n, 1, PHONETIC_TAB) == 1;
}

} // namespace

void ClearChoice(int flag) {
    HideMouse();
    setfillstyle(1, 0);
    bar(3, MaxY - 17, 257, MaxY);
    ShowMouse();
    if (flag && choice_strip_buttons) choice_strip_buttons();
}

void show_input_mode() {
    if (!STD16 || ET_POS) return;
    setfillstyle(1, 2);
    bar(265, MaxY - 18, 300, MaxY);
    ShowString(267, MaxY - 16,
               chinese_english == kPhoneticMode ? "\xAA\x60\xAD\xB5" : "\xAD\x5E\xBC\xC6", 1);
}

int ChangeInputMode() {
    if (!SpecialKey(4)) return 0;
    if (input_key == 0x7A00) {
        if (!input_mode[3]) {
            Beep();
            return 0;
        }
        chinese_english = kPhoneticMode;
    } else if (input_key == 0x3920 && !SpecialKey(8)) {
        if (chinese_english == kPhoneticMode) {
            chinese_english = kEnglishMode;
        } else if (input_mode[3]) {
            chinese_english = kPhoneticMode;
        } else {
            Beep();
            return 0;
        }
    } else {
        return 0;
    }
    show_input_mode();
    return 1;
}

void GetBIG5(unsigned code[2]) {
    unsigned sought = code[1];
    int k = (int)code[0] - 1;
    code[0] = 0;
    if (!PHONETIC_TAB || k < 0 || k >= kGroups) return;
    uint8_t index[4];
    if (!ReadAt(2L * k, index, sizeof index)) return;
    unsigned from = index[0] | index[1] << 8, to = index[2] | index[3] << 8;
    if (to <= from) return;
    std::vector<uint8_t> group(to - from);
    if (!ReadAt((long)from, group.data(), group.size())) return;

    size_t at = 0;
    while (at < group.size() && group[at] != sought) at++;
    if (at == group.size()) return;
    size_t end = at + 1;
    while (end < group.size() && group[end] >= 0x40) end++;
    const uint8_t *cand = &group[at + 1];
    int count = (int)(end - at - 1) / 2;
    if (count == 0) return;

    int page = 0;
    for (;;) {
        int first = kCandidatesPerPage * page;
        int shown = count - first < kCandidatesPerPage ? count - first : kCandidatesPerPage;
        ClearChoice(0);
        for (int j = 0; j < shown; j++) {
            char number[4];
            std::snprintf(number, sizeof number, "%1d", j + 1);
            ShowString(30 * j + 10, MaxY - 17, number, 11);
            const uint8_t *c = cand + 2 * (first + j);
            BIG5toFont(16, 30 * j + 20, MaxY - 17, c[0] | c[1] << 8, 14);
        }
        while (GetInput() < 100) {
        }
        int c = (int)(ascii & 0xFF);
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c == 27) return;
        if (c == ' ') {
            page = first + kCandidatesPerPage < count ? page + 1 : 0;
        } else if (c >= '1' && c < '1' + shown) {
            const uint8_t *chosen = cand + 2 * (first + c - '1');
            code[0] = chosen[0];
            code[1] = chosen[1];
            return;
        }
    }
}

unsigned PhoneticInput(unsigned code[2]) {
    // The resident Chinese system has its own input: Ctrl+Space is its key, not the program's
    // (no mode to switch, and the strip it would clear is the system's status line).
    if (ET_POS) return input_key == 0x3920 && SpecialKey(4) ? 0 : input_key;
    if (ChangeInputMode()) {
        ClearChoice(main_input);
        reset_syllable = true;
        return 0;
    }
    if (SpecialKey(3) || ET_POS || chinese_english == kEnglishMode) return input_key;
    if (reset_syllable) {
        code[0] = code[1] = 0;
        symbol_cnt = 0;
        reset_syllable = false;
    }
    int c = (int)(ascii & 0xFF);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';

    if (c == 8 && symbol_cnt > 0) {
        symbol_cnt--;
        HideMouse();
        setfillstyle(1, 0);
        bar(StripX(symbol_cnt), MaxY - 17, StripX(symbol_cnt) + 15, MaxY);
        ShowMouse();
        Account(code, symbols[symbol_cnt], -1);
        return 0;
    }
    int index = KeyIndex(c);
    if (index < 0) {
        if (symbol_cnt == 0) return input_key;
        Beep();
        return 0;
    }
    int sym = kKeySymbol[index];
    bool tone = sym > kLastFinal;
    if (tone && symbol_cnt == 0) return input_key;
    if (!tone && !Fits(sym)) {
        Beep();
        return 0;
    }
    Account(code, sym, 1);
    ShowETFont(16, SPC16, SymbolGlyph(sym), StripX(symbol_cnt), MaxY - 17, 15);
    if (!tone) {
        symbols[symbol_cnt++] = sym;
        return 0;
    }
    reset_syllable = true;
    GetBIG5(code);
    ClearChoice(main_input);
    if (code[0]) return 1;
    Beep();
    return 0;
}

// The phonetic input: syllable codes, placement rules, the candidate list with its pages,
// the mode keys, and the chosen character arriving in the input line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chinesetext/chinese_font.h"
#include "chinesetext/history.h"
#include "chinesetext/phonetic.h"
#include "chinesetext/prompt.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "prompt/event_script.h"

namespace {

// One record of a group: the byte 16 x medial + final and its characters (Big5 bytes).
struct Record {
    // Below 0x40, so it can't be confused with a Big5 byte: the largest reading used here, 16 x 3
    // + 4 = 52, is 0x34. Readers find the end of a record by that limit.
    uint8_t code;
    std::string chars;
};
using Groups = std::map<int, std::vector<Record>>; // group k = 5 x initial + tone - 1

// phonetic.tab: 111 offsets (group k from entry k to entry k + 1), then the groups.
std::string MakeTab(const Groups &groups) {
    // Each offset is taken before its group is appended, so a group that is not listed gets equal
    // start and end offsets and reads as empty. With the groups of SetUp, entries 0 to 3 are 222,
    // group 3 takes 3 + 5 + 3 = 11 bytes, and entry 4 is 233. Entry 110 only closes group 109.
    std::string data;
    std::vector<unsigned> offsets;
    const unsigned base = 2 * 111;
    for (int k = 0; k <= 110; k++) {
        offsets.push_back(base + (unsigned)data.size());
        auto it = groups.find(k);
        if (it == groups.end()) continue;
        for (const Record &r : it->second) data += (char)r.code + r.chars;
    }
    std::string tab;
    // Low byte first, the order in which Candidates puts an offset together again.
    for (unsigned o : offsets) tab += {(char)(o & 0xFF), (char)(o >> 8)};
    return tab + data;
}

// n Big5 characters A440, A441, ... (row A4 of the standard font: glyphs 0, 1, ...).
std::string Chars(int n, int first = 0) {
    std::string s;
    // first + n must not exceed 63, so that the trail byte stays within 0x40..0x7E. Number 28
    // gives A4 5C.
    for (int i = first; i < first + n; i++) s += {'\xA4', (char)(0x40 + i)};
    return s;
}

// A glyph of 30 bytes (15 rows of 16 dots) unlike any other.
std::vector<uint8_t> Glyph(long n) {
    std::vector<uint8_t> g(30);
    // The bytes wrap at 256, so two glyph numbers with the same remainder modulo 256 would look
    // alike. Those written in SetUp all have different remainders, which a newly added number must
    // keep up.
    for (int i = 0; i < 30; i++) g[i] = (uint8_t)(n * 37 + i * 11 + 0x81);
    return g;
}
void WriteGlyphFile(const char *path, std::initializer_list<long> glyphs) {
    long last = 0;
    for (long n : glyphs) last = std::max(last, n);
    // The file reaches just to the highest glyph listed, and glyphs not listed are all zero. A
    // candidate without a listed glyph therefore leaves no dots to check.
    std::string file((size_t)(last + 1) * 30, '\0');
    for (long n : glyphs) {
        auto g = Glyph(n);
        std::memcpy(&file[(size_t)n * 30], g.data(), 30);
    }
    WriteFile(path, file);
}
// The glyph is drawn at (x, y) in colour c over the colour bg.
testing::AssertionResult ShowsGlyph(long n, int x, int y, int c, int bg = 0) {
    // Clear dots are compared as well as set ones, so a glyph drawn over the remains of another
    // fails. The leftmost dot is the top bit of the first of the row's two bytes.
    auto g = Glyph(n);
    for (int r = 0; r < 15; r++)
        for (int d = 0; d < 16; d++) {
            bool dot = g[r * 2 + d / 8] & (0x80 >> (d % 8));
            if (plat::frame[y + r][x + d] != (dot ? c : bg))
                return testing::AssertionFailure() << "glyph " << n << " not at (" << x << ", " << y
                                                   << "): row " << r << " dot " << d;
        }
    return testing::AssertionSuccess();
}
// Both corners belong to the rectangle, and blank means colour 0.
bool Blank(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (plat::frame[y][x]) return false;
    return true;
}

// Symbol glyphs of the symbol font used below.
constexpr long kZh = 380, kU = 401, kAn = 395; // the symbols of the keys 5, J, 0
// Standard font glyphs of the mode names 英數 (AD5E BCC6) and 注音 (AA60 ADB5).
constexpr long kYing = 1443, kShu = 3868, kZhu = 974, kYin = 1496;

// Gives each test a temporary directory with a small phonetic.tab and two sparse glyph files,
// opened through the global handles that the phonetic input reads. The mode, the input line and
// the syllable also live in globals, so SetUp resets them and TearDown undoes what would reach the
// next test.
class PhoneticTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        std::memset(plat::frame, 0, sizeof plat::frame);
        Groups groups;
        // The record 0x20 stands between two others, so a lookup must both skip the one before it
        // and stop at the one after it.
        groups[3] = {{0x10, Chars(1, 20)}, {0x20, Chars(2, 21)}, {0x21, Chars(1, 23)}};
        groups[4] = {{0x20, Chars(1, 24)}};                        // same byte, other tone
        groups[75] = {{0x29, Chars(3, 25)}, {0x2C, Chars(1, 28)}}; // zhuan1, zhong1
        // Eleven candidates make one full page of eight and a second page of three.
        groups[5] = {{0x00, Chars(11)}};                           // ㄅ ˉ: 11 candidates
        WriteFile("phonetic.tab", MakeTab(groups));
        WriteGlyphFile("spcfont.15", {kZh, kU, kAn, 404, 366, 387});
        // Glyphs 8, 9 and 10 are the candidates of the second page. The other four follow from
        // their codes: AD5E is 157 x 9 + 30 = 1443, as a row holds 157 characters and 0x5E is the
        // 31st trail byte.
        WriteGlyphFile("stdfont.15", {0, 8, 9, 10, kYing, kShu, kZhu, kYin});
        PHONETIC_TAB = std::fopen("phonetic.tab", "rb");
        SPC16 = std::fopen("spcfont.15", "rb");
        STD16 = std::fopen("stdfont.15", "rb");
        // With these two flags at 0 the mode keys only beep and the mode stays English.
        input_mode[2] = input_mode[3] = 1;
        chinese_english = kPhoneticMode;
        ET_POS = 0;
        main_input = 0;
        code[0] = code[1] = 0;
        std::strcpy(prompt_mark, kServerPrompt);
        StringStart(key_buf, kFieldLength, 2);
        // A mode switch there and back: no syllable of an earlier test is left.
        LoadScript("shift 4\nkey 0x3920\nkey 0x3920\nshift 0\n");
        // One call for each Ctrl+Space: to English, then back to phonetic.
        Next();
        Next();
        EXPECT_EQ(chinese_english, kPhoneticMode);
        // Switching the mode draws the mode mark, so the screen is cleared a second time.
        std::memset(plat::frame, 0, sizeof plat::frame);
    }
    void TearDown() override {
        // A test may have closed a file itself and set its handle to null, or put another file in
        // its place, so whatever is open now is closed.
        for (FILE **f : {&PHONETIC_TAB, &SPC16, &STD16})
            if (*f) std::fclose(*f), *f = nullptr;
        input_mode[2] = input_mode[3] = 0;
        chinese_english = kEnglishMode;
        LeaveTempDir();
    }
    // Waits for the next key of the script and offers it to the phonetic input.
    unsigned Next() {
        // Results below 100 are not keys and are polled past. One call can use up several keys of
        // the script: a tone key opens the candidate list, which reads the page keys and the
        // choice before PhoneticInput returns. The result is 0 for a key that was taken or
        // refused, 1 for a chosen character, and otherwise the key itself, for the editor.
        while (GetInput() < 100) {
        }
        return PhoneticInput(code);
    }
    // The same, through the line editor.
    int NextEdit() {
        while (GetInput() < 100) {
        }
        return GetString(key_buf, kFieldLength);
    }
    std::string Field() {
        // The field may be padded with spaces, so they are dropped before comparing; a typed space
        // at the end would not show either.
        std::string s(key_buf, std::strlen(key_buf));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Holds the two words of the syllable while it is being typed, and the two Big5 bytes once
    // PhoneticInput has returned 1.
    unsigned code[2];
};

// The expected words are those before a tone: word 0 is 5 x initial and word 1 is 16 x medial +
// final. The tone key later adds 1 to 5 to word 0.
struct Syllable {
    const char *name;
    const char *keys; // typed before the tone
    unsigned word0, word1;
};
// GoogleTest finds this by its name and prints the syllable's name in messages instead of its raw
// bytes.
void PrintTo(const Syllable &s, std::ostream *os) {
    *os << s.name;
}

class SyllableTable : public PhoneticTest, public ::testing::WithParamInterface<Syllable> {};

TEST_P(SyllableTable, CodeOfTheSymbols) {
    const Syllable &s = GetParam();
    LoadScript(std::string("type ") + s.keys + "\n");
    for (size_t i = 0; i < std::strlen(s.keys); i++) EXPECT_EQ(Next(), 0u) << i;
    EXPECT_EQ(code[0], s.word0);
    EXPECT_EQ(code[1], s.word1);
}

// For example "m," has no initial, medial 3 and final 4, which gives 0 and 16 x 3 + 4 = 52. In
// ":-" the first key is accepted but adds nothing to either word. The names become part of the
// test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Codes, SyllableTable,
                         ::testing::Values(Syllable{"Zhuan", "5j0", 75, 41},
                                           Syllable{"ZhuanUpperCase", "5J0", 75, 41},
                                           Syllable{"Wu", "j", 0, 32}, Syllable{"Ba", "18", 5, 1},
                                           Syllable{"Si", "n", 105, 0},
                                           Syllable{"BlankInitialEr", ":-", 0, 13},
                                           Syllable{"Yue", "m,", 0, 52}, Syllable{"Ou", ".", 0, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PhoneticTest, ToneOpensTheGroupOfItsSyllable) {
    // J 3: initial 0, medial 2, tone 4: group 3, record 0x20, whose second character is A456.
    LoadScript("type j3\ntype 2\n");
    EXPECT_EQ(Next(), 0u);
    // This call takes the 3 and then, inside the list, the 2. Reading the tone wrongly as 5 would
    // open group 4, where the same byte 0x20 leads to A458.
    EXPECT_EQ(Next(), 1u);
    EXPECT_EQ(code[0], 0xA4u);
    EXPECT_EQ(code[1], 0x56u);
}

TEST_F(PhoneticTest, FirstToneKeyCompletesTheSyllable) {
    // 5 J 0 space: word 0 = 5 x 15 + 1 = 76, word 1 = 16 x 2 + 9 = 41: group 75, record 0x29.
    LoadScript("type 5j0 \ntype 3\n");
    for (int i = 0; i < 3; i++) EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(Next(), 1u);
    EXPECT_EQ(code[0], 0xA4u);
    // Record 0x29 holds the characters numbered 25, 26 and 27, and key 3 takes the last.
    EXPECT_EQ(code[1], 0x40u + 27);
    EXPECT_TRUE(Blank(3, MaxY - 17, 257, MaxY)) << "the strip is cleared after the choice";
}

TEST_F(PhoneticTest, SymbolsAreDrawnInTheStripAndBackspaceRemovesTheLast) {
    LoadScript("type 5j0\nbksp\nbksp\nbksp\nbksp\n");
    for (int i = 0; i < 3; i++) Next();
    // Each symbol has a cell 16 dots wide, the first starting at column 10.
    EXPECT_TRUE(ShowsGlyph(kZh, 10, MaxY - 17, 15));
    EXPECT_TRUE(ShowsGlyph(kU, 26, MaxY - 17, 15));
    EXPECT_TRUE(ShowsGlyph(kAn, 42, MaxY - 17, 15));
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(code[0], 75u);
    // Without the final, 16 x 2 + 9 = 41 falls back to 32, while the initial's 75 stays.
    EXPECT_EQ(code[1], 32u);
    EXPECT_TRUE(Blank(42, MaxY - 17, 57, MaxY));
    EXPECT_TRUE(ShowsGlyph(kU, 26, MaxY - 17, 15));
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(code[0], 0u);
    EXPECT_EQ(code[1], 0u);
    EXPECT_TRUE(Blank(3, MaxY - 17, 257, MaxY));
    EXPECT_EQ(Next(), 0x0E08u) << "with no symbols Backspace goes to the editor";
}

TEST_F(PhoneticTest, WrongPlaceBeepsAndKeepsTheSyllable) {
    // An initial after a final, a medial after a final, a final after a final.
    LoadScript("type 81jj\n");
    EXPECT_EQ(Next(), 0u);
    int beeps = plat::beep_count;
    for (int i = 0; i < 3; i++) EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(plat::beep_count, beeps + 3);
    // The 8 is final 1. The three keys after it are refused one by one, so neither word changes.
    EXPECT_EQ(code[0], 0u);
    EXPECT_EQ(code[1], 1u);
}

TEST_F(PhoneticTest, MedialOnlyFirstOrAfterTheInitial) {
    LoadScript("type 1ju\n");
    Next();
    Next();
    int beeps = plat::beep_count;
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(code[0], 5u);
    // The second medial does not replace the first: word 1 is still 16 x 2.
    EXPECT_EQ(code[1], 32u);
}

TEST_F(PhoneticTest, WithNoSymbolsToneKeysAndOthersPassUnchanged) {
    // The first blank after "type" only separates, so the second one is the space key expected
    // first below. An expected word has the scan code in its high byte and the ASCII code in its
    // low byte: 0x0433 is the key 3.
    LoadScript("type  3467\nenter\nkey 0x4B00\ntype 1\nenter\n");
    for (unsigned want : {0x3920u, 0x0433u, 0x0534u, 0x0736u, 0x0837u, 0x1C0Du, 0x4B00u})
        EXPECT_EQ(Next(), want);
    EXPECT_EQ(Next(), 0u) << "1 starts a syllable";
    EXPECT_EQ(code[0], 5u);
    int beeps = plat::beep_count;
    EXPECT_EQ(Next(), 0u) << "Enter within a syllable is refused";
    EXPECT_EQ(plat::beep_count, beeps + 1);
}

TEST_F(PhoneticTest, ShiftEnglishModeAndTheResidentSystemPassKeys) {
    LoadScript("shift 2\ntype j\nshift 0\ntype j\ntype j\n");
    EXPECT_EQ(Next(), 0x246Au) << "with Shift held";
    chinese_english = kEnglishMode;
    EXPECT_EQ(Next(), 0x246Au);
    // Phonetic mode is restored first, so that ET_POS alone can be the reason why the next key
    // passes.
    chinese_english = kPhoneticMode;
    ET_POS = 55;
    EXPECT_EQ(Next(), 0x246Au);
    ET_POS = 0;
}

TEST_F(PhoneticTest, ElevenCandidatesInPagesOfEight) {
    // 1 space: ㄅ ˉ, group 5 with 11 candidates. Space shows 9..11, Space the first page again,
    // Space 9..11 once more, and 3 there chooses candidate 11.
    LoadScript("type 1 \ntype    \ntype 3\n");
    Next();
    EXPECT_EQ(Next(), 1u);
    // Key 3 on the second page means index 8 + 3 - 1 = 10, the last candidate.
    EXPECT_EQ(code[0], 0xA4u);
    EXPECT_EQ(code[1], 0x40u + 10);
}

TEST_F(PhoneticTest, DigitBeyondThePageIsIgnored) {
    LoadScript("type 1 \ntype  \ntype 4\ntype 9\ntype 1\n");
    Next();
    EXPECT_EQ(Next(), 1u);
    // Key 1 on the second page is index 8, the ninth candidate.
    EXPECT_EQ(code[1], 0x40u + 8) << "4 and 9 are no candidates of the second page";
}

// The strip as the candidate list draws it, seen from the poll that waits on it.
std::vector<uint8_t> strip;
void LookAtStrip() {
    // Copies the 18 rows from MaxY - 17 to MaxY in full width. Every poll overwrites the copy, so
    // the last picture before the list closes is what remains.
    strip.assign(&plat::frame[MaxY - 17][0], &plat::frame[MaxY][0] + plat::kWidth);
}

TEST_F(PhoneticTest, SecondPageShowsTheLastThree) {
    LoadScript("type 1 \ntype  \nesc\n");
    Next();
    // Set only now, after the first symbol, because the strip has to be caught while the next call
    // waits in the list; it is cleared when the list closes.
    network_f = LookAtStrip;
    int beeps = plat::beep_count;
    EXPECT_EQ(Next(), 0u);
    network_f = nullptr;
    EXPECT_EQ(plat::beep_count, beeps + 1) << "Esc beeps";
    EXPECT_EQ(code[0], 0u);
    std::vector<uint8_t> shown = strip;
    // ShowsGlyph and Blank read the frame, so the saved strip is put back there. Candidates stand
    // 30 dots apart, and the third ends at column 95.
    std::memcpy(&plat::frame[MaxY - 17][0], shown.data(), shown.size());
    EXPECT_TRUE(ShowsGlyph(8, 20, MaxY - 17, 14));
    EXPECT_TRUE(ShowsGlyph(9, 50, MaxY - 17, 14));
    EXPECT_TRUE(ShowsGlyph(10, 80, MaxY - 17, 14));
    EXPECT_TRUE(Blank(100, MaxY - 17, 257, MaxY)) << "nothing after the third";
}

TEST_F(PhoneticTest, EscInTheListLeavesTheInputLineAlone) {
    ChangeInputString("ab");
    LoadScript("type 5j0 \nesc\n");
    for (int i = 0; i < 3; i++) EXPECT_EQ(NextEdit(), 0);
    EXPECT_EQ(NextEdit(), 0);
    EXPECT_EQ(Field(), "ab");
    EXPECT_EQ(input_cnt, 2);
}

TEST_F(PhoneticTest, ChosenCharacterGoesIntoTheInputLine) {
    // After "a", ㄓㄨㄥ ˉ (zhong1) choosing its only candidate, then "b" in English mode.
    ChangeInputString("a");
    LoadScript("type 5j/ \ntype 1\nshift 4\nkey 0x3920\nshift 0\ntype b\nenter\n");
    // Five keys in four calls, since the list itself reads the 1.
    for (int i = 0; i < 4; i++) EXPECT_EQ(NextEdit(), 0);
    EXPECT_EQ(Field(), std::string("a").append(Chars(1, 28)));
    // The count is in bytes: one for "a" and two for the character.
    EXPECT_EQ(input_cnt, 3);
    EXPECT_EQ(NextEdit(), 0) << "Ctrl+Space";
    EXPECT_EQ(chinese_english, kEnglishMode);
    NextEdit();
    EXPECT_EQ(NextEdit(), 4);
    EXPECT_EQ(std::string(key_buf), "a" + Chars(1, 28) + "b");
}

TEST_F(PhoneticTest, NoCandidatesBeeps) {
    // Initial 1 with tone 4 makes word 0 equal to 9, hence group 8, whose start and end offsets
    // are the same.
    LoadScript("type 1j3\n"); // bu3: no group
    Next();
    Next();
    int beeps = plat::beep_count;
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(plat::beep_count, beeps + 1);
}

TEST_F(PhoneticTest, ModeKeys) {
    chinese_english = kEnglishMode;
    LoadScript("shift 4\nkey 0x3920\nkey 0x3920\nkey 0x7A00\nshift 0\nkey 0x7A00\n");
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(chinese_english, kPhoneticMode);
    // Only the switch can have drawn this, as SetUp left the screen empty.
    EXPECT_TRUE(!Blank(265, MaxY - 18, 300, MaxY)) << "the mode mark is drawn";
    EXPECT_EQ(plat::frame[MaxY - 18][265], 2);
    EXPECT_EQ(Next(), 0u);
    EXPECT_EQ(chinese_english, kEnglishMode);
    EXPECT_EQ(Next(), 0u) << "Ctrl+Alt+3";
    EXPECT_EQ(chinese_english, kPhoneticMode);
    chinese_english = kEnglishMode;
    EXPECT_EQ(Next(), 0x7A00u) << "Alt+3 without Ctrl is no mode key";
    EXPECT_EQ(chinese_english, kEnglishMode);
}

TEST_F(PhoneticTest, ModeMarkNamesTheMode) {
    chinese_english = kEnglishMode;
    show_input_mode();
    // The two glyphs fill columns 267 to 298 of a box from 265 to 300, which leaves two dots of
    // background on each side.
    EXPECT_TRUE(ShowsGlyph(kYing, 267, MaxY - 16, 1, 2));
    EXPECT_TRUE(ShowsGlyph(kShu, 283, MaxY - 16, 1, 2));
    EXPECT_EQ(plat::frame[MaxY - 18][265], 2);
    EXPECT_EQ(plat::frame[MaxY][300], 2);
    EXPECT_EQ(plat::frame[MaxY][301], 0);
    chinese_english = kPhoneticMode;
    show_input_mode();
    EXPECT_TRUE(ShowsGlyph(kZhu, 267, MaxY - 16, 1, 2));
    EXPECT_TRUE(ShowsGlyph(kYin, 283, MaxY - 16, 1, 2));
    std::fclose(STD16);
    // The null handle marks the font as absent and keeps TearDown from closing the file twice.
    STD16 = nullptr;
    // Without this the mark drawn just before would still be there and Blank would fail.
    std::memset(plat::frame, 0, sizeof plat::frame);
    show_input_mode();
    EXPECT_TRUE(Blank(265, MaxY - 18, 300, MaxY)) << "no mark without stdfont.15";
}

TEST_F(PhoneticTest, CtrlSpaceWithoutPhoneticTabBeepsAndStaysEnglish) {
    chinese_english = kEnglishMode;
    // Puts the input in the state without a phonetic table, although SetUp has opened one.
    input_mode[2] = input_mode[3] = 0;
    LoadScript("shift 4\nkey 0x3920\nkey 0x7A00\n");
    int beeps = plat::beep_count;
    Next();
    EXPECT_EQ(chinese_english, kEnglishMode);
    Next();
    EXPECT_EQ(chinese_english, kEnglishMode);
    EXPECT_EQ(plat::beep_count, beeps + 2);
}

int strip_buttons_drawn = 0;
void DrawStripButtons() {
    strip_buttons_drawn++;
}

TEST_F(PhoneticTest, ClearChoiceRedrawsTheButtonsUnderTheStrip) {
    choice_strip_buttons = DrawStripButtons;
    strip_buttons_drawn = 0;
    setfillstyle(1, 7);
    // Fills more than the strip, so that the columns just outside it, 2 and 258, show whether
    // ClearChoice keeps to 3..257.
    bar(0, MaxY - 20, 639, MaxY);
    ClearChoice(0);
    EXPECT_EQ(strip_buttons_drawn, 0);
    EXPECT_TRUE(Blank(3, MaxY - 17, 257, MaxY));
    EXPECT_EQ(plat::frame[MaxY][2], 7);
    EXPECT_EQ(plat::frame[MaxY][258], 7);
    ClearChoice(1);
    EXPECT_EQ(strip_buttons_drawn, 1);
    // With no handler set, ClearChoice(1) must still work, and later tests do not call into this
    // one.
    choice_strip_buttons = nullptr;
    ClearChoice(1);
    EXPECT_EQ(strip_buttons_drawn, 1);
}

// A group of the generated phonetic.tab, read straight from the file.
std::vector<std::string> Candidates(FILE *tab, unsigned word0, unsigned word1) {
    std::vector<std::string> out;
    uint8_t index[4];
    // Entries word0 - 1 and word0 lie side by side, so four bytes give the start and the end of
    // the group. word0 includes the tone and is therefore at least 1.
    std::fseek(tab, 2L * (word0 - 1), SEEK_SET);
    if (std::fread(index, 4, 1, tab) != 1) return out;
    unsigned from = index[0] | index[1] << 8, to = index[2] | index[3] << 8;
    std::vector<uint8_t> group(to > from ? to - from : 0);
    std::fseek(tab, from, SEEK_SET);
    if (group.empty() || std::fread(group.data(), group.size(), 1, tab) != 1) return out;
    size_t i = 0;
    while (i < group.size() && group[i] != word1) i++;
    // Steps over the record's own byte and collects pairs until a byte below 0x40 opens the next
    // record. If word1 was not found, i is already past the end and the list stays empty.
    for (i++; i + 1 < group.size() && group[i] >= 0x40; i += 2)
        out.push_back(std::string{(char)group[i], (char)group[i + 1]});
    return out;
}

TEST_F(PhoneticTest, GeneratedPhoneticTab) {
    if (!std::filesystem::exists(XQ_SOURCE_DIR "/tools/mkdata/CMakeLists.txt"))
        GTEST_SKIP() << "this tree has no data kit";
    const std::string path = XQ_SHARE_DIR "/fonts/phonetic.tab";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is made by the data kit";
    // The small table of SetUp is closed before its handle is reused; TearDown closes the
    // generated one.
    std::fclose(PHONETIC_TAB);
    PHONETIC_TAB = std::fopen(path.c_str(), "rb");
    ASSERT_NE(PHONETIC_TAB, nullptr);
    // ㄓㄨㄥ ˉ holds 中 (A4A4); ㄨㄛ ˇ holds 我 (A7DA).
    struct Case {
        const char *keys;
        unsigned word0, word1;
        std::string wanted;
    };
    // For "ji3" the medial is 2, the final 2 and the tone 4, so the words are 4 and 16 x 2 + 2 =
    // 34.
    for (const Case &c : {Case{"5j/ ", 76, 44, "\xA4\xA4"}, Case{"ji3", 4, 34, "\xA7\xDA"}}) {
        auto cands = Candidates(PHONETIC_TAB, c.word0, c.word1);
        auto at = std::find(cands.begin(), cands.end(), c.wanted);
        ASSERT_NE(at, cands.end()) << c.keys;
        // The position is looked up in the file, so the test does not depend on the order of the
        // candidates. Index 10, for example, needs 10 / 8 = 1 space and then key 10 % 8 + 1 = 3.
        int n = (int)(at - cands.begin());
        std::string script = std::string("type ") + c.keys + "\n";
        for (int p = 0; p < n / kCandidatesPerPage; p++) script += "type  \n";
        script += "type " + std::to_string(n % kCandidatesPerPage + 1) + "\n";
        LoadScript(script);
        unsigned r = 0;
        // Only the last result matters: it comes from the tone key, whose call also reads the
        // spaces and the digit.
        for (size_t i = 0; i < std::strlen(c.keys); i++) r = Next();
        EXPECT_EQ(r, 1u) << c.keys;
        EXPECT_EQ(std::string({(char)code[0], (char)code[1]}), c.wanted) << c.keys;
    }
}

} // namespace

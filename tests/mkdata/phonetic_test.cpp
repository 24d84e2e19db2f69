// phonetic.tab answers readings as the phonetic input looks them up; the pinyin converter.
#include "mkdata/support.h"

#include "phonetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

unsigned U16(const std::vector<uint8_t> &t, size_t at) {
    return t[at] | t[at + 1] << 8;
}

// The candidates the client offers: index entries k and k + 1 (k = word0 - 1) bound the group;
// the first byte equal to word1 starts the record; its characters run to the next byte below
// 0x40 or the group's end.
std::vector<unsigned> Lookup(const std::vector<uint8_t> &t, int word0, int word1) {
    const size_t k = size_t(word0 - 1);
    const size_t begin = U16(t, 2 * k), end = U16(t, 2 * k + 2);
    size_t p = begin;
    while (p < end && t[p] != word1) p++;
    std::vector<unsigned> out;
    if (p >= end) return out;
    for (size_t q = p + 1; q + 1 < end && t[q] >= 0x40; q += 2) out.push_back(t[q] << 8 | t[q + 1]);
    return out;
}

bool AmongFirst(const std::vector<unsigned> &c, unsigned code, size_t n) {
    const auto it = std::find(c.begin(), c.end(), code);
    return it != c.end() && size_t(it - c.begin()) < n;
}

class PhoneticTab : public testing::Test {
  protected:
    void SetUp() override {
        tab = ShareFile("fonts/phonetic.tab");
        ASSERT_GE(tab.size(), 222u);
    }
    std::vector<uint8_t> tab;
};

TEST_F(PhoneticTab, CommonCharactersAreOfferedFirst) {
    const struct {
        const char *what;
        int initial, medial, final, tone; // tone 1..5: ˉ ˙ ˊ ˇ ˋ
        unsigned code;
    } kCases[] = {
        {"zhong1 中", 15, 2, 12, 1, 0xA4A4},    {"wu3 五 (J 3)", 0, 2, 0, 4, 0xA4AD},
        {"de, neutral 的", 5, 0, 3, 2, 0xAABA}, {"ren2 人", 18, 0, 10, 3, 0xA448},
        {"jiang1 將", 12, 1, 11, 1, 0xB14E},    {"er2 兒", 0, 0, 13, 3, 0xA8E0},
        {"nü3 女", 7, 3, 0, 4, 0xA46B},         {"zhi1 知 (no final)", 15, 0, 0, 1, 0xAABE},
        {"shuai4 帥", 17, 2, 5, 5, 0xABD3},     {"hong2 紅", 11, 2, 12, 3, 0xACF5},
    };
    for (const auto &c : kCases) {
        const std::vector<unsigned> got =
            Lookup(tab, 5 * c.initial + c.tone, 16 * c.medial + c.final);
        EXPECT_TRUE(AmongFirst(got, c.code, 8)) << c.what << ": " << got.size() << " candidates";
    }
    // The edge case of the phonetic input: J, 3 reads index entry 3 and looks for 0x20.
    EXPECT_EQ(Lookup(tab, 4, 0x20).front(), 0xA4ADu);
}

TEST_F(PhoneticTab, CompatibilityCodesReadLikeTheirCharacter) {
    // 0xC94A is U+FA0C, the compatibility form of 兀 (0xA461, wu4).
    const std::vector<unsigned> wu4 = Lookup(tab, 5 * 0 + 5, 0x20);
    EXPECT_NE(std::find(wu4.begin(), wu4.end(), 0xA461u), wu4.end());
    EXPECT_NE(std::find(wu4.begin(), wu4.end(), 0xC94Au), wu4.end());
}

// The file parses as the client reads it, fits its offsets, and reads every standard character.
TEST_F(PhoneticTab, EveryGroupParsesAndEveryCharacterIsThere) {
    EXPECT_EQ(U16(tab, 220), tab.size());
    std::set<unsigned> seen;
    for (int k = 0; k < 110; k++) {
        SCOPED_TRACE(k);
        const size_t begin = U16(tab, 2 * k), end = U16(tab, 2 * k + 2);
        ASSERT_LE(begin, end);
        ASSERT_LE(end, tab.size());
        std::set<int> records;
        size_t p = begin;
        while (p < end) {
            ASSERT_LT(tab[p], 0x40);
            EXPECT_TRUE(records.insert(tab[p]).second) << "record " << int(tab[p]) << " twice";
            size_t q = p + 1;
            while (q < end && tab[q] >= 0x40) q++;
            ASSERT_EQ((q - p - 1) % 2, 0u);
            ASSERT_GT(q - p - 1, 0u) << "empty record";
            for (size_t i = p + 1; i < q; i += 2) {
                ASSERT_GE(tab[i + 1], 0x40);
                seen.insert(tab[i] << 8 | tab[i + 1]);
            }
            p = q;
        }
    }
    int missing = 0;
    for (unsigned lead = 0xA4; lead <= 0xF9; lead++)
        for (unsigned trail = 0x40; trail <= 0xFE; trail++) {
            const unsigned code = lead << 8 | trail;
            const bool standard = (code <= 0xC67E || (code >= 0xC940 && code <= 0xF9D5)) &&
                                  (trail <= 0x7E || trail >= 0xA1);
            if (standard && !seen.count(code)) missing++;
        }
    EXPECT_EQ(missing, 0);
}

TEST(Pinyin, ConvertsToZhuyinSyllables) {
    const struct {
        const char *pinyin;
        bool ok;
        int initial, medial, final, tone;
    } kCases[] = {
        {"zhōng", true, 15, 2, 12, 1}, {"wǔ", true, 0, 2, 0, 4},    {"de", true, 5, 0, 3, 2},
        {"nǚ", true, 7, 3, 0, 4},      {"lüè", true, 8, 3, 4, 5},   {"xiōng", true, 14, 3, 12, 1},
        {"jú", true, 12, 3, 0, 3},     {"quán", true, 13, 3, 9, 3}, {"yún", true, 0, 3, 10, 3},
        {"yī", true, 0, 1, 0, 1},      {"yào", true, 0, 1, 7, 5},   {"yǒu", true, 0, 1, 8, 4},
        {"wèi", true, 0, 2, 6, 5},     {"wēng", true, 0, 2, 12, 1}, {"guī", true, 9, 2, 6, 1},
        {"liù", true, 8, 1, 8, 5},     {"dūn", true, 5, 2, 10, 1},  {"ér", true, 0, 0, 13, 3},
        {"zì", true, 19, 0, 0, 5},     {"shī", true, 17, 0, 0, 1},  {"ê̄", true, 0, 0, 4, 1},
        {"bō", true, 1, 0, 2, 1},      {"hm", false, 0, 0, 0, 0},   {"ńg", false, 0, 0, 0, 0},
        {"ḿ", false, 0, 0, 0, 0},      {"", false, 0, 0, 0, 0},
    };
    for (const auto &c : kCases) {
        Syllable s;
        ASSERT_EQ(PinyinToSyllable(c.pinyin, s), c.ok) << c.pinyin;
        if (!c.ok) continue;
        EXPECT_EQ(s.initial, c.initial) << c.pinyin;
        EXPECT_EQ(s.medial, c.medial) << c.pinyin;
        EXPECT_EQ(s.final, c.final) << c.pinyin;
        EXPECT_EQ(s.tone, c.tone) << c.pinyin;
    }
}

// Unihan's readings: kMandarin with its Taiwan value first, else the next field that has any.
TEST(Pinyin, UnihanReadingsTakeTheTaiwanValueFirst) {
    PhoneticReport rep;
    const auto r = UnihanReadings({0x4E7E, 0x4E2D, 0x5140}, rep);
    ASSERT_EQ(r.count(0x4E7E), 1u); // 乾: kMandarin "qián gān"
    ASSERT_EQ(r.at(0x4E7E).size(), 2u);
    EXPECT_EQ(r.at(0x4E7E)[0].initial, 9); // gān first
    EXPECT_EQ(r.at(0x4E7E)[1].initial, 13);
    ASSERT_EQ(r.count(0x4E2D), 1u);
    EXPECT_EQ(r.at(0x4E2D).size(), 1u); // only kMandarin's zhōng, not kHanyuPinyin's zhòng too
    ASSERT_EQ(r.count(0x5140), 1u);
    EXPECT_EQ(r.at(0x5140)[0].tone, 5);
}

} // namespace

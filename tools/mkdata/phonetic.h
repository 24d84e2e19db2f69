// Interface of the phonetic index: readings of the Big5 characters by initial, medial, final, tone.
#pragma once

#include "codes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A syllable as the index counts it: initial 0..21, medial 0..3, final 0..13,
// tone 1..5 in the order ˉ ˙ ˊ ˇ ˋ.
struct Syllable {
    int initial = 0;
    int medial = 0;
    int final = 0;
    int tone = 0;
};

// Converts one pinyin reading with tone marks (UTF-8, such as "zhōng" or "lüè"); false for a
// syllable that has no Zhuyin spelling (such as "hm" or "ng").
bool PinyinToSyllable(const std::string &pinyin, Syllable &out);

// What went into the index.
struct PhoneticReport {
    int chewing_characters = 0; // characters with readings from libchewing
    int unihan_characters = 0;  // characters with readings from Unihan only
    int without_reading = 0;    // standard characters with no reading anywhere
    int entries = 0;            // character-reading pairs in the index
    int unconverted = 0;        // Unihan readings without a Zhuyin spelling
};

// Readings from Unihan of the wanted characters, from the first of kMandarin (its Taiwan value
// first), kHanyuPinlu, kXHC1983, kHanyuPinyin that gives any.
std::unordered_map<uint32_t, std::vector<Syllable>>
UnihanReadings(const std::unordered_set<uint32_t> &wanted, PhoneticReport &rep);

// phonetic.tab: 111 16-bit group offsets (group k = 5 x initial + tone - 1), then the groups.
std::vector<uint8_t> MakePhoneticTable(const Big5Table &big5, PhoneticReport &rep);

// The candidates of a syllable code, found as the client finds them: word0 = 5 x initial + tone,
// word1 = 16 x medial + final. Big5 codes, lead byte high.
std::vector<unsigned> PhoneticCandidates(const std::vector<uint8_t> &table, int word0, int word1);

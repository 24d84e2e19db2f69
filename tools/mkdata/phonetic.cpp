// The phonetic index from libchewing's Taiwan readings, with Unihan's for what libchewing lacks.
#include "phonetic.h"

#include "inputs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

// ---- Pinyin to Zhuyin ----

// A letter of a pinyin syllable with the tone its mark gives (0: none).
struct PinyinLetter {
    char letter; // a..z, 'v' for ü, 'E' for ê
    int tone;
};

static bool Letter(uint32_t u, PinyinLetter &out) {
    struct Marked {
        uint32_t u;
        char letter;
        int tone;
    };
    static const Marked kMarked[] = {
        {0x0101, 'a', 1}, {0x00E1, 'a', 2}, {0x01CE, 'a', 3}, {0x00E0, 'a', 4}, {0x0113, 'e', 1},
        {0x00E9, 'e', 2}, {0x011B, 'e', 3}, {0x00E8, 'e', 4}, {0x012B, 'i', 1}, {0x00ED, 'i', 2},
        {0x01D0, 'i', 3}, {0x00EC, 'i', 4}, {0x014D, 'o', 1}, {0x00F3, 'o', 2}, {0x01D2, 'o', 3},
        {0x00F2, 'o', 4}, {0x016B, 'u', 1}, {0x00FA, 'u', 2}, {0x01D4, 'u', 3}, {0x00F9, 'u', 4},
        {0x01D6, 'v', 1}, {0x01D8, 'v', 2}, {0x01DA, 'v', 3}, {0x01DC, 'v', 4}, {0x00FC, 'v', 0},
        {0x00EA, 'E', 0}, {0x1EBF, 'E', 2}, {0x1EC1, 'E', 4}, {0x1E3F, 'm', 2}, {0x0144, 'n', 2},
        {0x0148, 'n', 3}, {0x01F9, 'n', 4},
    };
    if (u >= 'a' && u <= 'z') {
        out = {char(u), 0};
        return true;
    }
    for (const Marked &m : kMarked)
        if (m.u == u) {
            out = {m.letter, m.tone};
            return true;
        }
    return false;
}

// Strips the tone, splits off the initial and looks up what remains in kRhymes. For "zhuāng" the
// letters are "zhuang" with tone 1; "zh" is initial 15, and "uang" gives medial 2 and final 11.
// out is written only on success, and malformed UTF-8 counts as a failed conversion.
bool PinyinToSyllable(const std::string &pinyin, Syllable &out) {
    std::vector<uint32_t> chars;
    try {
        chars = DecodeUtf8(reinterpret_cast<const unsigned char *>(pinyin.data()), pinyin.size());
    } catch (const std::exception &) {
        return false;
    }
    std::string s;
    int tone = 0;
    for (uint32_t u : chars) {
        PinyinLetter l;
        // A combining mark sets the tone and adds no letter. This covers ê with a macron, which
        // has no single code point: ê gives 'E' without tone, then U+0304 sets tone 1.
        if (u == 0x0304 || u == 0x0301 || u == 0x030C || u == 0x0300) { // combining marks
            tone = u == 0x0304 ? 1 : u == 0x0301 ? 2 : u == 0x030C ? 3 : 4;
            continue;
        }
        if (!Letter(u, l)) return false;
        s += l.letter;
        if (l.tone) tone = l.tone;
    }
    if (s.empty()) return false;

    static const char *const kInitials[] = {"b",  "p",  "m",  "f", "d", "t", "n",
                                            "l",  "g",  "k",  "h", "j", "q", "x",
                                            "zh", "ch", "sh", "r", "z", "c", "s"};
    // 0 means no initial; syllables spelled with y or w keep it.
    int initial = 0;
    std::string rest;
    if (s[0] == 'y') {
        // yu.. is ü.., yi.. is i.., y.. otherwise stands for i.
        const bool yu = s.compare(0, 2, "yu") == 0, yi = s.compare(0, 2, "yi") == 0;
        // Rewrites to the spelling kRhymes uses: "yuan" becomes "van", "yin" becomes "in", "yan"
        // becomes "ian" and "you" becomes "iou".
        rest = s.substr(yu || yi ? 2 : 1);
        rest.insert(rest.begin(), yu ? 'v' : 'i');
    } else if (s[0] == 'w') {
        // wu.. is u.., w.. otherwise stands for u.
        rest = s.substr(s.compare(0, 2, "wu") == 0 ? 2 : 1);
        // "wu" becomes "u", "wang" becomes "uang" and "wen" becomes "uen".
        rest.insert(rest.begin(), 'u');
    } else {
        size_t len = 0;
        // The longest match wins whatever the table order: once "zh" has set len to 2, "z" can't
        // replace it.
        for (int i = 0; i < 21; i++) {
            const std::string in = kInitials[i];
            if (in.size() > len && s.compare(0, in.size(), in) == 0) {
                initial = i + 1;
                len = in.size();
            }
        }
        rest = s.substr(len);
        // After j, q and x a written u means ü, so "juan" is looked up as "van".
        if (initial >= 12 && initial <= 14 && !rest.empty() && rest[0] == 'u') rest[0] = 'v';
        // Initials 15 to 21 may stand without a rhyme: "zhi" leaves an empty rest, which matches
        // the first row as medial 0, final 0. A bare consonant such as "m" is refused instead.
        if (initial >= 15 && rest == "i")
            rest.clear(); // zhi chi shi ri zi ci si
        else if (rest.empty())
            return false;
    }
    // Medials 1, 2 and 3 are i, u and ü, finals run from 1 to 13, and 0 means absent. Full and
    // shortened spellings share a pair: "ui" and "uei" are both 2, 6.
    struct Rhyme {
        const char *spelling;
        int medial, final;
    };
    static const Rhyme kRhymes[] = {
        {"", 0, 0},      {"a", 0, 1},    {"o", 0, 2},     {"e", 0, 3},     {"E", 0, 4},
        {"ai", 0, 5},    {"ei", 0, 6},   {"ao", 0, 7},    {"ou", 0, 8},    {"an", 0, 9},
        {"en", 0, 10},   {"ang", 0, 11}, {"eng", 0, 12},  {"er", 0, 13},   {"ong", 2, 12},
        {"i", 1, 0},     {"ia", 1, 1},   {"io", 1, 2},    {"ie", 1, 4},    {"iai", 1, 5},
        {"iao", 1, 7},   {"iu", 1, 8},   {"iou", 1, 8},   {"ian", 1, 9},   {"in", 1, 10},
        {"iang", 1, 11}, {"ing", 1, 12}, {"iong", 3, 12}, {"u", 2, 0},     {"ua", 2, 1},
        {"uo", 2, 2},    {"uai", 2, 5},  {"ui", 2, 6},    {"uei", 2, 6},   {"uan", 2, 9},
        {"un", 2, 10},   {"uen", 2, 10}, {"uang", 2, 11}, {"ueng", 2, 12}, {"v", 3, 0},
        {"ve", 3, 4},    {"vE", 3, 4},   {"van", 3, 9},   {"vn", 3, 10},   {"ue", 3, 4},
    };
    for (const Rhyme &r : kRhymes)
        if (rest == r.spelling) {
            // "ue" stands for "üe" only after n and l (nüe, lüe written without the dots).
            if (rest == "ue" && initial != 7 && initial != 8) return false;
            out.initial = initial;
            out.medial = r.medial;
            out.final = r.final;
            // Neutral takes number 2, so the second to fourth tones move up to 3..5.
            // PhoneToSyllable uses the same numbering, which lets readings from both sources meet
            // in one group.
            static const int kTone[5] = {2, 1, 3, 4, 5}; // none (neutral), 1st .. 4th
            out.tone = kTone[tone];
            return true;
        }
    return false;
}

// ---- libchewing ----

// One node of libchewing's index tree.
struct TreeNode {
    unsigned key;   // the phone of an inner node; 0 for a leaf
    unsigned first; // inner: first child; leaf: offset of the phrase in dictionary.dat
    unsigned end;   // inner: end of the children; leaf: frequency
};

// A node is an 8-byte little-endian record: a 16-bit key, then two 24-bit numbers. Child indexes
// come from the file itself, so the range is checked on every access.
static TreeNode Node(const std::vector<unsigned char> &tree, size_t i) {
    if (8 * i + 8 > tree.size()) throw std::runtime_error("index_tree.dat: node out of range");
    const unsigned char *b = &tree[8 * i];
    return {unsigned(b[0] | b[1] << 8), unsigned(b[2] | b[3] << 8 | b[4] << 16),
            unsigned(b[5] | b[6] << 8 | b[7] << 16)};
}

// A chewing phone: initial << 9 | medial << 7 | final << 3 | tone (0 first, 1 neutral,
// 2..4 second to fourth).
static bool PhoneToSyllable(unsigned phone, Syllable &out) {
    // Phone 1544 is 3 << 9 | 1 << 3: initial 3, medial 0, final 1, tone 0, which is "ma" in the
    // first tone. These fields are filled before the check below, so out is usable only when true
    // is returned.
    out.initial = int(phone >> 9);
    out.medial = int(phone >> 7) & 3;
    out.final = int(phone >> 3) & 15;
    const int tone = int(phone & 7);
    static const int kTone[5] = {1, 2, 3, 4, 5};
    // Must come before kTone is indexed, as three bits can hold a tone up to 7. A phone with
    // nothing but a tone is refused too.
    if (out.initial > 21 || out.final > 13 || tone > 4 || (phone >> 3) == 0) return false;
    out.tone = kTone[tone];
    return true;
}

// The readings of single characters, in libchewing's order (most frequent first under a phone).
struct Reading {
    Syllable syllable;
    uint32_t u;
};

// Looks only two levels down: the root's children are phones, and the leaves directly under a
// phone are the phrases of that one sound. Each leaf leads to a zero-terminated UTF-8 string in
// the dictionary. MakePhoneticTable keeps the order returned here when it lists characters.
static std::vector<Reading> ChewingReadings() {
    const std::vector<unsigned char> tree = ReadAll(kChewingTree);
    const std::vector<unsigned char> dict = ReadAll(kChewingDictionary);
    std::vector<Reading> out;
    const TreeNode root = Node(tree, 0);
    for (unsigned i = root.first; i < root.end; i++) {
        const TreeNode phone = Node(tree, i);
        Syllable syl;
        if (phone.key == 0 || !PhoneToSyllable(phone.key, syl)) continue;
        std::vector<std::pair<unsigned, uint32_t>> chars; // frequency, character
        for (unsigned j = phone.first; j < phone.end; j++) {
            const TreeNode leaf = Node(tree, j);
            // A child with a key leads on to longer phrases.
            if (leaf.key != 0) continue;
            if (leaf.first >= dict.size()) throw std::runtime_error("dictionary.dat: bad offset");
            size_t end = leaf.first;
            while (end < dict.size() && dict[end] != 0) end++;
            const std::vector<uint32_t> text = DecodeUtf8(&dict[leaf.first], end - leaf.first);
            if (text.size() == 1) chars.push_back({leaf.end, text[0]});
        }
        // Most frequent first; equal frequencies keep the tree's order.
        std::stable_sort(chars.begin(), chars.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &c : chars) out.push_back({syl, c.second});
    }
    return out;
}

// ---- Unihan ----

// Pinyin readings of one field's value, in the order given.
static std::vector<std::string> FieldReadings(const std::string &field, const std::string &value) {
    // Formats differ by field. "hǎo(12)" in kHanyuPinlu yields "hǎo", and the colon fields carry a
    // location first, so "1.2:hǎo,hào" yields both readings. In other fields each blank-separated
    // token is a reading.
    std::vector<std::string> out;
    std::istringstream in(value);
    std::string tok;
    while (in >> tok) {
        if (field == "kHanyuPinlu") {
            out.push_back(tok.substr(0, tok.find('(')));
        } else if (field == "kXHC1983" || field == "kHanyuPinyin") {
            const size_t colon = tok.find(':');
            if (colon == std::string::npos) continue;
            std::string list = tok.substr(colon + 1);
            size_t p = 0;
            // With the list "a,b" p goes 0, 2, 4 and the loop ends past the size of 3. Empty items
            // add nothing.
            while (p <= list.size()) {
                const size_t q = std::min(list.find(',', p), list.size());
                if (q > p) out.push_back(list.substr(p, q - p));
                p = q + 1;
            }
        } else {
            out.push_back(tok);
        }
    }
    // kMandarin: a second value is the Taiwan reading; it goes first.
    if (field == "kMandarin" && out.size() == 2) std::swap(out[0], out[1]);
    return out;
}

// Collects the four fields for the wanted characters in one pass over the text, then takes each
// character's readings from a single field, the earliest in kFields that yields a syllable.
// Characters with no usable reading are absent from the result.
std::unordered_map<uint32_t, std::vector<Syllable>>
UnihanReadings(const std::unordered_set<uint32_t> &wanted, PhoneticReport &rep) {
    static const char *const kFields[] = {"kMandarin", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin"};
    std::unordered_map<uint32_t, std::vector<std::string>> values[4];
    // Spares decompressing and scanning the file when nothing is wanted.
    if (wanted.empty()) return {};
    const std::vector<unsigned char> text = ReadBzip2(kUnihanReadings);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n') end++;
        const std::string line(text.begin() + long(pos), text.begin() + long(end));
        pos = end + 1;
        if (line.compare(0, 2, "U+") != 0) continue;
        // Without a first tab, t1 + 1 wraps to 0 and the second search is harmless; the next test
        // drops the line.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const uint32_t u = uint32_t(std::strtoul(line.c_str() + 2, nullptr, 16));
        if (!wanted.count(u)) continue;
        const std::string field = line.substr(t1 + 1, t2 - t1 - 1);
        for (int f = 0; f < 4; f++)
            if (field == kFields[f]) values[f][u] = FieldReadings(field, line.substr(t2 + 1));
    }
    std::unordered_map<uint32_t, std::vector<Syllable>> out;
    for (uint32_t u : wanted)
        for (int f = 0; f < 4; f++) {
            auto it = values[f].find(u);
            if (it == values[f].end()) continue;
            std::vector<Syllable> syls;
            for (const std::string &p : it->second) {
                Syllable s;
                if (PinyinToSyllable(p, s))
                    syls.push_back(s);
                else
                    rep.unconverted++;
            }
            // If every reading of a field fails to convert, the next field is tried. unconverted
            // therefore counts failures only in the fields tried.
            if (!syls.empty()) {
                out[u] = syls;
                break;
            }
        }
    return out;
}

// The character each compatibility ideograph stands for (UnicodeData's singleton mappings).
static std::unordered_map<uint32_t, uint32_t> Singletons(const std::unordered_set<uint32_t> &of) {
    std::unordered_map<uint32_t, uint32_t> out;
    const std::vector<unsigned char> data = ReadAll(kUnicodeData);
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = pos;
        while (end < data.size() && data[end] != '\n') end++;
        const std::string line(data.begin() + long(pos), data.begin() + long(end));
        pos = end + 1;
        const uint32_t u = uint32_t(std::strtoul(line.c_str(), nullptr, 16));
        if (!of.count(u)) continue;
        // Field 5 is the decomposition; a single code without a <tag> is a singleton.
        size_t p = 0;
        // Stops at the fifth semicolon, just before field 5. For "F900;CJK COMPATIBILITY
        // IDEOGRAPH-F900;Lo;0;L;8C48;" the field is "8C48", so U+F900 maps to U+8C48.
        for (int f = 0; f < 5 && p != std::string::npos; f++) p = line.find(';', p + 1);
        if (p == std::string::npos) continue;
        const std::string decomposition = line.substr(p + 1, line.find(';', p + 1) - p - 1);
        if (!decomposition.empty() && decomposition[0] != '<' &&
            decomposition.find(' ') == std::string::npos)
            out[u] = uint32_t(std::strtoul(decomposition.c_str(), nullptr, 16));
    }
    return out;
}

// ---- The index ----

constexpr int kGroups = 110; // 22 initials x 5 tones

std::vector<uint8_t> MakePhoneticTable(const Big5Table &big5, PhoneticReport &rep) {
    // The Big5 characters each reading source stands for: itself, and the compatibility
    // ideographs (such as 0xC94A for U+5140) that read like the character they stand for.
    std::unordered_set<uint32_t> han;
    // Codes below 0xA440 are symbols and get no reading.
    for (const auto &[code, u] : big5.to_unicode)
        if (code >= 0xA440) han.insert(u);
    const std::unordered_map<uint32_t, uint32_t> singles = Singletons(han);
    std::map<uint32_t, std::vector<unsigned>> codes_of; // reading source -> Big5 codes
    for (const auto &[code, u] : big5.to_unicode) {
        if (code < 0xA440) continue;
        auto s = singles.find(u);
        codes_of[s == singles.end() ? u : s->second].push_back(code);
    }
    // Makes the order of characters sharing a source independent of how to_unicode is iterated.
    for (auto &[u, codes] : codes_of) std::sort(codes.begin(), codes.end());

    // group -> (16 x medial + final) -> characters in offering order
    std::map<int, std::map<int, std::vector<unsigned>>> groups;
    // Codes that already have a reading; decides who needs Unihan and feeds the character count.
    std::set<unsigned> placed;
    auto add = [&](const Syllable &s, unsigned code) {
        // Initial 3 with tone number 4 (third tone) is group 5 * 3 + 4 - 1 = 18, and "a" is rhyme
        // 1. The rhyme is at most 16 * 3 + 13 = 61, below 0x40, which PhoneticCandidates relies on
        // to tell it from a Big5 byte.
        std::vector<unsigned> &list = groups[5 * s.initial + s.tone - 1][16 * s.medial + s.final];
        if (std::find(list.begin(), list.end(), code) == list.end()) {
            list.push_back(code);
            rep.entries++;
        }
        placed.insert(code);
    };
    for (const Reading &r : ChewingReadings()) {
        auto it = codes_of.find(r.u);
        if (it == codes_of.end()) continue;
        for (unsigned code : it->second) add(r.syllable, code);
    }
    // Taken before Unihan's readings are added, as those go into placed as well.
    rep.chewing_characters = int(placed.size());

    std::unordered_set<uint32_t> wanted;
    for (const auto &[u, codes] : codes_of)
        for (unsigned code : codes)
            if (!placed.count(code)) wanted.insert(u);
    const auto unihan = UnihanReadings(wanted, rep);
    for (const auto &[u, codes] : codes_of) {
        auto it = unihan.find(u);
        for (unsigned code : codes) {
            if (placed.count(code)) continue;
            if (it == unihan.end()) {
                if (IsStandardCharacter(code)) rep.without_reading++;
                continue;
            }
            // A character with several readings is entered under each syllable but counted once.
            for (const Syllable &s : it->second) add(s, code);
            rep.unihan_characters++;
        }
    }

    // The file opens with 111 offsets of 16 bits, 222 bytes, filled in as the groups are appended.
    // Group k runs from offset k to offset k + 1, so an empty group has two equal offsets.
    std::vector<uint8_t> file(2 * (kGroups + 1), 0);
    auto put16 = [&](int at, size_t v) {
        if (v > 0xFFFF) throw std::runtime_error("phonetic.tab outgrows its 16-bit offsets");
        file[size_t(at)] = uint8_t(v & 0xFF);
        file[size_t(at) + 1] = uint8_t(v >> 8);
    };
    for (int k = 0; k < kGroups; k++) {
        put16(2 * k, file.size());
        auto g = groups.find(k);
        if (g == groups.end()) continue;
        for (const auto &[rhyme, list] : g->second) {
            // A rhyme byte comes first, then its characters with the high byte first, unlike the
            // offsets. The map yields rhymes in ascending order.
            file.push_back(uint8_t(rhyme));
            for (unsigned code : list) {
                file.push_back(uint8_t(code >> 8));
                file.push_back(uint8_t(code & 0xFF));
            }
        }
    }
    // The extra offset closes the last group.
    put16(2 * kGroups, file.size());
    return file;
}

// Reads back what MakePhoneticTable wrote: word0 is the group number plus one, word1 the rhyme
// byte. For "ma" in the third tone they are 19 and 1, so k is 18 and the offsets lie at bytes 36
// to 39. An unknown group, a short table or an absent rhyme gives an empty list.
std::vector<unsigned> PhoneticCandidates(const std::vector<uint8_t> &table, int word0, int word1) {
    std::vector<unsigned> out;
    const int k = word0 - 1;
    if (k < 0 || k >= kGroups || table.size() < size_t(2 * (kGroups + 1))) return out;
    const size_t begin = table[2 * k] | table[2 * k + 1] << 8;
    const size_t end = std::min<size_t>(table[2 * k + 2] | table[2 * k + 3] << 8, table.size());
    // The scan goes byte by byte through characters too. Both bytes of a Big5 code are at least
    // 0x40, so a word1 below that can match only a rhyme byte.
    size_t p = begin;
    while (p < end && table[p] != word1) p++;
    if (p >= end) return out;
    size_t q = p + 1;
    // The next rhyme byte, being below 0x40, ends the list; q + 1 < end keeps a cut-off pair from
    // being read.
    while (q + 1 < end && table[q] >= 0x40) {
        out.push_back(unsigned(table[q]) << 8 | table[q + 1]);
        q += 2;
    }
    return out;
}

// The text of imported game files: the encoding found by byte-order mark, validity and, where
// both Chinese encodings fit, uchardet; Big5 for the library through OpenCC's simplified to
// traditional conversion.
#include "gamelibrary/import_text.h"

#include <cctype>

#include "platform/platform.h"
#include "platform/text.h"

std::string import_encoding;

namespace {

std::string Upper(const std::string &s) {
    std::string u = s;
    for (char &c : u) c = (char)std::toupper((unsigned char)c);
    return u;
}

// The iconv name of an encoding name as users write it; "" for an unknown one.
std::string IconvName(const std::string &name) {
    const std::string u = Upper(name);
    if (u == "UTF-8" || u == "UTF8") return "UTF-8";
    if (u == "GBK" || u == "GB2312" || u == "GB18030" || u == "CP936" || u == "EUC-CN")
        return "GB18030";
    if (u == "BIG5" || u == "BIG-5" || u == "CP950") return "CP950";
    if (u == "UTF-16" || u == "UTF16") return "UTF-16";
    if (u == "UTF-16LE" || u == "UTF-16BE") return u;
    return "";
}

bool ValidUtf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = plat::Utf8Length((uint8_t)s[i]);
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; k++)
            if (((uint8_t)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Big5 read as Big5 (code page 950, or plain Big5 where the C library lacks it).
bool FromBig5(const std::string &bytes, std::string *out) {
    return plat::ConvertToUtf8(bytes, "CP950", out) || plat::ConvertToUtf8(bytes, "BIG5", out);
}

// Of the two-byte characters, the share whose second byte is below 0x80: about two in five in
// Big5 text, next to none in GB text (its common characters all have a second byte of 0xA1 or
// more).
bool ShapedLikeBig5(const std::string &bytes) {
    size_t pairs = 0, low = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i++) {
        if ((uint8_t)bytes[i] < 0x81) continue;
        pairs++;
        if ((uint8_t)bytes[i + 1] < 0x80) low++;
        i++;
    }
    return pairs > 0 && low * 10 > pairs;
}

} // namespace

bool KnownEncoding(const std::string &name) {
    return !IconvName(name).empty();
}

ImportText DecodeImport(const std::string &bytes, const std::string &forced) {
    ImportText t;
    auto as = [&](const std::string &data, const char *iconv_name, const char *shown) {
        bool ok = std::string(iconv_name) == "CP950" ? FromBig5(data, &t.utf8)
                                                     : plat::ConvertToUtf8(data, iconv_name, &t.utf8);
        t.encoding = shown;
        if (!ok) t.error = std::string("the file is not valid ") + shown + " text";
        return t;
    };
    if (!forced.empty()) {
        const std::string name = IconvName(forced);
        if (name.empty()) {
            t.error = "unknown encoding " + forced;
            return t;
        }
        std::string data = bytes;
        if (name == "UTF-8" && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
        const char *shown = name == "CP950" ? "BIG5" : name.c_str();
        return as(data, name.c_str(), shown);
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return as(bytes.substr(3), "UTF-8", "UTF-8");
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return as(bytes.substr(2), "UTF-16LE", "UTF-16");
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return as(bytes.substr(2), "UTF-16BE", "UTF-16");
    if (ValidUtf8(bytes)) {
        t.utf8 = bytes;
        t.encoding = "UTF-8";
        return t;
    }
    std::string gb, big5;
    const bool is_gb = plat::ConvertToUtf8(bytes, "GB18030", &gb);
    const bool is_big5 = FromBig5(bytes, &big5);
    bool take_big5 = is_big5 && !is_gb;
    if (is_gb && is_big5) {
        const std::string guess = Upper(plat::GuessCharset(bytes));
        if (guess == "BIG5" || guess == "BIG-5")
            take_big5 = true;
        else if (guess == "GB18030" || guess == "GB2312" || guess == "GBK" || guess == "HZ-GB-2312")
            take_big5 = false;
        else
            take_big5 = ShapedLikeBig5(bytes);
    }
    if (take_big5) {
        t.utf8 = big5;
        t.encoding = "BIG5";
    } else if (is_gb) {
        t.utf8 = gb;
        t.encoding = "GB18030";
    } else {
        // Neither fits whole: Big5 with what it can not read left out, as the library reads it.
        t.utf8 = plat::Big5ToUtf8(bytes);
        t.encoding = "BIG5";
    }
    return t;
}

void MarkReport::Add(const std::string &place, int n) {
    if (n <= 0) return;
    count += n;
    for (const std::string &p : places)
        if (p == place) return;
    places.push_back(place);
}

std::string MarkReport::Text() const {
    if (count == 0) return "";
    std::string s = std::to_string(count) + (count == 1 ? " character" : " characters") +
                    " without a Big5 code " + (count == 1 ? "is" : "are") + " shown as \u25A1 (";
    for (size_t i = 0; i < places.size(); i++) s += (i ? ", " : "") + places[i];
    return s + ")";
}

std::string LibraryBig5(const std::string &utf8, bool simplified, int *marks) {
    auto convert = [](const std::string &text, int *missing) {
        std::string out;
        for (size_t i = 0; i < text.size();) {
            size_t n = plat::Utf8Length((uint8_t)text[i]);
            if (n == 0 || i + n > text.size()) n = 1;
            if (!plat::CharToBig5(std::string_view(text).substr(i, n), out)) {
                out += kNoBig5Mark;
                ++*missing;
            }
            i += n;
        }
        return out;
    };
    int missing = 0;
    std::string out = convert(utf8, &missing);
    if (missing > 0 || simplified) {
        missing = 0;
        out = convert(plat::SimplifiedToTraditional(utf8), &missing);
    }
    if (marks) *marks += missing;
    return out;
}

std::string NarrowWide(const std::string &utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = (uint8_t)utf8[i];
        if (c == 0xE3 && i + 2 < utf8.size() && (uint8_t)utf8[i + 1] == 0x80 &&
            (uint8_t)utf8[i + 2] == 0x80) {
            out += ' '; // U+3000
            i += 3;
            continue;
        }
        if (c == 0xEF && i + 2 < utf8.size()) {
            // U+FF01..U+FF5E: EF BC 81..BF and EF BD 80..9E.
            const uint8_t b = (uint8_t)utf8[i + 1], d = (uint8_t)utf8[i + 2];
            unsigned cp = 0;
            if (b == 0xBC && d >= 0x81 && d <= 0xBF) cp = 0xFF00 + (d - 0x80);
            if (b == 0xBD && d >= 0x80 && d <= 0x9E) cp = 0xFF40 + (d - 0x80);
            if (cp) {
                out += (char)(cp - 0xFF00 + 0x20);
                i += 3;
                continue;
            }
        }
        out += (char)c;
        i++;
    }
    return out;
}

// Conversion between the desktop's characters (UTF-8) and the program's (Big5), through iconv.
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "platform/platform.h"

namespace plat {

namespace {

// A conversion opened once: Big5 as code page 950 (with the common extensions) when the C
// library knows it, else plain Big5.
iconv_t Open(bool to_big5) {
    const char *big5_names[] = {"CP950", "BIG5"};
    for (const char *name : big5_names) {
        iconv_t cd = to_big5 ? iconv_open(name, "UTF-8") : iconv_open("UTF-8", name);
        if (cd != (iconv_t)-1) return cd;
    }
    return (iconv_t)-1;
}

iconv_t ToBig5() {
    static iconv_t cd = Open(true);
    return cd;
}

iconv_t FromBig5() {
    static iconv_t cd = Open(false);
    return cd;
}

// Converts one whole character; false when iconv cannot. One conversion at a time: the
// descriptors are shared, and readers on several threads convert too.
bool ConvertOne(iconv_t cd, std::string_view in, std::string &out) {
    if (cd == (iconv_t)-1) return false;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = buf;
    size_t ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0) return false;
    if (iconv(cd, nullptr, nullptr, &op, &ol) == (size_t)-1) return false;
    out.append(buf, (size_t)(op - buf));
    return op != buf;
}

} // namespace

size_t Utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool CharToBig5(std::string_view utf8_char, std::string &out) {
    if (utf8_char.size() == 1 && (uint8_t)utf8_char[0] < 0x80) {
        out += utf8_char[0];
        return true;
    }
    std::string big5;
    if (!ConvertOne(ToBig5(), utf8_char, big5) || big5.size() != 2) return false;
    out += big5;
    return true;
}

std::string Utf8ToBig5(const std::string &utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = Utf8Length((uint8_t)utf8[i]);
        if (n == 0 || i + n > utf8.size()) { // not UTF-8: the byte is dropped
            i++;
            continue;
        }
        CharToBig5(std::string_view(utf8).substr(i, n), out);
        i += n;
    }
    return out;
}

std::string Big5ToUtf8(const std::string &big5) {
    std::string out;
    size_t i = 0;
    while (i < big5.size()) {
        uint8_t b = (uint8_t)big5[i];
        if (b < 0x80) {
            out += (char)b;
            i++;
            continue;
        }
        // A lead byte and a trail byte of 0x40 or more make one character; anything else
        // (a lone high byte, a character iconv does not know) is dropped.
        if (i + 1 < big5.size() && (uint8_t)big5[i + 1] >= 0x40) {
            ConvertOne(FromBig5(), std::string_view(big5).substr(i, 2), out);
            i += 2;
        } else {
            i++;
        }
    }
    return out;
}

std::string TextScreenBytes(std::string_view text, bool terminal) {
    static const char *const arrows_utf8[4] = {"\u2191", "\u2193", "\u2192", "\u2190"};
    static const char arrows_ascii[4] = {'^', 'v', '>', '<'};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = (uint8_t)text[i];
        if (b >= 0x80) {
            // Only a whole Big5 character passes: a lead byte 0xA1..0xF9 and a trail byte
            // 0x40..0x7E or 0xA1..0xFE. Any other byte (the C1 controls among them, raw or as
            // UTF-8) is replaced, as is a character without a UTF-8 form on a terminal.
            const uint8_t t = i + 1 < text.size() ? (uint8_t)text[i + 1] : 0;
            const bool whole =
                b >= 0xA1 && b <= 0xF9 && ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE));
            if (!whole) {
                out += '?';
                i++;
                continue;
            }
            if (!terminal) {
                out.append(text.substr(i, 2));
            } else {
                const std::string u = Big5ToUtf8(std::string(text.substr(i, 2)));
                out += u.empty() ? "?" : u;
            }
            i += 2;
            continue;
        }
        if (b >= 0x18 && b <= 0x1B) {
            if (terminal)
                out += arrows_utf8[b - 0x18];
            else
                out += arrows_ascii[b - 0x18];
        } else if ((b < 0x20 && b != '\n') || b == 0x7F) {
            out += '?';
        } else {
            out += (char)b;
        }
        i++;
    }
    return out;
}

} // namespace plat

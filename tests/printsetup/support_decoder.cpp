// The tests' reader of printer streams: every command checked against the forms the client
// may send, then drawn on a dot grid.
#include "support_decoder.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBlankDots = 18; // a blank at 10 characters an inch, 180 dots an inch

// Reads the stream once from front to back: i is the next unread byte, x and y the print position
// in dots, page the sheet being drawn. The string is held by reference and must outlive the
// parser.
struct Parser {
    explicit Parser(const std::string &bytes) : s(bytes) {}
    const std::string &s;
    size_t i = 0;
    Decoded out;
    DotPage page;
    int x = 0, y = 0;

    // Keeps the first error only and returns false, so that a caller can leave with it in one
    // statement.
    bool Fail(const std::string &why) {
        if (out.error.empty()) out.error = why + " at byte " + std::to_string(i);
        return false;
    }
    bool Expect(const char *bytes, size_t n) {
        // Compares by length, so zero bytes count too; a stream that ends too early compares
        // unequal instead of being read past its end.
        if (s.compare(i, n, bytes, n) != 0) return Fail("unexpected bytes");
        i += n;
        return true;
    }
    void Set(int px, int py) {
        if (px < 0 || py < 0) return;
        // The grid grows to the dots that are set. DotPage::Dot reads whatever lies outside it as
        // blank, so rows may differ in length.
        if ((int)page.rows.size() <= py) page.rows.resize((size_t)py + 1);
        auto &row = page.rows[(size_t)py];
        if ((int)row.size() <= px) row.resize((size_t)px + 1, false);
        row[(size_t)px] = true;
    }
    void Add(const std::string &name, long value, std::string data = "") {
        out.commands.push_back(PrinterCommand{name, value, std::move(data)});
    }
    void FormFeed() {
        Add("FF", 0);
        out.pages.push_back(std::move(page));
        // A moved-from page has no dependable content, so a fresh one is assigned before drawing
        // goes on.
        page = DotPage{};
        x = y = 0;
    }
    // 3 bytes a column, the top row in the most significant bit.
    void Columns(const std::string &data) {
        // x moves on with each column and keeps its place for the next graphics command, while y
        // stays on the band's top row. Bit 0x20 of a column's second byte lands in row y + 8 + 2.
        for (size_t c = 0; c < data.size() / 3; c++, x++)
            for (int b = 0; b < 3; b++)
                for (int k = 0; k < 8; k++)
                    if ((uint8_t)data[3 * c + (size_t)b] & (0x80 >> k)) Set(x, y + 8 * b + k);
    }

    bool DotMatrix(bool ibm) {
        while (i < s.size()) {
            const uint8_t c = (uint8_t)s[i];
            if (c == ' ') {
                i++;
                x += kBlankDots;
                Add("blank", 0);
            } else if (c == '\f') {
                i++;
                FormFeed();
            } else if (ibm && c == '\r') {
                // A carriage return is accepted only together with its line feed; the pair moves
                // down one band of 24 rows.
                if (!Expect("\r\n", 2)) return false;
                Add("CRLF", 0);
                x = 0;
                y += 24;
            } else if (!ibm && s.compare(i, 3, "\x1B*\x27") == 0) {
                i += 3;
                // The count's high byte must be zero, which limits a command to 255 columns.
                if (i + 2 > s.size() || s[i + 1] != 0) return Fail("ESC * count");
                const int n = (uint8_t)s[i];
                i += 2;
                if (i + 3 * (size_t)n > s.size()) return Fail("short graphics");
                std::string data = s.substr(i, 3 * (size_t)n);
                i += 3 * (size_t)n;
                Columns(data);
                Add("ESC*", n, data);
            } else if (!ibm && s.compare(i, 7, "\x1B$\0\0\x1BJ\x18", 7) == 0) {
                // The return to column 0 and the feed of 24 are accepted only as a pair but listed
                // as two commands. The compare is given the length 7 because the sequence contains
                // zero bytes.
                i += 7;
                Add("ESC$", 0);
                Add("ESCJ", 24);
                x = 0;
                y += 24;
            } else if (ibm && s.compare(i, 9, "\x1B[\\\x04\0\0\0\xB4\0", 9) == 0) {
                i += 9;
                // Units, line spacing and graphics have to follow one another in this order;
                // anything between them is an error.
                Add("IBMunits", 180);
                if (!Expect("\x1B\x33\x18", 3)) return false;
                Add("IBMspacing", 24);
                if (!Expect("\x1B[g", 3)) return false;
                if (i + 3 > s.size() || s[i + 1] != 0 || s[i + 2] != 0x0B)
                    return Fail("ESC [ g count");
                const int n = (uint8_t)s[i];
                i += 3;
                // The count includes the mode byte already passed, so n - 1 data bytes follow: a
                // count of 25 means 24 bytes, or 8 columns. A count of 0 is refused before the
                // subtraction can wrap around.
                if (n < 1 || i + (size_t)n - 1 > s.size()) return Fail("short graphics");
                std::string data = s.substr(i, (size_t)n - 1);
                i += (size_t)n - 1;
                Columns(data);
                Add("IBMgraphics", n, data);
            } else {
                return Fail("unknown byte " + std::to_string(c));
            }
        }
        return true;
    }

    // ESC * <group> <digits> <terminator>, one command each.
    bool Pcl() {
        // The vertical position last set, in units half as high as a raster row. Rows do not
        // advance it, so each row needs its own Y command or it is drawn over the one before.
        long cy = 0;
        bool raster = false;
        while (i < s.size()) {
            const uint8_t c = (uint8_t)s[i];
            if (c == '\f') {
                i++;
                FormFeed();
                continue;
            }
            if (c != 0x1B) return Fail("unknown byte " + std::to_string(c));
            // The literal is split because "\x1BE" would be read as one hexadecimal escape, E
            // being a hex digit.
            if (s.compare(i, 2,
                          "\x1B"
                          "E") == 0) {
                i += 2;
                Add("PCLreset", 0);
                continue;
            }
            if (i + 3 > s.size() || s[i + 1] != '*') return Fail("not ESC *");
            const char group = s[i + 2];
            i += 3;
            // The digits are kept as text, since the checks below depend on their form: exactly
            // "150", at least three digits, or none.
            std::string digits;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') digits += s[i++];
            if (i >= s.size()) return Fail("no terminator");
            const char t = s[i++];
            const long v = std::atol(digits.c_str());
            if (group == 't' && t == 'R' && digits == "150") {
                Add("PCLres", v);
            } else if (group == 'p' && (t == 'X' || t == 'Y') && digits.size() >= 3) {
                // X is only listed and does not shift the drawing; the digits go along as data, so
                // a test can look at their padding.
                Add(t == 'X' ? "PCLx" : "PCLy", v, digits);
                if (t == 'Y') cy = v;
            } else if (group == 'r' && t == 'A' && digits == "0") {
                raster = true;
                Add("PCLraster", 0);
            } else if (group == 'r' && t == 'B' && digits.empty()) {
                raster = false;
                Add("PCLend", 0);
            } else if (group == 'b' && t == 'W' && !digits.empty()) {
                if (!raster) return Fail("row outside raster graphics");
                if (i + (size_t)v > s.size()) return Fail("short row");
                std::string data = s.substr(i, (size_t)v);
                i += (size_t)v;
                // Each byte covers 8 dots from column 0. With Y at 96 the row is drawn at 96 / 2 =
                // 48.
                for (long b = 0; b < v; b++)
                    for (int k = 0; k < 8; k++)
                        if ((uint8_t)data[(size_t)b] & (0x80 >> k))
                            Set((int)(8 * b + k), (int)(cy / 2));
                Add("PCLrow", v, data);
            } else {
                return Fail(std::string("unknown command *") + group + digits + t);
            }
        }
        return true;
    }
};

} // namespace

int DotPage::Ink(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += Dot(x, y);
    return n;
}

Decoded DecodeStream(int kind, const std::string &bytes) {
    // The parser's answer is not needed here: an error stays in the result, along with the
    // commands and pages read before it.
    Parser p(bytes);
    if (kind == 1)
        p.Pcl();
    else
        p.DotMatrix(kind == 2);
    bool marked = false;
    for (const auto &row : p.page.rows)
        for (bool d : row) marked = marked || d;
    // What follows the last form feed becomes a page only if it has a dot, so a stream ending in a
    // form feed yields no extra blank page.
    if (marked) p.out.pages.push_back(std::move(p.page));
    return std::move(p.out);
}

// Printed pages: what the three printer languages put on paper, rebuilt as page bitmaps, and
// those pages written as a PDF (run-length encoded 1-bit images).
#include "printsetup/print_pages.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kMargin = 0.25; // inches from the sheet's top (and PCL's left) edge to dot 0

struct Sheet {
    double width_in, height_in; // inches
    double width_pt, height_pt; // PDF points
};
Sheet SheetOf(Paper paper) {
    if (paper == Paper::kLetter) return {8.5, 11.0, 612.0, 792.0};
    return {210 / 25.4, 297 / 25.4, 595.28, 841.89};
}

// Pages being drawn: the current one, and the finished ones.
class PageMaker {
  public:
    // left: inches from the sheet's left edge to the printer's dot 0.
    PageMaker(Paper paper, int dpi, double left) : paper_(paper), dpi_(dpi), left_(left) {}
    // Sets dot (x, y) of the current page, counted from the printer's origin.
    void Dot(int x, int y) {
        if (page_.bits.empty()) Fresh();
        x += (int)std::lround(left_ * dpi_);
        y += (int)std::lround(kMargin * dpi_);
        if (x < 0 || y < 0 || x >= page_.width || y >= page_.height) return;
        page_.bits[(size_t)y * page_.stride + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        marked_ = true;
    }
    // Eight dots down (the top one in the most significant bit) at column x from row y.
    void Column(int x, int y, uint8_t byte) {
        for (int k = 0; k < 8; k++)
            if (byte & (0x80 >> k)) Dot(x, y + k);
    }
    void FormFeed() {
        if (page_.bits.empty()) Fresh();
        pages_.push_back(std::move(page_));
        page_ = PrintedPage{};
        marked_ = false;
    }
    bool Marked() const { return marked_; }
    void SetDpi(int dpi) {
        if (!marked_ && dpi > 0) {
            dpi_ = dpi;
            page_ = PrintedPage{};
        }
    }
    int Dpi() const { return dpi_; }
    std::vector<PrintedPage> Finish() {
        if (marked_) FormFeed();
        return std::move(pages_);
    }

  private:
    void Fresh() {
        const Sheet s = SheetOf(paper_);
        page_.dpi = dpi_;
        page_.width = (int)std::lround(s.width_in * dpi_);
        page_.height = (int)std::lround(s.height_in * dpi_);
        page_.stride = (page_.width + 7) / 8;
        page_.bits.assign((size_t)page_.stride * page_.height, 0);
    }
    Paper paper_;
    int dpi_;
    double left_;
    PrintedPage page_;
    bool marked_ = false;
    std::vector<PrintedPage> pages_;
};

// A byte of the job, or 0 past its end.
struct Reader {
    const std::string &s;
    size_t i = 0;
    bool More() const { return i < s.size(); }
    uint8_t Next() { return i < s.size() ? (uint8_t)s[i++] : 0; }
    int Word() { // little-endian 16 bits
        const int lo = Next();
        return lo | Next() << 8;
    }
};

// Epson ESC/P (kind 0) and IBM Proprinter (kind 2) graphics at 180 dots per inch.
std::vector<PrintedPage> DecodeDotMatrix(const std::string &bytes, Paper paper, bool ibm) {
    constexpr int kDpi = 180;
    PageMaker pages(paper, kDpi, 0.0); // the blanks before each band make the left margin
    Reader in{bytes};
    int x = 0, y = 0;
    int line = 30;      // line spacing in dots (1/6 inch)
    int vertical = 216; // IBM: units per inch of the line spacing command
    auto graphics = [&](int columns, int bytes_per_column) {
        for (int c = 0; c < columns && in.More(); c++, x++) {
            for (int b = 0; b < bytes_per_column; b++) {
                const uint8_t byte = in.Next();
                pages.Column(x, y + 8 * b, byte);
            }
        }
    };
    while (in.More()) {
        const uint8_t c = in.Next();
        if (c == '\f') {
            pages.FormFeed();
            x = y = 0;
        } else if (c == '\r') {
            x = 0;
        } else if (c == '\n') {
            y += line;
        } else if (c == 0x1B) {
            const uint8_t k = in.Next();
            if (!ibm && k == '*') {
                const int mode = in.Next();
                const int n = in.Word();
                graphics(n, mode >= 32 ? 3 : 1);
            } else if (!ibm && k == '$') {
                x = in.Word() * kDpi / 60;
            } else if (k == 'J') {
                y += in.Next() * kDpi / (ibm ? 216 : 180);
            } else if (k == '3') {
                const int n = in.Next();
                line = ibm ? n * kDpi / vertical : n;
            } else if (k == '@') {
                x = 0;
                line = 30;
            } else if (ibm && k == '[') {
                const uint8_t what = in.Next();
                const int n = in.Word();
                if (what == 'g' && n > 0) {
                    const int mode = in.Next();
                    graphics((n - 1) / (mode == 11 ? 3 : 1), mode == 11 ? 3 : 1);
                } else if (what == '\\' && n == 4) {
                    in.Word();
                    const int units = in.Word();
                    if (units > 0) vertical = units;
                } else {
                    for (int i = 0; i < n; i++) in.Next();
                }
            }
        } else if (c >= ' ') {
            x += kDpi / 10; // a character at 10 per inch
        }
    }
    return pages.Finish();
}

// PCL: raster rows at the resolution of ESC * t # R, positions in 1/300 inch.
std::vector<PrintedPage> DecodePcl(const std::string &bytes, Paper paper) {
    int dpi = 75; // raster resolution
    PageMaker pages(paper, dpi, kMargin);
    Reader in{bytes};
    long cx = 0, cy = 0; // cursor in 1/300 inch
    long raster_x = 0;   // dots from the left edge where raster rows start
    bool raster = false;
    while (in.More()) {
        const uint8_t c = in.Next();
        if (c == '\f') {
            pages.FormFeed();
            cx = cy = 0;
            raster = false;
            continue;
        }
        if (c != 0x1B) continue;
        const uint8_t p = in.Next();
        if (p == 'E') { // reset: a page with marks comes out
            if (pages.Marked()) pages.FormFeed();
            cx = cy = 0;
            raster = false;
            dpi = 75;
            continue;
        }
        if (p < 0x21 || p > 0x2F) continue;
        const uint8_t group = in.Next();
        // Values with their terminators, combined while the terminator is lower case.
        for (;;) {
            std::string value;
            uint8_t t = in.Next();
            while (t && (std::isdigit(t) || t == '-' || t == '+' || t == '.')) {
                value += (char)t;
                t = in.Next();
            }
            if (!t) break;
            const long v = std::atol(value.c_str());
            const char end = (char)std::toupper(t);
            if (p == '*' && group == 't' && end == 'R') {
                dpi = v > 0 ? (int)v : 75;
                pages.SetDpi(dpi);
            } else if (p == '*' && group == 'p' && end == 'X') {
                cx = v;
            } else if (p == '*' && group == 'p' && end == 'Y') {
                cy = v;
            } else if (p == '*' && group == 'r' && end == 'A') {
                raster = true;
                raster_x = v == 1 ? cx * dpi / 300 : 0;
            } else if (p == '*' && group == 'r' && (end == 'B' || end == 'C')) {
                raster = false;
            } else if (p == '*' && group == 'b' && end == 'W') {
                if (!raster) { // a row without a start begins raster graphics at the margin
                    raster = true;
                    raster_x = 0;
                }
                const long row = cy * pages.Dpi() / 300;
                for (long i = 0; i < v && in.More(); i++) {
                    const uint8_t byte = in.Next();
                    for (int k = 0; k < 8; k++)
                        if (byte & (0x80 >> k)) pages.Dot((int)(raster_x + 8 * i + k), (int)row);
                }
                cy += 300 / (dpi > 0 ? dpi : 75);
            } else if (t >= 0x40 && t <= 0x5E) {
                // Any other command: its data bytes, if it announces some, are passed over.
                if (end == 'W')
                    for (long i = 0; i < v && in.More(); i++) in.Next();
            }
            if (t >= 0x40 && t <= 0x5E) break; // upper case ends the command
        }
    }
    return pages.Finish();
}

// PDF's RunLengthDecode form of the bytes.
void RunLength(const uint8_t *data, size_t n, std::string &out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && data[i + run] == data[i]) run++;
        if (run >= 2) {
            out += (char)(257 - run);
            out += (char)data[i];
            i += run;
            continue;
        }
        size_t lit = 1; // a literal stretch ends where a run of two begins
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && data[i + lit] == data[i + lit + 1]))
            lit++;
        out += (char)(lit - 1);
        out.append((const char *)data + i, lit);
        i += lit;
    }
    out += (char)128;
}

} // namespace

Paper PaperSetting() {
    const char *v = std::getenv("XQ_PAPER");
    if (!v) return Paper::kA4;
    std::string s(v);
    for (char &c : s) c = (char)std::tolower((unsigned char)c);
    return s == "letter" ? Paper::kLetter : Paper::kA4;
}

std::vector<PrintedPage> DecodePrinterJob(int kind, const std::string &bytes, Paper paper) {
    if (kind == 1) return DecodePcl(bytes, paper);
    return DecodeDotMatrix(bytes, paper, kind == 2);
}

std::string PagesToPdf(const std::vector<PrintedPage> &pages, Paper paper) {
    const Sheet sheet = SheetOf(paper);
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets; // of objects 1, 2, ...
    auto object = [&](const std::string &body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto stream = [](const std::string &dict, const std::string &data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    char box[80];
    std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", sheet.width_pt, sheet.height_pt);
    std::string kids;
    for (size_t i = 0; i < pages.size(); i++) kids += std::to_string(3 + 3 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); i++) {
        const PrintedPage &p = pages[i];
        const size_t content = 4 + 3 * i, image = 5 + 3 * i;
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
               " /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>" +
               " /Contents " + std::to_string(content) + " 0 R >>");
        char draw[120];
        std::snprintf(draw, sizeof draw, "q %.2f 0 0 %.2f 0 0 cm /Im0 Do Q", sheet.width_pt,
                      sheet.height_pt);
        object(stream("", draw));
        std::string data;
        RunLength(p.bits.data(), p.bits.size(), data);
        object(stream("/Type /XObject /Subtype /Image /Width " + std::to_string(p.width) +
                          " /Height " + std::to_string(p.height) +
                          " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]"
                          " /Filter /RunLengthDecode",
                      data));
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

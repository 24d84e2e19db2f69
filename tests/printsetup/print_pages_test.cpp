// Printed pages: the client's decoding of each printer language against the tests' own, page
// cuts, the PDF's structure and images, and PNG pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "printsetup/print_pages.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "support_decoder.h"
#include "support_printing.h"

namespace {

class PrintPages : public ::testing::Test {
  protected:
    void SetUp() override { ResetPrinting(); }
    void TearDown() override { LeavePrinting(); }
};

// Both readers see the same dots; the page puts them a quarter inch from the top (and, for
// PCL, from the left edge: the dot-matrix blanks make their own margin).
TEST_F(PrintPages, TheClientsDecodingAgreesWithTheTests) {
    GAME *gp = NewGame();
    Shuffle(gp, 90);
    setup.prn_current_board = setup.prn_header = 1;
    for (int kind : {kEpson, kHP, kCanon}) {
        SCOPED_TRACE(kind);
        const std::string job = JobOf(gp, kind);
        Decoded want = DecodeStream(kind, job);
        ASSERT_EQ(want.error, "");
        std::vector<PrintedPage> got = DecodePrinterJob(kind, job, Paper::kA4);
        ASSERT_EQ(got.size(), want.pages.size());
        const int dpi = kind == kHP ? 150 : 180;
        const int ox = kind == kHP ? 38 : 0, oy = kind == kHP ? 38 : 45;
        for (size_t n = 0; n < got.size(); n++) {
            EXPECT_EQ(got[n].dpi, dpi);
            int ink = 0;
            for (int y = 0; y < got[n].height; y++)
                for (int x = 0; x < got[n].width; x++) ink += got[n].Dot(x, y);
            int want_ink = 0;
            const DotPage &p = want.pages[n];
            for (int y = 0; y < (int)p.rows.size(); y++)
                for (int x = 0; x < (int)p.rows[(size_t)y].size(); x++)
                    if (p.Dot(x, y)) {
                        want_ink++;
                        ASSERT_TRUE(got[n].Dot(x + ox, y + oy)) << x << ", " << y;
                    }
            EXPECT_EQ(ink, want_ink);
            EXPECT_GT(ink, 1000);
        }
    }
}

TEST_F(PrintPages, PagesAreCutAtFormFeeds) {
    const std::string mark = std::string("\x1B*\x27\x01\x00", 5) + "\xFF\xFF\xFF";
    struct Case {
        std::string job;
        size_t pages;
    };
    const Case cases[] = {
        {mark, 1},                        // a last page without a form feed
        {mark + "\f", 1},                 //
        {mark + "\f" + mark, 2},          //
        {mark + "\f\f" + mark + "\f", 3}, // a blank page fed is a page
        {"", 0},                          // nothing printed, no page
        {"   \r\n", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DecodePrinterJob(kEpson, c.job, Paper::kA4).size(), c.pages);
    }
    // PCL: its reset brings out a page with marks; a bare reset none.
    const std::string row = "\x1B*t150R\x1B*r0A\x1B*b1W\x80";
    EXPECT_EQ(DecodePrinterJob(kHP,
                               row + "\x1B"
                                     "E",
                               Paper::kA4)
                  .size(),
              1u);
    EXPECT_EQ(DecodePrinterJob(kHP,
                               row + "\f\x1B"
                                     "E",
                               Paper::kA4)
                  .size(),
              1u);
    EXPECT_EQ(DecodePrinterJob(kHP,
                               "\x1B"
                               "E\x1B"
                               "E",
                               Paper::kA4)
                  .size(),
              0u);
}

// Reads object n's dictionary and stream from the PDF through its cross-reference table.
struct Pdf {
    std::string s;
    std::vector<size_t> offsets;
    explicit Pdf(std::string bytes) : s(std::move(bytes)) {
        const size_t start = std::stoul(s.substr(s.rfind("startxref\n") + 10));
        EXPECT_EQ(s.compare(start, 5, "xref\n"), 0);
        size_t at = s.find('\n', start + 5) + 1; // past "0 N"
        const int count = std::atoi(s.c_str() + s.find(' ', start + 5) + 1);
        for (int i = 0; i < count; i++, at += 20) offsets.push_back(std::stoul(s.substr(at, 10)));
    }
    std::string Object(int n) const {
        const size_t at = offsets[(size_t)n];
        const std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(s.compare(at, head.size(), head), 0) << "object " << n;
        return s.substr(at + head.size(), s.find("\nendobj", at) - at - head.size());
    }
    static std::string Stream(const std::string &object) {
        const size_t len = std::stoul(object.substr(object.find("/Length ") + 8));
        return object.substr(object.find("stream\n") + 7, len);
    }
};

std::string UnRunLength(const std::string &in) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        const int n = (uint8_t)in[i++];
        if (n == 128) break;
        if (n < 128) {
            out += in.substr(i, (size_t)n + 1);
            i += (size_t)n + 1;
        } else {
            out.append((size_t)(257 - n), in[i++]);
        }
    }
    return out;
}

TEST_F(PrintPages, PdfDocument) {
    GAME *gp = NewGame();
    Shuffle(gp, 250); // two pages
    for (Paper paper : {Paper::kA4, Paper::kLetter}) {
        const std::vector<PrintedPage> pages = DecodePrinterJob(kHP, JobOf(gp, kHP), paper);
        ASSERT_EQ(pages.size(), 2u);
        Pdf pdf(PagesToPdf(pages, paper));
        EXPECT_EQ(pdf.s.substr(0, 9), "%PDF-1.4\n");
        EXPECT_EQ(pdf.s.substr(pdf.s.size() - 6), "%%EOF\n");
        ASSERT_EQ(pdf.offsets.size(), 9u); // the free entry, catalog, pages, 3 a page
        EXPECT_NE(pdf.Object(1).find("/Type /Catalog /Pages 2 0 R"), std::string::npos);
        EXPECT_NE(pdf.Object(2).find("/Kids [3 0 R 6 0 R ] /Count 2"), std::string::npos);
        const std::string box = paper == Paper::kA4 ? "[0 0 595.28 841.89]" : "[0 0 612.00 792.00]";
        for (int n = 0; n < 2; n++) {
            EXPECT_NE(pdf.Object(3 + 3 * n).find("/MediaBox " + box), std::string::npos);
            const std::string image = pdf.Object(5 + 3 * n);
            EXPECT_NE(image.find("/Width " + std::to_string(pages[(size_t)n].width) + " /Height " +
                                 std::to_string(pages[(size_t)n].height)),
                      std::string::npos);
            EXPECT_NE(image.find("/BitsPerComponent 1 /Decode [1 0] /Filter /RunLengthDecode"),
                      std::string::npos);
            const std::string bits = UnRunLength(Pdf::Stream(image));
            ASSERT_EQ(bits.size(), pages[(size_t)n].bits.size());
            EXPECT_EQ(std::memcmp(bits.data(), pages[(size_t)n].bits.data(), bits.size()), 0);
        }
        EXPECT_EQ(pages[0].width, paper == Paper::kA4 ? 1240 : 1275);
    }
}

TEST_F(PrintPages, PaperSetting) {
    unsetenv("XQ_PAPER");
    EXPECT_EQ(PaperSetting(), Paper::kA4);
    setenv("XQ_PAPER", "LETTER", 1);
    EXPECT_EQ(PaperSetting(), Paper::kLetter);
    setenv("XQ_PAPER", "a4", 1);
    EXPECT_EQ(PaperSetting(), Paper::kA4);
}

TEST_F(PrintPages, PngPage) {
    PrintedPage p;
    p.width = 21;
    p.height = 3;
    p.stride = 3;
    p.dpi = 180;
    p.bits.assign(9, 0);
    p.bits[3 + 2] = 0x08; // dot (20, 1)
    ASSERT_TRUE(plat::SaveBitmapPng("p.png", p.width, p.height, p.bits.data(), p.stride, p.dpi));
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng("p.png", rgb, w, h));
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 21; x++)
            EXPECT_EQ(rgb[(size_t)(3 * (21 * y + x))], x == 20 && y == 1 ? 0 : 255) << x << y;
    EXPECT_FALSE(plat::SaveBitmapPng("/nonexistent-dir/p.png", 1, 1, p.bits.data(), 1, 180));
}

} // namespace

// Interface of the printed pages: a print job's bytes of any printer kind decoded into 1-bit
// pages of the paper, and the pages as a PDF file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The paper of the decoded pages.
enum class Paper { kA4, kLetter };

// One page at the printer's resolution, the whole sheet: 1 = black, most significant bit
// leftmost, rows of stride bytes.
struct PrintedPage {
    int width = 0, height = 0; // dots
    int stride = 0;            // bytes a row
    int dpi = 0;               // dots per inch, across and down
    std::vector<uint8_t> bits;
    bool Dot(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (bits[(size_t)y * stride + x / 8] & (0x80 >> (x % 8)));
    }
};

// The paper setting: XQ_PAPER "letter" (any case), else A4.
Paper PaperSetting();
// Decodes the bytes of a job for the printer kind (0 Epson ESC/P, 1 PCL, 2 IBM Proprinter):
// pages end at form feeds (and at PCL's reset after marks); a last page without a form feed
// counts when it holds a dot. Graphics land where the printer puts them on the sheet.
std::vector<PrintedPage> DecodePrinterJob(int kind, const std::string &bytes, Paper paper);
// The pages as a PDF document: one image a page filling a sheet of the paper.
std::string PagesToPdf(const std::vector<PrintedPage> &pages, Paper paper);

// Interface of the tests' own reader of the three printer languages: a strict parser that
// accepts only the commands the client may send, lists them, and draws what they print.
#pragma once

#include <string>
#include <vector>

// One command of the stream: its name ("ESC*", "ESC$", "ESCJ", "blank", "FF", "CRLF",
// "IBMunits", "IBMspacing", "IBMgraphics", "PCLreset", "PCLres", "PCLx", "PCLy",
// "PCLraster", "PCLrow", "PCLend"), its number (columns, value, count) and its data bytes.
struct PrinterCommand {
    std::string name;
    long value = 0;
    std::string data;
};

// A page as the printer's dot grid from its origin (dot-matrix: the band's first column after
// the blanks is at 18 dots a blank); row y, column x.
struct DotPage {
    std::vector<std::vector<bool>> rows;
    bool Dot(int x, int y) const {
        return y >= 0 && y < (int)rows.size() && x >= 0 && x < (int)rows[(size_t)y].size() &&
               rows[(size_t)y][(size_t)x];
    }
    int Ink(int x1, int y1, int x2, int y2) const; // dots set in the box (inclusive)
};

struct Decoded {
    std::string error; // the first byte the parser did not accept ("" when all did)
    std::vector<PrinterCommand> commands;
    std::vector<DotPage> pages; // cut at form feeds; the last one even without
};

// kind: 0 Epson ESC/P, 1 PCL, 2 IBM Proprinter.
Decoded DecodeStream(int kind, const std::string &bytes);

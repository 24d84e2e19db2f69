// The help files of the help button: lines the output window shows whole, and Big5 kept whole.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Longest line in bytes: the window cuts at 79 ASCII bytes or 78 bytes of Big5, so 76 leaves
// room, and a line is read in one piece (89 characters at a time).
constexpr size_t kMaxLine = 76;

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Big5Lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool Big5Trail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// The first fault of a help text, or "" when it has none. With big5 false only printable
// ASCII is allowed; with big5 true also two-byte Big5 characters, never cut at a line end.
std::string HelpFault(const std::string &text, bool big5) {
    if (text.empty()) return "empty file";
    if (text.back() != '\n') return "last line without LF";
    size_t line = 1, len = 0;
    auto where = [&] { return "line " + std::to_string(line) + ": "; };
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = text[i];
        if (c == '\n') {
            line++, len = 0;
            continue;
        }
        if (c == '\r') return where() + "CR";
        if (c == '\t') return where() + "tab";
        if (c >= 0x80) {
            if (!big5) return where() + "byte above ASCII";
            if (!Big5Lead(c)) return where() + "not a Big5 lead byte";
            if (i + 1 >= text.size() || text[i + 1] == '\n')
                return where() + "Big5 character cut at the line end";
            if (!Big5Trail(text[i + 1])) return where() + "not a Big5 trail byte";
            i++, len += 2;
        } else if (c < 0x20 || c == 0x7F) {
            return where() + "control byte";
        } else {
            len++;
        }
        if (len > kMaxLine) return where() + "longer than 76 bytes";
    }
    return "";
}

TEST(HelpFaultTest, FindsEachFault) {
    const std::string bg = "\xA4\xA4\xA4\xE5"; // two Big5 characters
    struct Case {
        std::string text;
        bool big5;
        std::string fault;
    } cases[] = {
        {"", false, "empty file"},
        {"help\n", false, ""},
        {"help", false, "last line without LF"},
        {"one\r\ntwo\n", false, "line 1: CR"},
        {"one\n\ttwo\n", false, "line 2: tab"},
        {"bell\a\n", false, "line 1: control byte"},
        {std::string(76, 'x') + "\n", false, ""},
        {std::string(77, 'x') + "\n", false, "line 1: longer than 76 bytes"},
        {bg + "\n", false, "line 1: byte above ASCII"},
        {"ok " + bg + "\n\n", true, ""},
        {std::string(72, 'x') + bg + "\n", true, ""},
        {std::string(73, 'x') + bg + "\n", true, "line 1: longer than 76 bytes"},
        {"x\xA4\n", true, "line 1: Big5 character cut at the line end"},
        {"x\xA4", true, "last line without LF"},
        {"\x80\x40\n", true, "line 1: not a Big5 lead byte"},
        {"\xA4\x30\n", true, "line 1: not a Big5 trail byte"},
        {"\xA4\x7F\n", true, "line 1: not a Big5 trail byte"},
        {"\xA4\x5C\n", true, ""}, // a trail byte that looks like a backslash is fine
    };
    for (const Case &c : cases)
        EXPECT_EQ(HelpFault(c.text, c.big5), c.fault) << '"' << c.text << '"';
}

TEST(HelpFilesTest, EnglishHelpIsPlainAsciiThatFitsTheWindow) {
    std::string text = ReadAll(XQ_SOURCE_DIR "/data/XQCLIENT.TXT");
    EXPECT_EQ(HelpFault(text, false), "");
}

TEST(HelpFilesTest, ChineseHelpIsWholeBig5ThatFitsTheWindow) {
    std::string text = ReadAll(XQ_SOURCE_DIR "/data/XQCLIENT.BG5");
    EXPECT_EQ(HelpFault(text, true), "");
    // It is the Chinese text, not a copy of the English one.
    size_t big5_bytes = 0;
    for (unsigned char c : text) big5_bytes += c >= 0x80;
    EXPECT_GT(big5_bytes, text.size() / 4);
}

} // namespace

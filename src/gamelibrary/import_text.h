// Interface of the text of imported game files: the encoding a file is in, found and turned into
// UTF-8, and UTF-8 text turned into the library's Big5 with simplified characters written
// traditional and a visible mark for what Big5 can not hold.
#pragma once

#include <string>
#include <vector>

// The encoding every imported file is read in when set (xqbook's --encoding): "GBK",
// "GB18030", "BIG5", "UTF-8", "UTF-16", ...; empty: found from the bytes.
extern std::string import_encoding;

// An imported file's text.
struct ImportText {
    std::string utf8;     // the text in UTF-8, byte-order mark removed
    std::string encoding; // what it was read as: "UTF-8", "GB18030", "BIG5", "UTF-16"
    std::string error;    // why it could not be read ("" when it was)
};

// Reads bytes as text: in forced (an encoding name) when given, else by their byte-order mark,
// else UTF-8 when they are valid UTF-8, else GB18030 or Big5 by which of them they are valid
// in, and when both, as uchardet and the bytes' own shape tell.
ImportText DecodeImport(const std::string &bytes, const std::string &forced);
// True when the name is an encoding --encoding takes.
bool KnownEncoding(const std::string &name);

constexpr const char *kNoBig5Mark = "\xA1\xBC"; // "□": a character Big5 has no code for

// The characters that were written as kNoBig5Mark, and where.
struct MarkReport {
    int count = 0;
    std::vector<std::string> places; // "Red", "a remark after move 12", ... (each once)
    void Add(const std::string &place, int n);
    // "2 characters without a Big5 code are shown as □ (Red, Event)", "" when none (UTF-8).
    std::string Text() const;
};

// UTF-8 text as Big5 for the library: text with characters Big5 can not hold (simplified ones)
// is first written traditional (all of it when simplified is true: the file's encoding holds
// simplified text); what still has no code becomes kNoBig5Mark, counted in *marks.
std::string LibraryBig5(const std::string &utf8, bool simplified, int *marks);
// The text with the full-width forms of ASCII (U+FF01..U+FF5E) and the ideographic space
// written as ASCII, as moves and numbers written in full width mean the same.
std::string NarrowWide(const std::string &utf8);

// The files of a book: paths, reading an index whole, writing a file whole through a
// temporary file, and cutting names without splitting a Big5 character.
#include "gamelibrary/book_files.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shared/big5_cut.h"

std::string BookDir(unsigned book) {
    char s[16];
    std::snprintf(s, sizeof s, "book.%03u", book);
    return s;
}

std::string IndexPath(unsigned book) {
    return BookDir(book) + "/name";
}

std::string GamePath(unsigned book, unsigned game) {
    char s[32];
    std::snprintf(s, sizeof s, "book.%03u/game.%03u", book, game);
    return s;
}

std::string BookTempPath(unsigned book) {
    return BookDir(book) + "/write.tmp";
}

unsigned RecordCount(size_t length) {
    if (length < (size_t)kTitleBytes) return 0;
    size_t n = (length - kTitleBytes) / kRecordBytes;
    return n > (size_t)kMaxBookGames ? (unsigned)kMaxBookGames : (unsigned)n;
}

uint8_t IndexState(unsigned book, std::string *why) {
    const std::string path = IndexPath(book);
    long size = plat::FileSize(path.c_str());
    if (size <= 0) return kNoBook; // missing or empty: no book (yet)
    std::string text;
    uint8_t state = kBookGood;
    if (size > kIndexReadLimit) {
        state = kBookDamaged;
        text = path + " is damaged: " + std::to_string(size) + " bytes is too long.";
    } else if (size < kTitleBytes) {
        state = kBookDamaged;
        text = path + " is damaged: " + std::to_string(size) + " bytes, less than a title.";
    } else if (plat::ReadOnlyFile(path.c_str())) {
        state = kBookReadOnly;
        text = path + " is read-only: the book is not changed.";
    }
    if (why) *why = text;
    return state;
}

std::string PartialRecordNote(unsigned book, size_t length) {
    if (length < (size_t)kTitleBytes) return "";
    const size_t whole = (length - kTitleBytes) / kRecordBytes;
    const size_t extra = (length - kTitleBytes) % kRecordBytes;
    if (extra == 0) return "";
    return IndexPath(book) + " ends in " + std::to_string(extra) +
           " bytes of a record cut short: its " + std::to_string(whole) +
           " whole records are read (xqbook repair mends it).";
}

void CutPartialRecord(std::string *bytes) {
    if (bytes->size() < (size_t)kTitleBytes) return;
    bytes->resize((size_t)kTitleBytes +
                  (bytes->size() - (size_t)kTitleBytes) / kRecordBytes * kRecordBytes);
}

IndexFile ReadIndexFile(unsigned book) {
    IndexFile f;
    f.state = IndexState(book, &f.why);
    if (f.state == kNoBook) return f;
    const std::string path = IndexPath(book);
    const long size = plat::FileSize(path.c_str());
    if (size > kIndexReadLimit) return f;
    if (!ReadWhole(path, &f.bytes, kIndexReadLimit) || (long)f.bytes.size() != size) {
        f.state = kBookDamaged;
        f.why = path + " can not be read.";
    }
    if (f.state != kBookDamaged) f.note = PartialRecordNote(book, f.bytes.size());
    return f;
}

bool WriteDirect(const std::string &path, const std::string &bytes, std::string *why) {
    FILE *fp = std::fopen(plat::NativePath(path.c_str()).c_str(), "wb");
    bool ok = fp != nullptr;
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), bytes.size(), 1, fp) == 1;
    if (fp && std::fclose(fp) != 0) ok = false;
    if (!ok) {
        if (fp) plat::Remove(path.c_str());
        if (why) *why = "Can not write " + path + ".";
    }
    return ok;
}

bool WriteWhole(const std::string &path, const std::string &temp, const std::string &bytes,
                std::string *why) {
    std::string native = plat::NativePath(temp.c_str());
    FILE *fp = std::fopen(native.c_str(), "wb");
    bool ok = fp != nullptr;
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), bytes.size(), 1, fp) == 1;
    if (fp && std::fclose(fp) != 0) ok = false;
    if (ok) ok = plat::ReplaceFile(temp.c_str(), path.c_str());
    if (!ok) {
        if (fp) plat::Remove(temp.c_str());
        if (why) *why = "Can not write " + path + ".";
    }
    return ok;
}

bool ReadWhole(const std::string &path, std::string *out, long limit) {
    long size = plat::FileSize(path.c_str());
    if (size < 0 || size > limit) return false;
    FILE *fp = std::fopen(plat::NativePath(path.c_str()).c_str(), "rb");
    if (!fp) return false;
    out->resize((size_t)size);
    size_t got = size ? std::fread(out->data(), 1, out->size(), fp) : 0;
    std::fclose(fp);
    out->resize(got);
    return got == (size_t)size;
}

size_t WholeLength(const char *s, size_t max) {
    return (size_t)Big5Prefix(s, max > 0x7FFFFFFF ? 0x7FFFFFFF : (int)max);
}

void CutText(char *dst, const char *src, size_t max) {
    size_t n = WholeLength(src, max);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

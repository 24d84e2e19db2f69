// mkdata: writes the font and data files the client reads, and the glyph tables it is built
// with, from fonts and data in Debian's packages; optionally a contact sheet of it all.
#include "kit.h"
#include "sheet.h"
#include "tables.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

// Reads the options, builds the whole kit in memory, then writes the outputs that were asked for.
// Bad or absent options end with status 2 before any work, an exception with 1, success with 0.
// Data and source files go through WriteFile, while WriteSheet receives the kit and the sheet's
// path. The counts gathered in the kit's reports are printed last.
static void Usage() {
    std::fprintf(stderr, "usage: mkdata [--share DIR] [--source FILE.cpp] [--sheet FILE.png]\n"
                         "  --share   write the font and data files into DIR (fonts in DIR/fonts)\n"
                         "  --source  write the C++ source of the built-in glyph tables\n"
                         "  --sheet   write a contact sheet of every font and table\n");
}

// Writes the file whole, through a temporary name, so a failed run leaves no half file.
static void WriteFile(const std::string &path, const void *data, size_t size) {
    const std::filesystem::path p(path);
    // A bare file name has an empty parent path and needs no directory.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    const std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + tmp);
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose runs whether or not fwrite succeeded, and it flushes buffered bytes, so a full disk
    // may show only here.
    if (std::fclose(f) != 0 || !ok) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + tmp);
    }
    // The temporary name lies in the same directory, so this is a rename within one file system
    // that replaces an older file.
    std::filesystem::rename(tmp, path);
}

int main(int argc, char **argv) {
    std::string share, source, sheet;
    for (int i = 1; i < argc; i++) {
        // An option in last place has no value and falls through to the usage text: "--share"
        // alone returns 2.
        const bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--share") && has_value) {
            share = argv[++i];
        } else if (!std::strcmp(argv[i], "--source") && has_value) {
            source = argv[++i];
        } else if (!std::strcmp(argv[i], "--sheet") && has_value) {
            sheet = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    if (share.empty() && source.empty() && sheet.empty()) {
        Usage();
        return 2;
    }
    try {
        // Everything is generated even for a single output, so a generator that throws stops the
        // run before any file is written.
        const KitData kit = MakeKit();
        if (!share.empty())
            for (const OutputFile &out : OutputFiles(kit)) {
                WriteFile(share + "/" + out.name, out.data->data(), out.data->size());
                std::printf("mkdata: %-18s %7zu bytes\n", out.name.c_str(), out.data->size());
            }
        if (!source.empty()) {
            const std::string text = TableSource(kit.font8x16, kit.piece_names, kit.remarks);
            WriteFile(source, text.data(), text.size());
        }
        if (!sheet.empty()) WriteSheet(kit, sheet);
        const PhoneticReport &p = kit.report_phonetic;
        std::printf("mkdata: phonetic: %d characters from libchewing, %d from Unihan, %d without "
                    "reading, %d entries\n",
                    p.chewing_characters, p.unihan_characters, p.without_reading, p.entries);
        // The move font has no missing count because MakeMoveFont throws when a glyph is absent.
        const int missing = kit.report15.missing + kit.report24.missing + kit.report_ascii.missing;
        const int clipped = kit.report15.clipped + kit.report24.clipped + kit.report_ascii.clipped +
                            kit.report_move.clipped;
        if (missing || clipped)
            std::printf("mkdata: %d code positions without glyph, %d dots clipped\n", missing,
                        clipped);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        CloseFreeType();
        return 1;
    }
    CloseFreeType();
    return 0;
}

// Reading the kit's input files.
#include "inputs.h"

#include <bzlib.h>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

// Turns an Input into a checked path, its raw bytes or its decompressed bytes. ReadBzip2 goes
// through ReadAll, and ReadAll through Need, so an absent file is reported with the package to
// install before anything is opened. These failures are thrown as std::runtime_error, and a caller
// gets either the whole content or an exception.
std::string Need(const Input &in) {
    struct stat st;
    if (stat(in.path, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error(std::string("missing ") + in.path + " (install package " +
                                 in.package + ")");
    return in.path;
}

std::vector<unsigned char> ReadAll(const Input &in) {
    const std::string path = Need(in);
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    // fread returns 0 both at end of file and on error; the flag that tells them apart must be
    // read before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw std::runtime_error("cannot read " + path);
    return data;
}

std::vector<unsigned char> ReadBzip2(const Input &in) {
    const std::vector<unsigned char> packed = ReadAll(in);
    bz_stream bz{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2: cannot start for " + std::string(in.path));
    std::vector<unsigned char> out;
    std::vector<char> chunk(1 << 20);
    bz.next_in = reinterpret_cast<char *>(const_cast<unsigned char *>(packed.data()));
    bz.avail_in = unsigned(packed.size());
    int rc = BZ_OK;
    // Each pass offers the full 1 MiB chunk and keeps only the part that was filled. A completely
    // filled chunk can mean more output is pending, even with no input left.
    while (rc == BZ_OK) {
        bz.next_out = chunk.data();
        bz.avail_out = unsigned(chunk.size());
        rc = BZ2_bzDecompress(&bz);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - bz.avail_out));
        if (rc == BZ_OK && bz.avail_in == 0 && bz.avail_out != 0) break; // truncated input
    }
    BZ2_bzDecompressEnd(&bz);
    if (rc != BZ_STREAM_END) throw std::runtime_error("bzip2: damaged " + std::string(in.path));
    return out;
}

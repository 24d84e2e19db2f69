// Fuzzes the opening explorer's index file: a sound file of a small book, cut and with bytes
// changed as the input says, is given to a query; the counts must still be the book's own
// (a damaged file is never trusted) and nothing may stop the program or read outside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_start.h"
#include "gamelibrary/book_files.h"
#include "gamelibrary/explorer_index.h"
#include "gamemodel/board_tables.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string sound;           // the index file as made from the book
ExplorerStats start, second; // the true counts of the start and of the position after H2-E2
uint64_t start_key, second_key;

void WriteBytes(const std::string &path, const std::string &bytes) {
    if (FILE *fp = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), bytes.size(), 1, fp);
        std::fclose(fp);
    }
}

std::string ReadBytes(const std::string &path) {
    std::string out;
    ReadWhole(path, &out, 1L << 24);
    return out;
}

bool Same(const ExplorerStats &a, const ExplorerStats &b) {
    if (a.position.games != b.position.games || a.position.red != b.position.red ||
        a.moves.size() != b.moves.size())
        return false;
    for (size_t i = 0; i < a.moves.size(); i++)
        if (a.moves[i].move != b.moves[i].move || a.moves[i].games != b.moves[i].games ||
            a.moves[i].black != b.moves[i].black || a.moves[i].draw != b.moves[i].draw)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartHeadless("xq-fuzz-explorer");
    fs::remove_all("explorer");
    fs::remove_all("book.000");
    fs::create_directories("book.000");
    const char *games[] = {
        "GAME\r\nSUBJECT a\r\nRESULT  1-0\r\nSTART\r\nH2-E2\r\nH9-G7\r\nH0-G2\r\n",
        "GAME\r\nSUBJECT b\r\nRESULT  0-1\r\nSTART\r\nH2-E2\r\nB9-C7\r\n",
        "GAME\r\nSUBJECT c\r\nRESULT  draw\r\nSTART\r\nH0-G2\r\nH9-G7\r\nBB\r\nB0-C2\r\nBE\r\n",
    };
    std::string index(kTitleBytes, '\0');
    for (int g = 0; g < 3; g++) {
        WriteBytes(plat::NativePath(GamePath(0, (unsigned)g).c_str()), games[g]);
        index += std::string((size_t)kRecordBytes, '\0');
    }
    WriteBytes(plat::NativePath(IndexPath(0).c_str()), index);
    uint8_t board[90];
    std::memcpy(board, init_state, sizeof board);
    start_key = PositionKey(board, 1);
    start = ExplorerQuery(start_key, false);
    const int h2 = 7 * 9 + 7, e2 = 7 * 9 + 4; // H2 and E2
    board[e2] = board[h2];
    board[h2] = 0;
    second_key = PositionKey(board, 0);
    second = ExplorerQuery(second_key, false);
    sound = ReadBytes("explorer/000.idx");
    if (start.position.games != 3 || second.position.games != 2 || sound.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The first two bytes cut the file (0xFFFF keeps it whole); then pairs of an offset and a
    // value to exclusive-or there.
    std::string bytes = sound;
    if (size >= 2) {
        const size_t cut = (size_t)data[0] << 8 | data[1];
        if (cut < bytes.size()) bytes.resize(cut);
        for (size_t i = 2; i + 1 < size; i += 2)
            if (!bytes.empty()) bytes[data[i] * 7u % bytes.size()] ^= (char)data[i + 1];
    }
    WriteBytes("explorer/000.idx", bytes);
    if (!Same(ExplorerQuery(start_key, false), start)) std::abort();
    if (!Same(ExplorerQuery(second_key, false), second)) std::abort();
    return 0;
}

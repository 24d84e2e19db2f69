// Fuzzes the import of other programs' game files: any bytes as XQF, as DhtmlXQ or PGN text in
// any encoding; every game text they give is read into a free game record and freed again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_start.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/dhtmlxq.h"
#include "gamelibrary/game_text.h"
#include "gamelibrary/import_text.h"
#include "gamelibrary/pgn.h"
#include "gamelibrary/xqf.h"
#include "gamemodel/open_games.h"

namespace {
void NoErrorLine(const char *) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    StartHeadless("xq-fuzz-import");
    AllocateBookTables();
    no_echo_string = 1;
    show_error_hook = NoErrorLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    std::vector<ImportedText> games;
    // Read as XQF whatever its first bytes (a header is at least 1024 bytes).
    std::string xqf = bytes;
    if (xqf.size() < kXqfHeaderBytes) xqf.resize(kXqfHeaderBytes, '\0');
    xqf[0] = 'X';
    xqf[1] = 'Q';
    games.push_back(XqfToGameText(xqf));
    const ImportText t = DecodeImport(bytes, "");
    if (t.error.empty()) {
        for (const ImportedText &g : DhtmlXqToGameText(t.utf8, t.encoding == "GB18030"))
            games.push_back(g);
        for (const ImportedText &g : PgnTextToGameText(t.utf8, t.encoding == "GB18030"))
            games.push_back(g);
    }
    for (const ImportedText &g : games) {
        if (g.text.empty()) continue;
        GAME *gp = AllocGame();
        if (!gp) __builtin_trap(); // a record was not given back
        if (LoadGameText(gp, g.text)) FreeGame(gp);
    }
    return 0;
}

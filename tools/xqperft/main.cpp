// xqperft [--divide] "FEN" DEPTH: the number of legal move sequences of DEPTH from the position,
// counted with the client's own rules; --divide also gives the count under each first move.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamemodel/board_tables.h"
#include "gamemodel/fen.h"
#include "gamemodel/game_record.h"
#include "gamemodel/perft.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: xqperft [--divide] \"FEN\" DEPTH\n");
    return 2;
}

// Square text of a square: file letter 'A'..'I', rank digit '9'..'0'.
void SquareText(int s, char *out) {
    out[0] = (char)('A' + col[s]);
    out[1] = (char)('9' - row[s]);
}

void PrintMove(const MOVE &mv, uint64_t count, void *) {
    char text[6] = {};
    SquareText(mv.f_pos, text);
    text[2] = '-';
    SquareText(mv.t_pos, text + 3);
    std::printf("%s: %llu\n", text, (unsigned long long)count);
}

} // namespace

int main(int argc, char **argv) {
    bool divide = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--divide") == 0) {
        divide = true;
        arg++;
    }
    if (argc - arg != 2) return Usage();
    char *end = nullptr;
    long depth = std::strtol(argv[arg + 1], &end, 10);
    if (end == argv[arg + 1] || *end || depth < 0 || depth > 20) return Usage();

    static GAME game;
    if (!ReadFen(&game, argv[arg])) {
        std::fprintf(stderr, "xqperft: not a position: %s\n", argv[arg]);
        return 2;
    }
    uint64_t total =
        divide ? PerftDivide(&game, (int)depth, PrintMove, nullptr) : Perft(&game, (int)depth);
    if (divide) std::printf("\n");
    std::printf("%llu\n", (unsigned long long)total);
    return 0;
}

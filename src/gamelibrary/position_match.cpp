// Position keys: one fixed random number per piece kind and square, and one for black to move,
// combined by exclusive or, so that a move changes the key by the numbers of the squares it
// touches.
#include "gamelibrary/position_match.h"

#include <array>

namespace {

constexpr int kKinds = 14; // piece glyph kinds: 7 black, 7 red

struct Table {
    std::array<std::array<uint64_t, kSquares>, kKinds> piece{};
    uint64_t black = 0;
};

// The numbers, from a fixed seed (splitmix64), the same in every run and program.
const Table &Numbers() {
    static const Table t = [] {
        Table n;
        uint64_t s = 0x9E3779B97F4A7C15ull;
        auto next = [&s] {
            uint64_t z = (s += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        for (auto &kind : n.piece)
            for (uint64_t &v : kind) v = next();
        n.black = next();
        return n;
    }();
    return t;
}

// The square's mirror image (file f becomes 8 - f).
int Mirror(int s) {
    return s + 8 - 2 * (s % 9);
}

uint64_t Of(int piece, int square) {
    if (piece <= 0 || piece > kPieces || square < 0 || square >= kSquares) return 0;
    return Numbers().piece[piece_font_kind[piece]][square];
}

} // namespace

PositionKeys KeysOf(const uint8_t board[kSquares], int side) {
    PositionKeys k;
    for (int s = 0; s < kSquares; s++) {
        if (!board[s]) continue;
        k.key ^= Of(board[s], s);
        k.mirrored ^= Of(board[s], Mirror(s));
    }
    if (side == kBlack) {
        k.key ^= Numbers().black;
        k.mirrored ^= Numbers().black;
    }
    return k;
}

void KeyedBoard::Start(const uint8_t start[kSquares], int to_move) {
    for (int s = 0; s < kSquares; s++) board[s] = start[s];
    side = to_move;
    keys = KeysOf(board, side);
}

void KeyedBoard::Move(int from, int to) {
    if (from < 0 || from >= kSquares || to < 0 || to >= kSquares || from == to) return;
    const int p = board[from], q = board[to];
    keys.key ^= Of(p, from) ^ Of(p, to) ^ Of(q, to) ^ Numbers().black;
    keys.mirrored ^= Of(p, Mirror(from)) ^ Of(p, Mirror(to)) ^
                     Of(q, Mirror(to)) ^ Numbers().black;
    board[to] = (uint8_t)p;
    board[from] = 0;
    side = 1 - side;
}

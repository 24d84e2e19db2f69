// The xqbook opening-book tests' helpers.
#include "support_xqbook.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/child_process.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/perft.h"

void XqbookDirTest::SetUp() {
    root_ = EnterTempDir();
    dir_ = root_ + "/work";
    std::filesystem::create_directory(dir_);
}

void XqbookDirTest::TearDown() {
    LeaveTempDir();
}

XqbookRun RunXqbook(const std::string &dir, const std::string &args) {
    const std::string out = dir + "/../zaduv-out.txt", err = dir + "/../zaduv-err.txt";
    const std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C '" + dir + "' " + args + " >'" +
                            out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

namespace {
std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}
} // namespace

std::string RandomGameText(std::mt19937 &rng, int half_moves, const std::string &remark) {
    uint8_t board[90];
    std::memcpy(board, init_state, sizeof board);
    std::string text = "GAME\r\nSUBJECT random\r\nSTART\r\n";
    for (int h = 0; h < half_moves; h++) {
        const int red = h % 2 == 0 ? 1 : 0;
        sta = board;
        FillPosit();
        NODE list[kMaxNode];
        const int n = LegalMoves(list, red);
        if (n == 0) break;
        // The first two half-moves from a few choices, so that games share openings.
        const MOVE m = list[h < 2 ? rng() % 2 : rng() % (unsigned)n].mv;
        board[m.t_pos] = board[m.f_pos];
        board[m.f_pos] = 0;
        text += SquareText(m.f_pos) + "-" + SquareText(m.t_pos) + "\r\n";
    }
    return text + "# " + remark + "\r\n";
}

std::map<std::string, std::string> TreeOf(const std::string &bytes) {
    std::map<std::string, std::string> tree;
    const size_t count = bytes.size() / 18;
    auto get = [&](size_t i, int at) {
        uint32_t u = 0;
        for (int k = 0; k < 4; k++) u |= (uint32_t)(uint8_t)bytes[18 * i + at + k] << (8 * k);
        return (int32_t)u;
    };
    std::vector<std::pair<int32_t, std::string>> todo;
    if (count) todo.push_back({get(0, 7), ""});
    while (!todo.empty() && tree.size() <= count) {
        auto [at, path] = todo.back();
        todo.pop_back();
        if (at <= 0 || at % 18 || (size_t)at / 18 >= count) continue;
        const size_t i = (size_t)at / 18;
        const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data()) + 18 * i;
        const std::string me = path + SquareText(p[0]) + SquareText(p[1]) + " ";
        const int score = (int16_t)(uint16_t)(p[15] | p[16] << 8);
        tree[me] = std::to_string(score) + " f" + std::to_string(p[17]);
        todo.push_back({get(i, 11), path});
        todo.push_back({get(i, 7), me});
    }
    return tree;
}

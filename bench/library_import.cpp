// Benchmark: 500 game text files of 80 moves imported into a book (as xqbook import and the
// book manager's Translate do), against copying the same files, in one run; the goal is at
// most 3 times the copy.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamelibrary/book_index.h"
#include "gamelibrary/game_import.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/notation.h"
#include "gamemodel/open_games.h"
#include "gamemodel/perft.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 500;
constexpr int kMoves = 80;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The text of a game of kMoves random legal moves from the initial position.
std::string RandomGame(std::mt19937 &rng, int number) {
    // A game that runs out of legal moves before kMoves is thrown away and a new one begun. The
    // generator has moved on by then, so the next attempt draws different moves.
    for (;;) {
        uint8_t board[kSquares];
        std::memcpy(board, init_state, kSquares);
        std::string text =
            "GAME\r\nTIME    0\t0\t0\t0\r\nSUBJECT bench game " + std::to_string(number) +
            "\r\nRESULT  Unknown\r\nRED     red player; 1500\r\nBLACK   black player; 1500\r\n"
            "DATE    2024-01-01\r\nPLACE   here\r\nSTART\r\n";
        int side = kRed, made = 0;
        for (; made < kMoves; made++) {
            // LegalMoves is given no board; the position reaches it through the global sta and
            // FillPosit, so both are set again after every move made below.
            sta = board;
            FillPosit();
            NODE list[kMaxNode];
            int n = LegalMoves(list, side);
            if (n == 0) break;
            const MOVE m = list[rng() % (unsigned)n].mv;
            char t[6];
            MoveSquareText(m, t);
            text += std::string(t) + "\r\n";
            // The moving piece overwrites the target square, which also carries out a capture. The
            // source square is cleared only afterwards, since its piece is still needed for the
            // copy.
            board[m.t_pos] = board[m.f_pos];
            board[m.f_pos] = 0;
            side = 1 - side;
        }
        if (made == kMoves) return text;
    }
}

void NoErrorLine(const char *) {}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    // An event script named in the caller's environment must not play into the measurement.
    unsetenv("XQ_EVENTS");
    fs::path dir = fs::temp_directory_path() /
                   ("xq-bench-import-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "games");
    // The relative paths used from here on, such as games/g000.txt and copy, resolve inside the
    // temporary directory.
    fs::current_path(dir);
    InitGraph();
    AllocateHistory();
    AllocateGames();
    AllocateBookTables();
    show_game = 0;
    no_echo_string = 1;
    show_error_hook = NoErrorLine;

    // The fixed seed yields the same games on every run, so results can be compared.
    std::mt19937 rng(12345);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "games/g%03d.txt", i);
        FILE *fp = std::fopen(name, "wb");
        std::string text = RandomGame(rng, i);
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
        files.push_back(name);
    }

    // Copying the files: the yardstick.
    fs::create_directory("copy");
    auto start = std::chrono::steady_clock::now();
    for (const std::string &f : files) fs::copy_file(f, "copy/" + fs::path(f).filename().string());
    const double copy = Seconds(start);

    // Importing them into book 0.
    mode = 1;
    book_no = 0;
    // SearchBook runs with mode at 1, and mode returns to 0 before the index is loaded. This
    // preparation stays outside the measured time.
    SearchBook();
    mode = 0;
    LoadIndex();
    // This sets the global name; the array called name in the loop above was local to it.
    name = game_name;
    start = std::chrono::steady_clock::now();
    int stored = 0;
    // One BeginImport and EndImport pair encloses the whole batch, and both calls count towards
    // the import time.
    BeginImport();
    for (const std::string &f : files) stored += ImportFile(f).stored;
    EndImport();
    const double import = Seconds(start);

    std::printf("import of %d game files of %d moves: %.3f s (%d stored)\n", kFiles, kMoves, import,
                stored);
    std::printf("copy of the same files:                %.3f s\n", copy);
    // A copy time of zero prints 0.00 instead of dividing by it. As an example, 0.025 s against
    // 0.010 s gives 2.50.
    std::printf("ratio import / copy: %.2f (goal: at most 3)\n", copy > 0 ? import / copy : 0.0);
    // The process steps out of the directory before deleting it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    // Success means that all 500 games were stored; the ratio is only reported.
    return stored == kFiles ? 0 : 1;
}

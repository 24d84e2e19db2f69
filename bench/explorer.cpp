// The opening explorer on 10,000 and 100,000 games of random play (a fixed seed; the first six
// half-moves from a few choices, so games share openings) in books of 500: the index made by
// xqbook index, its size, xqbook stats of the start position and of a position 20 half-moves
// deep, and the client's list of a position (in this process).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "gamelibrary/book_files.h"
#include "gamelibrary/explorer_index.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/perft.h"
#include "gamemodel/position.h"
#include "platform/platform.h"
#include "random_play.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHalfMoves = 80;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}

// Game g of random play, as square moves from the start.
std::vector<MOVE> RandomGame(unsigned seed, int g) {
    std::mt19937 rng(seed + (unsigned)g * 7919u);
    return RandomPlay(rng, kHalfMoves, 6);
}

// Writes `games` games into books of 500 in dir, as the client writes them (game files and
// index records); returns the first game's moves.
std::vector<MOVE> MakeLibrary(const std::string &dir, int games) {
    fs::create_directories(dir);
    const char *results[] = {"1-0", "0-1", "1/2-1/2", "Unknown"};
    const int books = (games + kMaxBookGames - 1) / kMaxBookGames;
    std::vector<std::thread> pool;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            for (int b = (int)t; b < books; b += (int)threads) {
                fs::create_directories(dir + "/" + BookDir((unsigned)b));
                std::string index(kTitleBytes, '\0');
                const int n = std::min(kMaxBookGames, games - b * kMaxBookGames);
                for (int k = 0; k < n; k++) {
                    const int g = b * kMaxBookGames + k;
                    const std::vector<MOVE> moves = RandomGame(20270104, g);
                    std::string text = "GAME\r\nSUBJECT random " + std::to_string(g) +
                                       "\r\nRESULT  " + results[g % 4] + "\r\nSTART\r\n";
                    for (const MOVE &m : moves)
                        text += SquareText(m.f_pos) + "-" + SquareText(m.t_pos) + "\r\n";
                    FILE *fp = std::fopen(
                        plat::NativePath((dir + "/" + GamePath((unsigned)b, (unsigned)k)).c_str())
                            .c_str(),
                        "wb");
                    std::fwrite(text.data(), text.size(), 1, fp);
                    std::fclose(fp);
                    MY_FILE r{};
                    std::snprintf(r.name, sizeof r.name, "random %d", g);
                    index.append(reinterpret_cast<const char *>(&r), sizeof r);
                }
                FILE *fp = std::fopen(
                    plat::NativePath((dir + "/" + IndexPath((unsigned)b)).c_str()).c_str(), "wb");
                std::fwrite(index.data(), index.size(), 1, fp);
                std::fclose(fp);
            }
        });
    for (std::thread &t : pool) t.join();
    return RandomGame(20270104, 0);
}

// Runs xqbook in dir with the arguments; the seconds of the best of `runs` runs.
double Xqbook(const std::string &dir, const std::string &args, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; i++) {
        const auto t0 = Clock::now();
        const std::string cmd =
            std::string(XQ_BUILD_DIR) + "/xqbook -C " + dir + " " + args + " >/dev/null";
        if (std::system(cmd.c_str()) != 0)
            std::printf("explorer: xqbook %s failed\n", args.c_str());
        best = std::min(best, Seconds(t0));
    }
    return best;
}

long long DirBytes(const std::string &dir) {
    long long n = 0;
    for (auto &e : fs::directory_iterator(dir)) n += (long long)e.file_size();
    return n;
}

void Measure(const std::string &top, int games) {
    const std::string dir = top + "/" + std::to_string(games);
    auto t0 = Clock::now();
    const std::vector<MOVE> first = MakeLibrary(dir, games);
    std::printf("explorer: %d games written in %.2f s\n", games, Seconds(t0));
    const double index = Xqbook(dir, "index", 1);
    const long long bytes = DirBytes(dir + "/explorer");
    std::printf("explorer: %d games: index made in %.3f s, %lld bytes (%.1f bytes a game)\n", games,
                index, bytes, (double)bytes / games);
    std::string line;
    for (int h = 0; h < 20 && h < (int)first.size(); h++)
        line.append(" ")
            .append(SquareText(first[h].f_pos))
            .append("-")
            .append(SquareText(first[h].t_pos));
    std::printf("explorer: %d games: stats of the start %.1f ms, 20 half-moves deep %.1f ms "
                "(best of 5, the process's start included)\n",
                games, 1000 * Xqbook(dir, "stats", 5), 1000 * Xqbook(dir, "stats" + line, 5));
    // The client's list of the position after the first half-move, in this process.
    fs::current_path(dir);
    GAME *gp = AllocGame();
    StartPosition(gp, 1);
    const MOVE &m = first[0];
    gp->state[m.t_pos] = gp->state[m.f_pos];
    gp->state[m.f_pos] = 0;
    gp->hand_no = 1;
    double best = 1e9;
    size_t rows = 0;
    for (int i = 0; i < 5; i++) {
        t0 = Clock::now();
        rows = ExplorerRowsOf(gp).size();
        best = std::min(best, Seconds(t0));
    }
    std::printf("explorer: %d games: the client's list of a position (%zu moves) %.1f ms\n", games,
                rows, 1000 * best);
    gp->use = 0;
    fs::current_path(top);
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::script_end = [] {};
    InitGraph();
    AllocateHistory();
    AllocateGames();
    const std::string top = (fs::temp_directory_path() / "xq-bench-explorer").string();
    fs::remove_all(top);
    fs::create_directories(top);
    Measure(top, 10000);
    Measure(top, 100000);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(top);
    return 0;
}

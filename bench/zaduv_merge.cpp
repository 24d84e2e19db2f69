// Merging games into the opening tree: 1,000 and 10,000 games of 80 half-moves made by random
// play from the start (a fixed seed; the first four half-moves from a few openings, so games
// share them), in books of 500 merged with xqbook merge all; against writing the same bytes in
// one run. Then the same books merged one run a book. Then the view opened at the root of the tree
// made; and the merge alone, in this process, of the same games held in game records.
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
#include "gamelibrary/zaduv_file.h"
#include "gamelibrary/zaduv_tree.h"
#include "gamelibrary/zaduv_view.h"
#include "gamemodel/board_tables.h"
#include "gamemodel/game_listing.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/perft.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHalfMoves = 80;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The legal moves of the side to move in board (red when red is 1).
std::vector<MOVE> LegalMovesOf(uint8_t *board, int red) {
    sta = board;
    FillPosit();
    NODE list[kMaxNode];
    const int n = LegalMoves(list, red);
    std::vector<MOVE> out;
    for (int i = 0; i < n; i++) out.push_back(list[i].mv);
    return out;
}

// Games of random play: each a list of moves (square pairs) from the initial position.
std::vector<std::vector<MOVE>> RandomGames(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<MOVE>> games;
    for (int g = 0; g < count; g++) {
        uint8_t board[90];
        std::memcpy(board, init_state, sizeof board);
        std::vector<MOVE> moves;
        for (int h = 0; h < kHalfMoves; h++) {
            std::vector<MOVE> legal = LegalMovesOf(board, h % 2 == 0 ? 1 : 0);
            if (legal.empty()) break;
            // The opening from a few choices; then any move.
            const size_t pick =
                h < 4 ? rng() % std::min<size_t>(3, legal.size()) : rng() % legal.size();
            const MOVE m = legal[pick];
            board[m.t_pos] = board[m.f_pos];
            board[m.f_pos] = 0;
            moves.push_back(m);
        }
        games.push_back(moves);
    }
    return games;
}

// The line's end valued as its last move's remark says, no questions.
int EndRemark(void *, const GbLineEnd &end, int *score) {
    *score = end.hand_no % 3 == 0 ? 30 : end.hand_no % 3 == 1 ? -10 : 1;
    return 1;
}

struct Run {
    double seconds;
    int32_t bytes;
    long added;
};

// Merges the games into a new book in dir.
Run MergeAll(const std::vector<std::vector<MOVE>> &games, const std::string &dir) {
    fs::create_directories(dir);
    fs::current_path(dir);
    fs::remove("Z-Aduv.dat");
    OpenGBook();
    long added = 0;
    const auto t0 = Clock::now();
    for (const auto &moves : games) {
        GAME *gp = CreateEditGame(0);
        gp->use = 1;
        for (const MOVE &m : moves)
            ForwardMove(gp, MOVE{gp->state[m.f_pos], m.f_pos, gp->state[m.t_pos], m.t_pos}, 0);
        added += GBMergeGame(gp, EndRemark, nullptr).added;
        gp->change = 0;
        FreeGame(gp);
    }
    GBFlush();
    const double s = Seconds(t0);
    return {s, gb_len, added};
}

std::string SquareText(int s) {
    return std::string(1, (char)('A' + s % 9)) + (char)('9' - s / 9);
}

// Writes the games as game text files into dir/in and imports them into books of 500 games
// in dir (xqbook import); the number of books.
int MakeBooks(const std::vector<std::vector<MOVE>> &games, const std::string &dir) {
    fs::create_directories(dir + "/in");
    const char *remarks[] = {"@*\xAC\xF5\xC0\x75", "@*\xB6\xC2\xC0\x75", "@*\xA5\xAD\xC3\xAD"};
    std::string files;
    int books = 0;
    for (size_t g = 0; g < games.size(); g++) {
        std::string text = "GAME\r\nSUBJECT random " + std::to_string(g) + "\r\nSTART\r\n";
        for (const MOVE &m : games[g])
            text += SquareText(m.f_pos) + "-" + SquareText(m.t_pos) + "\r\n";
        text += std::string("# ") + remarks[g % 3] + "\r\n";
        const std::string f = dir + "/in/" + std::to_string(g) + ".txt";
        FILE *fp = std::fopen(f.c_str(), "wb");
        std::fwrite(text.data(), text.size(), 1, fp);
        std::fclose(fp);
        files += " " + f;
        if ((g + 1) % 500 == 0 || g + 1 == games.size()) {
            const std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C " + dir + " import " +
                                    std::to_string(books++) + files + " >/dev/null";
            if (std::system(cmd.c_str()) != 0) std::printf("zaduv_merge: import failed\n");
            files.clear();
        }
    }
    fs::remove_all(dir + "/in");
    return books;
}

// Merges every book of dir with one xqbook merge all; the seconds.
double MergeAllBooks(const std::string &dir) {
    const auto t0 = Clock::now();
    const std::string cmd =
        std::string(XQ_BUILD_DIR) + "/xqbook -C " + dir + " merge all >/dev/null";
    if (std::system(cmd.c_str()) != 0) std::printf("zaduv_merge: merge failed\n");
    return Seconds(t0);
}

// Merges books 0 .. books - 1 of dir with xqbook merge, one run a book; the seconds.
double MergeBooks(const std::string &dir, int books) {
    const auto t0 = Clock::now();
    for (int b = 0; b < books; b++) {
        const std::string cmd = std::string(XQ_BUILD_DIR) + "/xqbook -C " + dir + " merge " +
                                std::to_string(b) + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::printf("zaduv_merge: merge failed\n");
    }
    return Seconds(t0);
}

std::string ReadBytes(const std::string &path) {
    std::string out;
    if (FILE *fp = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
        std::fclose(fp);
    }
    return out;
}

// Writes bytes in one run (18-byte records, flushed at the end).
double WriteSequentially(int32_t bytes, const std::string &path) {
    std::vector<uint8_t> rec(kGbItemSize, 7);
    const auto t0 = Clock::now();
    FILE *fp = std::fopen(path.c_str(), "wb");
    for (int32_t n = 0; n < bytes; n += kGbItemSize) std::fwrite(rec.data(), kGbItemSize, 1, fp);
    std::fclose(fp);
    return Seconds(t0);
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    plat::script_end = [] {};
    InitGraph();
    AllocateHistory();
    AllocateGames();
    InitialListing();
    show_game = 0;
    const std::string top = (fs::temp_directory_path() / "xq-bench-zaduv").string();
    fs::remove_all(top);
    const auto t0 = Clock::now();
    const std::vector<std::vector<MOVE>> games = RandomGames(10000, 20261223);
    std::printf("zaduv_merge: 10000 games of random play made in %.2f s\n", Seconds(t0));
    const std::vector<std::vector<MOVE>> first(games.begin(), games.begin() + 1000);
    // xqbook merge: books made first (not timed).
    const int small_books = MakeBooks(first, top + "/books-small");
    const int big_books = MakeBooks(games, top + "/books-big");
    const double small_s = MergeAllBooks(top + "/books-small");
    const double big_s = MergeAllBooks(top + "/books-big");
    const int32_t big_bytes = (int32_t)fs::file_size(top + "/books-big/Z-Aduv.dat");
    const double seq = WriteSequentially(big_bytes, top + "/sequential.dat");
    std::printf("zaduv_merge: xqbook merge all, 1000 games in %d books: %.3f s (%ld bytes)\n",
                small_books, small_s, (long)fs::file_size(top + "/books-small/Z-Aduv.dat"));
    std::printf("zaduv_merge: xqbook merge all, 10000 games in %d books: %.3f s (%d bytes)\n",
                big_books, big_s, big_bytes);
    std::printf("zaduv_merge: 10000 against 1000 games: %.1f times (at most 12)\n",
                big_s / small_s);
    std::printf("zaduv_merge: the same bytes written in one run: %.4f s; the merge %.1f times that "
                "(goal: at most 5)\n",
                seq, big_s / seq);
    // The same books merged one xqbook run a book (each run opens and checks the whole tree
    // made so far): the same tree.
    const std::string each = top + "/books-each";
    fs::create_directories(each);
    for (int b = 0; b < big_books; b++) {
        char name[16];
        std::snprintf(name, sizeof name, "book.%03d", b);
        fs::copy(top + "/books-big/" + name, each + "/" + name, fs::copy_options::recursive);
    }
    const double each_s = MergeBooks(each, big_books);
    const bool same = ReadBytes(each + "/Z-Aduv.dat") == ReadBytes(top + "/books-big/Z-Aduv.dat");
    std::printf("zaduv_merge: xqbook merge, one run a book (%d runs): %.3f s, %s tree\n", big_books,
                each_s, same ? "the same" : "ANOTHER");
    // The view at the root of the big tree.
    fs::current_path(top + "/books-big");
    ReOpenGBook();
    const auto v0 = Clock::now();
    LoadGB(nullptr, 0);
    const double view_ms = Seconds(v0) * 1000;
    std::printf(
        "zaduv_merge: the view opened at the root: %.1f ms, %d entries (goal: under 50 ms)\n",
        view_ms, gb_game ? gb_game->total_entry : 0);
    // The merge alone, in this process, of the games held in game records.
    const Run small = MergeAll(first, top + "/small");
    const Run big = MergeAll(games, top + "/big");
    std::printf("zaduv_merge: in-process merge of game records, 1000 games: %.3f s, 10000: "
                "%.3f s (%.1f times), %ld records added\n",
                small.seconds, big.seconds, big.seconds / small.seconds, big.added);
    const bool linear = big_s / small_s <= 12 && same;
    fs::current_path(fs::temp_directory_path());
    if (!std::getenv("XQ_BENCH_KEEP")) fs::remove_all(top);
    return linear ? 0 : 1;
}

// Benchmark: xqbook find over 200 full books (100,000 games of 80 half-moves) with each of its
// filters; the goal is under 1 s each, the files already in the system's cache.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamemodel/board_tables.h"
#include "gamemodel/legal.h"
#include "gamemodel/notation.h"
#include "gamemodel/perft.h"
#include "platform/platform.h"
#include "random_play.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBooks = 200;
constexpr int kGames = 500;
constexpr int kDistinct = 5000; // games of random play, each played by many pairs of players
constexpr int kHalfMoves = 80;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Write(const fs::path &path, const std::string &bytes) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) std::exit(2);
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
}

// Games of random play from the initial position.
std::vector<std::vector<MOVE>> RandomGames(std::mt19937 &rng) {
    std::vector<std::vector<MOVE>> games;
    for (int g = 0; g < kDistinct; g++) games.push_back(RandomPlay(rng, kHalfMoves, 4));
    return games;
}

// The FEN of the position after the first plies moves of a game.
std::string FenAfter(const std::vector<MOVE> &moves, size_t plies) {
    uint8_t board[kSquares];
    std::memcpy(board, init_state, sizeof board);
    for (size_t i = 0; i < plies; i++) {
        board[moves[i].t_pos] = board[moves[i].f_pos];
        board[moves[i].f_pos] = 0;
    }
    static const char kLetters[8] = {0, 'p', 'b', 'a', 'n', 'c', 'r', 'k'};
    std::string fen;
    for (int r = 0; r < 10; r++) {
        int empty = 0;
        for (int f = 0; f < 9; f++) {
            const int p = board[r * 9 + f];
            if (!p) {
                empty++;
                continue;
            }
            if (empty) fen += (char)('0' + empty);
            empty = 0;
            const char c = kLetters[piece_kind[p]];
            fen += side[p] == kRed ? (char)(c - 'a' + 'A') : c;
        }
        if (empty) fen += (char)('0' + empty);
        if (r < 9) fen += '/';
    }
    return fen + (plies % 2 ? " b" : " w") + " - - 0 1";
}

} // namespace

int main(int, char **argv) {
    const fs::path xqbook = fs::canonical(fs::path(argv[0]).parent_path() / ".." / "xqbook");
    const fs::path dir =
        fs::temp_directory_path() /
        ("xq-bench-find-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    std::printf("making %d books of %d games...\n", kBooks, kGames);
    std::fflush(stdout);
    std::mt19937 rng(20270104);
    const std::vector<std::vector<MOVE>> distinct = RandomGames(rng);
    static const char *const kResults[] = {"紅勝", "黑勝", "和棋"};
    for (int b = 0; b < kBooks; b++) {
        char book[16];
        std::snprintf(book, sizeof book, "book.%03d", b);
        fs::create_directory(dir / book);
        std::string index(51, '\0');
        std::memcpy(index.data(), "bench book", 10);
        for (int g = 0; g < kGames; g++) {
            const int i = b * kGames + g;
            // One game in 1000 has the player and the event searched for.
            const bool wanted = i % 1000 == 7;
            std::string subject = (wanted ? "Needle Cup " : "game ") + std::to_string(b) + "." +
                                  std::to_string(g);
            std::string record(62, '\0');
            std::memcpy(record.data(), subject.data(), subject.size());
            index += record;
            std::string text = "GAME\r\nTIME    0\t0\t0\t0\r\nSUBJECT " + subject + "\r\nRESULT  " +
                               plat::Utf8ToBig5(kResults[i % 3]) + "\r\nRED     " +
                               (wanted ? "Needle Player" : "red " + std::to_string(i % 97)) +
                               "; 1500\r\nBLACK   black " + std::to_string(i % 89) +
                               "; 1500\r\nDATE    " + std::to_string(1990 + i % 30) +
                               "-05-01\r\nPLACE   \r\nSTART\r\n";
            for (const MOVE &m : distinct[(size_t)i % kDistinct]) {
                char t[6];
                MoveSquareText(m, t);
                text += std::string(t) + "\r\n";
            }
            char game[16];
            std::snprintf(game, sizeof game, "game.%03d", g);
            Write(dir / book / game, text);
        }
        Write(dir / book / "name", index);
    }
    char first[12];
    MoveSquareText(distinct[0][0], first);
    char second[6];
    MoveSquareText(distinct[0][1], second);
    const std::string opening = std::string(first) + " " + second;
    const struct {
        const char *what;
        std::string args;
    } searches[] = {
        {"text", "needle"},
        {"--player", "--player needle"},
        {"--red", "--red 'red 5'"},
        {"--black", "--black 'black 7'"},
        {"--event", "--event cup"},
        {"--result", "--result draw"},
        {"--date", "--date 2000..2004"},
        {"--moves", "--moves '" + opening + "'"},
        {"--fen", "--fen '" + FenAfter(distinct[5], 12) + "'"},
        {"combined", "--result red --date 1995..2010 --moves '" + opening + "'"},
    };
    int status = 0;
    for (const auto &s : searches) {
        const std::string cmd = "'" + xqbook.string() + "' -C '" + dir.string() + "' find " +
                                s.args + " > '" + (dir / "found.txt").string() + "'";
        std::system(cmd.c_str()); // once to bring the files into the cache, as a second look
        auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) status = 1;
        const double t = Seconds(start);
        int lines = 0;
        if (FILE *fp = std::fopen((dir / "found.txt").c_str(), "r")) {
            for (int c; (c = std::fgetc(fp)) != EOF;) lines += c == '\n';
            std::fclose(fp);
        }
        std::printf("xqbook find %-9s over %d games: %.3f s, %d found (goal: under 1 s)\n", s.what,
                    kBooks * kGames, t, lines);
        if (lines == 0) status = 1;
    }
    fs::remove_all(dir);
    return status;
}

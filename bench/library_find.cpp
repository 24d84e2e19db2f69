// Benchmark: xqbook find over 200 full books (100,000 games); the goal is under 1 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kBooks = 200;
constexpr int kGames = 500;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Write(const fs::path &path, const std::string &bytes) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) std::exit(2);
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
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
    for (int b = 0; b < kBooks; b++) {
        char book[16];
        std::snprintf(book, sizeof book, "book.%03d", b);
        fs::create_directory(dir / book);
        std::string index(51, '\0');
        std::memcpy(index.data(), "bench book", 10);
        for (int g = 0; g < kGames; g++) {
            // One game in 1000 has the player searched for.
            const bool wanted = (b * kGames + g) % 1000 == 7;
            std::string subject = "game " + std::to_string(b) + "." + std::to_string(g);
            std::string record(62, '\0');
            std::memcpy(record.data(), subject.data(), subject.size());
            index += record;
            char game[16];
            std::snprintf(game, sizeof game, "game.%03d", g);
            Write(dir / book / game,
                  "GAME\r\nTIME    0\t0\t0\t0\r\nSUBJECT " + subject +
                      "\r\nRESULT  Unknown\r\nRED     " +
                      (wanted ? "Needle Player" : "red player") +
                      "; 1500\r\nBLACK   black player; 1500\r\nDATE    2024-01-01\r\nPLACE   \r\n"
                      "START\r\nH2-E2\r\nH9-G7\r\nH0-G2\r\nI9-H9\r\n");
        }
        Write(dir / book / "name", index);
    }
    const std::string cmd = "'" + xqbook.string() + "' -C '" + dir.string() + "' find needle > '" +
                            (dir / "found.txt").string() + "'";
    std::system(cmd.c_str()); // once to bring the files into the cache, as a user's second look
    auto start = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    const double t = Seconds(start);
    int lines = 0;
    if (FILE *fp = std::fopen((dir / "found.txt").c_str(), "r")) {
        for (int c; (c = std::fgetc(fp)) != EOF;) lines += c == '\n';
        std::fclose(fp);
    }
    std::printf("xqbook find over %d games: %.3f s, %d found (goal: under 1 s)\n", kBooks * kGames,
                t, lines);
    fs::remove_all(dir);
    return status == 0 && lines == kBooks * kGames / 1000 ? 0 : 1;
}

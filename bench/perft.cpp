// Benchmark: perft 5 from the start position with the client's own rules, side by side with
// fairy-stockfish's perft when that engine is installed, and the ratio of the two times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "gamemodel/fen.h"
#include "gamemodel/game_record.h"
#include "gamemodel/perft.h"

namespace {

// Times a node count made in this process, then, when the engine binary exists, the same position
// and depth through a shell pipe, and prints both rates. The first count must match a fixed number
// before anything is compared, so a rules error ends the run with status 1. A missing engine still
// gives status 0, while an engine with no count or a different one gives 1. The time ratio is only
// printed and never changes the status.
constexpr const char *kStart =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
constexpr int kDepth = 5;
constexpr const char *kEngine = "/usr/games/fairy-stockfish";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs the engine's perft; the time runs from its "readyok" to its node count.
bool EnginePerft(uint64_t *nodes, double *seconds) {
    // The doubled backslashes reach the shell's printf as \n, which turns them into line ends. The
    // position can sit inside the quoted format because it holds no quote, percent sign or
    // backslash.
    std::string cmd = std::string("printf 'uci\\nsetoption name UCI_Variant value xiangqi\\n"
                                  "position fen ") +
                      kStart + "\\nisready\\ngo perft " + std::to_string(kDepth) + "\\n' | " +
                      kEngine + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[512];
    bool ready = false, done = false;
    auto start = std::chrono::steady_clock::now();
    while (std::fgets(line, sizeof line, p)) {
        if (!ready && std::strncmp(line, "readyok", 7) == 0) {
            ready = true;
            // Restarting the clock here leaves process start-up and the variant setting out of the
            // engine's time.
            start = std::chrono::steady_clock::now();
        } else if (ready && std::strncmp(line, "Nodes searched:", 15) == 0) {
            *seconds = Seconds(start);
            *nodes = std::strtoull(line + 15, nullptr, 10);
            done = true;
        }
    }
    // The loop has read to the end of the output, so the engine is not cut off while still
    // writing. The exit status is ignored: only a parsed count makes the result true.
    pclose(p);
    return done;
}

} // namespace

int main() {
    static GAME game;
    if (!ReadFen(&game, kStart)) return 1;
    auto start = std::chrono::steady_clock::now();
    uint64_t ours = Perft(&game, kDepth);
    double our_time = Seconds(start);
    std::printf("perft %d from the start position\n", kDepth);
    std::printf("  xqclient         %12llu nodes  %7.3f s  %6.1f Mnodes/s\n",
                (unsigned long long)ours, our_time, ours / our_time / 1e6);
    // This count belongs to kStart at kDepth 5; changing either constant means changing the number
    // too.
    if (ours != 133312995u) {
        std::printf("  WRONG COUNT: the published count is 133312995\n");
        return 1;
    }
    if (!std::filesystem::exists(kEngine)) {
        std::printf("  fairy-stockfish is not installed (%s): no ratio\n", kEngine);
        return 0;
    }
    uint64_t theirs = 0;
    double their_time = 0;
    if (!EnginePerft(&theirs, &their_time)) {
        std::printf("  fairy-stockfish gave no node count: no ratio\n");
        return 1;
    }
    std::printf("  fairy-stockfish  %12llu nodes  %7.3f s  %6.1f Mnodes/s\n",
                (unsigned long long)theirs, their_time, theirs / their_time / 1e6);
    // Below 1 means this program is faster: 0.9 s against 2.0 s gives 0.450, which meets the goal.
    double ratio = our_time / their_time;
    std::printf("  ratio xqclient / fairy-stockfish: %.3f (goal 0.5 or less: %s); counts %s\n",
                ratio, ratio <= 0.5 ? "met" : "MISSED", theirs == ours ? "identical" : "DIFFER");
    return theirs == ours ? 0 : 1;
}

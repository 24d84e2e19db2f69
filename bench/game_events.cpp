// The speed of following a server game: move events a second, from the bytes of the server's
// "Game " lines through the line reader to the record and its redrawn board, for a played
// game shown on the right half (headless), read 512 bytes at a time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "connection/exit_routine.h"
#include "connection/line_reader.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamemodel/open_games.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

using Clock = std::chrono::steady_clock;

void NoNetwork() {}
int Discard(const char *, unsigned len) {
    return (int)len;
}
void KeepScript() {}

// Both horses of each side out and back: eight moves that can be repeated for ever.
const char *const kMoves[] = {"H0-G2", "H9-G7", "B0-C2", "B9-C7",
                              "G2-H0", "G7-H9", "C2-B0", "C7-B9"};
constexpr int kEventsPerGame = 680; // the move list holds 700 entries

void Feed(const std::string &data) {
    for (size_t at = 0; at < data.size(); at += kReadSize) {
        size_t n = std::min<size_t>(kReadSize, data.size() - at);
        std::memcpy(buffer, data.data() + at, n);
        HandleRead((int)n);
    }
}

} // namespace

int main() {
    setenv("XQ_VIDEO", "headless", 1);
    plat::script_end = KeepScript;
    InitGraph();
    AllocateHistory();
    AllocateGames();
    ClientTerminal(1);
    std::strcpy(my_name, "bench");
    login = 5;
    network_f = NoNetwork;
    net_send_f = Discard;
    Feed("XQNT% ");

    // The lines of one game: its creation, then its moves, each with both clocks.
    std::string moves;
    for (int k = 1; k <= kEventsPerGame; k++) {
        char line[96];
        std::snprintf(line, sizeof line, "Game 12 bench vs bob %d %s %d %d 0 1500 1600 0\r\n", k,
                      kMoves[(k - 1) % 8], 6000 - k, 6000 - k / 2);
        moves += line;
    }
    const std::string created = "Game 12 bench vs bob created. 0 - 6000 6000 0 1500 1600 0\r\n"
                                "XQNT% ";
    const int games = 30;
    double seconds = 0;
    long events = 0;
    for (int g = 0; g < games; g++) {
        Feed(created);
        GAME *gp = FindGame(12);
        if (!gp || gp->use != 2) {
            std::printf("game events: the game was not created\n");
            return 1;
        }
        auto t0 = Clock::now();
        Feed(moves);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        events += gp->total_xqnt_no;
        if (gp->total_xqnt_no != kEventsPerGame) {
            std::printf("game events: %d of %d moves applied\n", gp->total_xqnt_no, kEventsPerGame);
            return 1;
        }
        FreeGame(gp);
    }
    std::printf("game events: %ld moves in %.2f s: %.0f events/s applied and drawn (goal "
                "10000/s)\n",
                events, seconds, events / seconds);
    return events / seconds >= 10000 ? 0 : 1;
}

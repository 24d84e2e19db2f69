// The engine's analysis in the client: how soon after a step on the board the first analysis
// line of the new position is shown (fairy-stockfish, when installed), the client's own CPU
// while the analysis runs (the engine's not counted), the CPU of the idle client with the
// analysis off, before and after it ran, and the analysis of a whole game of 100 moves at
// 100 ms a position. Runs the window backend (SDL's offscreen driver when there is no
// display), as the client waits for input.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "chinesetext/history.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "gamelibrary/game_analysis.h"
#include "gamemodel/engine_games.h"
#include "gamemodel/legal.h"
#include "gamemodel/open_games.h"
#include "gamemodel/position.h"
#include "gamemodel/stepping.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"
#include "shared/pubvar.h"

namespace {

using Clock = std::chrono::steady_clock;

// One pass of the main loop as far as the engine is concerned.
void Pass() {
    EngineService();
    GetInput();
}

// CPU used by the idle client (input waits and the engine's share) over seconds, in percent
// of one core.
double IdleCpu(double seconds) {
    std::clock_t cpu0 = std::clock();
    auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) Pass();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (double)(std::clock() - cpu0) / CLOCKS_PER_SEC / wall;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[(size_t)(p * (double)(v.size() - 1))];
}

} // namespace

int main() {
    if (!std::getenv("XQ_VIDEO")) setenv("XQ_VIDEO", "sdl", 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::script_end = [] {};
    const auto dir = std::filesystem::temp_directory_path() / "xq-bench-engine";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir); // no engine.cfg: fairy-stockfish
    InitGraph();
    AllocateHistory();
    AllocateGames();
    SaveLoadResetSetup(-1);
    std::strcpy(my_name, "bench");
    bool ok = true;

    const double idle_before = IdleCpu(3);
    std::printf("idle CPU, analysis off: %.2f %% of one core (limit 1 %%)\n", idle_before);
    ok = ok && idle_before <= 1.0;

    if (plat::FindProgram("fairy-stockfish").empty()) {
        std::printf(
            "fairy-stockfish is not installed: the step-to-analysis time is not measured\n");
        closegraph();
        return ok ? 0 : 1;
    }
    GAME *gp = CreateEditGame(1);
    std::mt19937 rng(7);
    for (int i = 0; i < 16; i++) { // an opening of 16 half-moves, by the rules
        NODE list[kMaxNode];
        const int n = LegalMoves(gp->state, SideToMove(gp), list);
        if (n <= 0) break;
        ForwardMove(gp, list[rng() % (unsigned)n].mv, 0);
    }
    if (!SetAnalysis(1, 1)) return 2;
    // The first line at all (the engine starting) is not a step's.
    auto t0 = Clock::now();
    while (AnalysisLines(1) == 0 && Clock::now() - t0 < std::chrono::seconds(20)) Pass();
    const double start_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // Steps back and forth through the game, each followed until its first analysis line.
    std::vector<double> ms;
    for (int i = 0; i < 60; i++) {
        // The analysis of the position runs a moment before the next step, as a user looks.
        const auto look = Clock::now();
        while (Clock::now() - look < std::chrono::milliseconds(30)) Pass();
        const auto step = Clock::now();
        if ((i / 8) % 2 == 0)
            BackwardMove(gp, -1);
        else
            ForwardMove(gp, gp->entry[gp->entry_now + 1].move, -1);
        Pass(); // the main loop's next pass sees the new position
        while (AnalysisLines(1) == 0 && Clock::now() - step < std::chrono::seconds(5)) Pass();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - step).count());
    }
    // The client's own share while the engine thinks on one position (std::clock counts this
    // process only, not the engine's).
    const double busy = IdleCpu(10);
    SetAnalysis(1, 0);
    const double p50 = Percentile(ms, 0.5), p90 = Percentile(ms, 0.9), worst = Percentile(ms, 1);
    std::printf("engine start to the first analysis line: %.1f ms\n", start_ms);
    std::printf("step on the board to its first analysis line: median %.1f ms, 90th percentile "
                "%.1f ms, worst %.1f ms over %zu steps (goal 100 ms)\n",
                p50, p90, worst, ms.size());
    ok = ok && p90 <= 100.0;
    std::printf("client CPU while the analysis runs (the engine not counted): %.2f %% of one core "
                "(goal 0.5 %%)\n",
                busy);
    ok = ok && busy <= 0.5;

    const double idle_after = IdleCpu(3);
    std::printf("idle CPU, analysis switched off again: %.2f %% of one core (limit 1 %%)\n",
                idle_after);
    ok = ok && idle_after <= 1.0;

    // A whole game: 100 moves (200 half-moves) by the rules, each position searched for 100 ms.
    GAME *whole = CreateEditGame(0);
    for (int i = 0; i < 200; i++) {
        NODE list[kMaxNode];
        const int n = LegalMoves(whole->state, SideToMove(whole), list);
        if (n <= 0) break;
        ForwardMove(whole, list[rng() % (unsigned)n].mv, 0);
    }
    std::vector<POSITION_SCORE> positions = MainLinePositions(whole);
    ENGINE e{};
    std::string why;
    if (!StartReadyEngine(&e, &why)) {
        std::printf("the engine did not start: %s\n", why.c_str());
        return 2;
    }
    const std::clock_t cpu0 = std::clock();
    const auto g0 = Clock::now();
    if (!AnalysePositions(whole, &e, "go movetime 100", 100, positions, nullptr, &why)) {
        std::printf("the analysis failed: %s\n", why.c_str());
        return 2;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - g0).count();
    const double own = (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const int mistakes = WriteScoreRemarks(whole, positions);
    EngineEnd(&e);
    const double over = 1000.0 * wall / (double)positions.size() - 100.0;
    std::printf("game analysis: %zu positions at 100 ms in %.1f s (%.1f ms a position beyond the "
                "search, goal 10 ms), %d mistakes; own CPU %.2f %% of one core\n",
                positions.size(), wall, over, mistakes, 100.0 * own / wall);
    ok = ok && over <= 10.0;
    closegraph();
    return ok ? 0 : 1;
}

// The engine's analysis in the client: how soon after a step on the board the first analysis
// line of the new position is shown (fairy-stockfish, when installed), and the CPU of the idle
// client with the analysis off, before and after it ran. Runs the window backend (SDL's
// offscreen driver when there is no display), as the client waits for input.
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
    SetAnalysis(1, 0);
    const double p50 = Percentile(ms, 0.5), p90 = Percentile(ms, 0.9), worst = Percentile(ms, 1);
    std::printf("engine start to the first analysis line: %.1f ms\n", start_ms);
    std::printf("step on the board to its first analysis line: median %.1f ms, 90th percentile "
                "%.1f ms, worst %.1f ms over %zu steps (goal 100 ms)\n",
                p50, p90, worst, ms.size());
    ok = ok && p90 <= 100.0;

    const double idle_after = IdleCpu(3);
    std::printf("idle CPU, analysis switched off again: %.2f %% of one core (limit 1 %%)\n",
                idle_after);
    ok = ok && idle_after <= 1.0;
    closegraph();
    return ok ? 0 : 1;
}

// The input wait of a connected, idle client: CPU used while nothing happens, and how soon
// bytes from the server reach the network routine. Runs the window backend (SDL's offscreen
// driver when there is no display).
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
int server_fd = -1;                // our end of the connection
std::atomic<long long> sent_at{0}; // when the last byte was sent (ns), 0 when none pending
std::vector<double> latencies;     // milliseconds from send to the network routine

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Network() {
    char buf[512];
    ssize_t n = recv(server_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
        long long t = sent_at.exchange(0);
        if (t) latencies.push_back((NowNs() - t) / 1e6);
    }
}

} // namespace

int main() {
    if (!std::getenv("XQ_VIDEO")) setenv("XQ_VIDEO", "sdl", 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::script_end = [] {}; // headless: an idle script
    InitGraph();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
    server_fd = sv[0];
    plat::WatchSocket(server_fd);
    network_f = Network;

    // Idle: nothing arrives for three seconds.
    std::clock_t cpu0 = std::clock();
    auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::seconds(3)) GetInput();
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = (double)(std::clock() - cpu0) / CLOCKS_PER_SEC;
    double percent = 100.0 * cpu / wall;

    // Latency: bytes sent at random moments while the client waits.
    std::thread sender([&] {
        std::mt19937 rng(1);
        for (int i = 0; i < 100; i++) {
            std::this_thread::sleep_for(std::chrono::microseconds(5000 + rng() % 30000));
            sent_at = NowNs();
            if (write(sv[1], "x", 1) != 1) return;
        }
    });
    auto t1 = Clock::now();
    while (latencies.size() < 100 && Clock::now() - t1 < std::chrono::seconds(20)) GetInput();
    sender.join();
    double worst = 0, sum = 0;
    for (double l : latencies) {
        worst = std::max(worst, l);
        sum += l;
    }
    std::printf("idle CPU: %.2f %% of one core (limit 1 %%)\n", percent);
    std::printf("server bytes to the network routine: mean %.2f ms, worst %.2f ms over %zu "
                "(limit 10 ms)\n",
                latencies.empty() ? 0 : sum / latencies.size(), worst, latencies.size());
    closegraph();
    bool ok = percent <= 1.0 && worst <= 10.0 && latencies.size() == 100;
    return ok ? 0 : 1;
}

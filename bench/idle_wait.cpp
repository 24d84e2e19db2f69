// The input wait of a connected client, on the client screen and its main loop:
//  1. idle: wake-ups a second and the CPU used while nothing happens;
//  2. how soon bytes from the server reach the network routine;
//  3. the CPU used while the pointer moves over the window continuously (42 events a second).
// Runs once headless and once with the window: on an X display (DISPLAY, or an Xvfb this
// program starts when one is installed), else on SDL's offscreen driver, where the motion
// events are pushed into SDL's queue by a thread of this program.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chinesetext/history.h"
#include "connection/exit_routine.h"
#include "connection/main_loop.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMotionRate = 42; // pointer events a second
int server_fd = -1;                // our end of the connection
std::atomic<long long> sent_at{0}; // when the last byte was sent (ns), 0 when none pending
std::vector<double> latencies;     // milliseconds from send to the network routine
long polls = 0;                    // input polls (GetInput calls) so far

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Network() {
    polls++;
    char buf[512];
    ssize_t n = recv(server_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
        long long t = sent_at.exchange(0);
        if (t) latencies.push_back((NowNs() - t) / 1e6);
    }
}

int NoSend(const char *, unsigned len) {
    return (int)len;
}

// Voluntary context switches of every thread of this process: how often it went to sleep.
long Sleeps() {
    long total = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + 24);
    }
    return total;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

struct Figures {
    double wall = 0, cpu_percent = 0, wakeups = 0, polls = 0;
    long presents = 0;
};

// Runs the main loop for the given seconds.
Figures RunFor(double seconds) {
    Figures f;
    long p0 = polls, s0 = Sleeps(), d0 = plat::detail::presents;
    double c0 = CpuSeconds();
    auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) Commander();
    f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    f.cpu_percent = 100.0 * (CpuSeconds() - c0) / f.wall;
    f.wakeups = (Sleeps() - s0) / f.wall;
    f.polls = (polls - p0) / f.wall;
    f.presents = plat::detail::presents - d0;
    return f;
}

// An event script that moves the pointer over the window at kMotionRate on average: seven
// moves every three ticks, taken one a poll.
std::string MotionScript(int seconds) {
    std::string s;
    int n = 0;
    for (int tick = 0; tick < (int)(seconds * plat::kTicksPerSecond) + 9; tick += 3) {
        for (int i = 0; i < 7; i++, n++) {
            int x = 200 + (int)(150 * std::cos(n / 20.0)),
                y = 200 + (int)(100 * std::sin(n / 20.0));
            s += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
            if (i == 1 || i == 3 || i == 6) s += "wait 1\n";
        }
    }
    return s;
}

// Moves the pointer at kMotionRate: on X through a connection of its own (a child process,
// made before this one starts SDL, that warps the desktop's pointer over the window once told
// to), else by pushing motion events into SDL's queue.
struct Mover {
    pid_t child = -1;
    int go = -1; // write end of the pipe that starts the child
    std::thread thread;
    std::atomic<bool> stop{false};
    void Prepare() {
        int p[2];
        if (pipe(p) != 0) return;
        child = fork();
        if (child == 0) {
            close(p[1]);
            char c;
            if (read(p[0], &c, 1) != 1) _exit(0);
            SDL_Init(SDL_INIT_VIDEO);
            for (int n = 0;; n++) {
                int x = 800 + (int)(300 * std::cos(n / 20.0));
                int y = 600 + (int)(200 * std::sin(n / 20.0));
                SDL_WarpMouseGlobal(x, y);
                SDL_PumpEvents();
                std::this_thread::sleep_for(std::chrono::duration<double>(1 / kMotionRate));
            }
        }
        close(p[0]);
        go = p[1];
    }
    void Start() {
        if (child > 0) {
            if (write(go, "g", 1) != 1) return;
            return;
        }
        thread = std::thread([this] {
            for (int n = 0; !stop; n++) {
                SDL_Event e{};
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = 1;
                e.motion.x = 300 + (int)(150 * std::cos(n / 20.0));
                e.motion.y = 300 + (int)(100 * std::sin(n / 20.0));
                SDL_PushEvent(&e);
                std::this_thread::sleep_for(std::chrono::duration<double>(1 / kMotionRate));
            }
        });
    }
    void Stop() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            close(go);
        }
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

// One backend's figures; the exit status says whether they are within the limits.
int RunBackend(bool headless) {
    std::string dir = std::filesystem::temp_directory_path() / "xq-bench-wait-XXXXXX";
    if (!mkdtemp(dir.data())) return 2;
    std::ofstream(dir + "/motion.txt") << MotionScript(6);

    Mover mover;
    if (!headless && std::getenv("DISPLAY")) mover.Prepare();
    plat::script_end = [] {}; // headless: the script's end changes nothing
    InitGraph();
    AllocateHistory();
    ClientTerminal(1);
    login = 5;
    net_send_f = NoSend;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
    server_fd = sv[0];
    plat::WatchSocket(server_fd);
    network_f = Network;
    const char *driver = SDL_GetCurrentVideoDriver();
    std::string name =
        headless ? "headless" : std::string("window (") + (driver ? driver : "?") + ")";
    RunFor(1); // the start-up is over

    Figures idle = RunFor(5);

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
    while (latencies.size() < 100 && Clock::now() - t1 < std::chrono::seconds(20)) Commander();
    sender.join();
    double worst = 0, sum = 0;
    for (double l : latencies) {
        worst = std::max(worst, l);
        sum += l;
    }

    // The pointer moving.
    if (headless)
        plat::ScriptLoad((dir + "/motion.txt").c_str());
    else
        mover.Start();
    RunFor(0.5);
    Figures moving = RunFor(5);
    mover.Stop();
    std::filesystem::remove_all(dir);

    std::printf("%s: idle: %.1f wake-ups a second (%.1f polls), %.3f %% of a core (limits 20 "
                "and 0.3 %%)\n",
                name.c_str(), idle.wakeups, idle.polls, idle.cpu_percent);
    std::printf("%s: server bytes to the network routine: mean %.2f ms, worst %.2f ms over %zu "
                "(limit 10 ms)\n",
                name.c_str(), latencies.empty() ? 0 : sum / latencies.size(), worst,
                latencies.size());
    std::printf("%s: pointer moving (%.0f events a second): %.2f %% of a core, %.1f wake-ups a "
                "second, %ld window drawings (limit 5 %%)\n",
                name.c_str(), kMotionRate, moving.cpu_percent, moving.wakeups, moving.presents);
    std::fflush(stdout);
    closegraph();
    bool ok = idle.wakeups <= 20 && idle.cpu_percent <= 0.3 && worst <= 10.0 &&
              latencies.size() == 100 && moving.cpu_percent <= 5.0;
    return ok ? 0 : 1;
}

// Starts Xvfb on a free display when none is set and Xvfb is installed; its pid, or -1.
pid_t StartXvfb() {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return -1;
    const char *xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) return -1;
    for (int n = 90; n < 120; n++) {
        std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(sock.c_str(), F_OK) == 0) continue;
        std::string display = ":" + std::to_string(n);
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stderr);
            execl(xvfb, xvfb, display.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                  nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100 && access(sock.c_str(), F_OK) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (access(sock.c_str(), F_OK) != 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        setenv("DISPLAY", display.c_str(), 1);
        return pid;
    }
    return -1;
}

// Runs this program again for one backend (the backend is chosen once a process).
int RunChild(const char *backend) {
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t pid = fork();
    if (pid == 0) {
        execl(self.c_str(), self.c_str(), backend, nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "headless") == 0) {
        setenv("XQ_VIDEO", "headless", 1);
        return RunBackend(true);
    }
    if (argc > 1 && std::strcmp(argv[1], "window") == 0) {
        setenv("XQ_VIDEO", "sdl", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return RunBackend(false);
    }
    int status = RunChild("headless");
    pid_t xvfb = StartXvfb();
    if (xvfb > 0) std::printf("(an Xvfb of its own on %s)\n", std::getenv("DISPLAY"));
    if (xvfb < 0 && !std::getenv("DISPLAY"))
        std::printf("(no X display and no Xvfb: SDL's offscreen driver stands in; motion events "
                    "are pushed into its queue)\n");
    std::fflush(stdout);
    status |= RunChild("window");
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return status;
}

// The client program as a user runs it, measured from outside (/proc) on an Xvfb of its own:
//  1. start-up: from exec to the login name sent, against a minimal SDL program's exec to
//     connect (bench/programs/minimal_window), both timed in this run;
//  2. connected to the local server, idle and observing a game whose clocks run, in the window
//     and headless: the CPU, the wake-ups a second, the resident memory and the threads.
// bench_window_client [CLIENT] measures another build's client instead of this one's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/xvfb.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
std::string client = XQ_BUILD_DIR "/xqclient"; // the program measured

double Since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A working directory as ./xq init makes it, with XQNT.cmd holding the given lines.
std::string KitDir(const std::string &commands) {
    char name[] = "/tmp/xq-bench-client-XXXXXX";
    const std::string dir = mkdtemp(name);
    const std::string cmd = "XQ_BUILD='" XQ_BUILD_DIR "' '" XQ_SOURCE_DIR "/xq' init '" + dir +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return "";
    std::ofstream(dir + "/XQNT.cmd") << commands;
    return dir;
}

// Starts program in dir with the arguments and extra environment; its output goes to files.
pid_t Launch(const std::string &dir, const std::vector<std::string> &args,
             const std::map<std::string, std::string> &env) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A listening socket on a free port of the loopback.
struct Listener {
    int fd = -1, port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    // The next connection, or -1 after ms.
    int Accept(int ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return -1;
        return accept(fd, nullptr, nullptr);
    }
};

// Reads from fd until text has come (true) or ms have passed.
bool ReadUntil(int fd, const std::string &text, int ms, std::string *got = nullptr) {
    std::string seen;
    const auto t0 = Clock::now();
    while (seen.find(text) == std::string::npos) {
        const int left = ms - (int)Since(t0);
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) != 1) return false;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, (size_t)n);
    }
    if (got) *got = seen;
    return true;
}

void Send(int fd, const std::string &s) {
    if (write(fd, s.data(), s.size()) != (ssize_t)s.size()) std::perror("send");
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Exec to connect of the minimal SDL program (window w x h), in ms; -1 when it failed.
double MinimalStart(const std::map<std::string, std::string> &env, int w, int h) {
    Listener l;
    const auto t0 = Clock::now();
    const pid_t pid = Launch("/tmp", {XQ_BUILD_DIR "/bench/minimal_window", std::to_string(l.port),
                                      std::to_string(w), std::to_string(h)},
                             env);
    const int c = l.Accept(10000);
    const double ms = Since(t0);
    if (c >= 0) close(c);
    Stop(pid);
    return c >= 0 ? ms : -1;
}

// Exec to the login name sent of the client in dir, in ms; -1 when it failed.
double ClientStart(const std::string &dir, const std::map<std::string, std::string> &env) {
    Listener l;
    const auto t0 = Clock::now();
    const pid_t pid = Launch(dir, {client, "NAME", "bench", "127.0.0.1", std::to_string(l.port)}, env);
    const int c = l.Accept(10000);
    bool named = false;
    if (c >= 0) {
        Send(c, "Login: ");
        named = ReadUntil(c, "bench\n", 10000);
    }
    const double ms = Since(t0);
    if (c >= 0) close(c);
    Stop(pid);
    return named ? ms : -1;
}

// What /proc tells of a running process.
struct ProcState {
    double cpu_ns = 0;  // CPU time of all its threads
    long switches = 0;  // voluntary context switches of all its threads: its wake-ups
    long rss_kb = 0;    // resident memory
    int threads = 0;
};

ProcState Read(pid_t pid) {
    ProcState s;
    const std::string base = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto &task : fs::directory_iterator(base + "/task", ec)) {
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        if (sched >> ns) s.cpu_ns += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.switches += std::atol(line.c_str() + 24);
    }
    std::ifstream status(base + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) s.rss_kb = std::atol(line.c_str() + 6);
        if (line.rfind("Threads:", 0) == 0) s.threads = std::atoi(line.c_str() + 8);
    }
    return s;
}

// The local server with a game of two guests on its loopback port, their sockets read all along.
struct ServerWithGame {
    pid_t pid = -1;
    int port = 0;
    int alice = -1, bob = -1;
    std::string dir;
    std::atomic<bool> stop{false};
    std::thread reader;

    int Login(const std::string &name) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return -1;
        if (!ReadUntil(fd, "Login: ", 5000)) return -1;
        Send(fd, name + "\n");
        return ReadUntil(fd, "XQNT% ", 5000) ? fd : -1;
    }
    bool Start() {
        char name[] = "/tmp/xq-bench-server-XXXXXX";
        dir = mkdtemp(name);
        pid = Launch(dir, {XQ_BUILD_DIR "/xqntd", "--bind", "127.0.0.1", "--port", "0", "--users",
                           dir + "/users"},
                     {});
        for (int i = 0; i < 200 && !port; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream out(dir + "/run.out");
            std::string line;
            if (std::getline(out, line) && line.rfind("xqntd: listening on 127.0.0.1:", 0) == 0)
                port = std::atoi(line.c_str() + 30);
        }
        if (!port || (alice = Login("alice")) < 0 || (bob = Login("bob")) < 0) return false;
        Send(alice, "match bob\n");
        if (!ReadUntil(bob, "accept", 5000)) return false;
        Send(bob, "accept alice\n");
        if (!ReadUntil(alice, "Game 1", 5000)) return false;
        reader = std::thread([this] {
            while (!stop) {
                pollfd p[2] = {{alice, POLLIN, 0}, {bob, POLLIN, 0}};
                if (poll(p, 2, 100) <= 0) continue;
                char buf[4096];
                for (const pollfd &q : p)
                    if (q.revents && read(q.fd, buf, sizeof buf) <= 0) return;
            }
        });
        return true;
    }
    ~ServerWithGame() {
        stop = true;
        if (reader.joinable()) reader.join();
        close(alice);
        close(bob);
        Stop(pid);
        fs::remove_all(dir);
    }
};

struct Figures {
    double cpu_percent = 0, wakeups = 0, rss_mb = 0;
    int threads = 0;
    bool ran = false;
};

// The client connected to the server as name, observing game 1 when observe is set, measured
// over seconds after it has settled.
Figures Steady(const ServerWithGame &server, const std::string &name, bool observe,
               const std::map<std::string, std::string> &env, double seconds) {
    Figures f;
    const std::string dir = KitDir(std::string(observe ? "!observe 1\n" : "") + "who\nhelp\n");
    if (dir.empty()) return f;
    std::ofstream(dir + "/wait.txt") << "wait 100000\n"; // headless: a script that only waits
    std::map<std::string, std::string> e = env;
    e["XQ_EVENTS"] = env.count("DISPLAY") ? "" : dir + "/wait.txt";
    const pid_t pid =
        Launch(dir, {client, "NAME", name, "127.0.0.1", std::to_string(server.port)}, e);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // logged in, the game shown
    const ProcState a = Read(pid);
    const auto t0 = Clock::now();
    int threads = a.threads;
    while (Since(t0) < seconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        threads = std::max(threads, Read(pid).threads);
    }
    const ProcState b = Read(pid);
    const double wall = Since(t0) / 1000;
    f.ran = waitpid(pid, nullptr, WNOHANG) == 0 && b.threads > 0;
    Stop(pid);
    f.cpu_percent = 100 * (b.cpu_ns - a.cpu_ns) / 1e9 / wall;
    f.wakeups = (double)(b.switches - a.switches) / wall;
    f.rss_mb = (double)b.rss_kb / 1024;
    f.threads = threads;
    fs::remove_all(dir);
    return f;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1) client = argv[1];
    std::string why;
    const std::string display = TestDisplay(&why);
    if (display.empty()) {
        std::printf("no X display: %s\n", why.c_str());
        return 1;
    }
    std::printf("(an Xvfb of its own on %s, 1600 x 1200; client %s)\n", display.c_str(),
                client.c_str());
    std::fflush(stdout);
    const std::map<std::string, std::string> window = {{"DISPLAY", display}, {"XQ_VIDEO", "sdl"}},
                                             headless = {{"XQ_VIDEO", "headless"}};
    bool ok = true;

    // 1. Start-up, taken in turns so that both see the same machine.
    const std::string kit = KitDir("who\n");
    std::vector<double> minimal, started;
    constexpr int kRounds = 11;
    for (int i = 0; i < kRounds; i++) {
        minimal.push_back(MinimalStart(window, 1280, 960)); // the client's window here
        started.push_back(ClientStart(kit, window));
    }
    fs::remove_all(kit);
    const bool failed = std::count(minimal.begin(), minimal.end(), -1.0) > 0 ||
                        std::count(started.begin(), started.end(), -1.0) > 0;
    const double m = Median(minimal), c = Median(started), ratio = m > 0 ? c / m : 0;
    std::printf("start-up: exec to the login name sent %.1f ms; a minimal SDL program's exec to "
                "connect %.1f ms; %.2f times (limit 1.3; medians of %d)%s\n",
                c, m, ratio, kRounds, failed ? ", A RUN FAILED" : "");
    ok = ok && !failed && ratio <= 1.3;

    // 2. Connected: idle, and observing a game whose clocks run.
    ServerWithGame server;
    if (!server.Start()) {
        std::printf("the local server with a game did not start\n");
        return 1;
    }
    int n = 0;
    for (const bool observe : {false, true}) {
        for (const bool win : {true, false}) {
            const Figures f = Steady(server, "carol" + std::to_string(++n), observe,
                                     win ? window : headless, 5);
            std::printf("%s, %s: %.3f %% of a core, %.1f wake-ups a second, %.1f MB resident, %d "
                        "threads (limits 0.3 %%, 20%s)%s\n",
                        win ? "window (Xvfb)" : "headless", observe ? "a game's clocks running" : "idle",
                        f.cpu_percent, f.wakeups, f.rss_mb, f.threads,
                        win ? ", 60 MB, 8" : "", f.ran ? "" : ", IT ENDED EARLY");
            std::fflush(stdout);
            ok = ok && f.ran && f.cpu_percent <= 0.3 && f.wakeups <= 20;
            if (win) ok = ok && f.rss_mb <= 60 && f.threads <= 8;
        }
    }
    return ok ? 0 : 1;
}

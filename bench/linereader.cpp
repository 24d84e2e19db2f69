// The line reader's speed and the idle client's CPU:
//  1. bytes a second through the line reader into the output history (drawn in the window)
//     for a large stream of ordinary server lines, read 512 bytes at a time;
//  2. the CPU a connected xqclient (headless) uses while it waits idle for 10 seconds, and how
//     often it wakes up meanwhile; again with two games held whose clocks run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "chinesetext/history.h"
#include "connection/exit_routine.h"
#include "connection/line_reader.h"
#include "connection/network.h"
#include "devices/graph.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "shared/pubvar.h"

namespace {

using Clock = std::chrono::steady_clock;

void NoNetwork() {}
int Discard(const char *, unsigned len) {
    return (int)len;
}
void KeepScript() {}

// A stream of ordinary server lines of 20 to 90 characters, some with Big5 text.
std::string Stream(size_t bytes) {
    std::string s;
    unsigned seed = 12345;
    while (s.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        int len = 20 + (int)((seed >> 16) % 71);
        std::string line = "user" + std::to_string(seed % 97) + " says:";
        while ((int)line.size() < len) line += (seed & 0x100) ? " \xA4\xA4\xA4\xE5" : " move";
        s += line + "\r\n";
    }
    return s;
}

void Throughput() {
    setenv("XQ_VIDEO", "headless", 1);
    plat::script_end = KeepScript;
    InitGraph();
    AllocateHistory();
    ClientTerminal(1);
    login = 5;
    network_f = NoNetwork;
    net_send_f = Discard;
    std::string data = Stream(8u << 20);
    size_t lines = 0;
    for (char c : data) lines += c == '\n';
    auto t0 = Clock::now();
    for (size_t at = 0; at < data.size(); at += kReadSize) {
        size_t n = std::min<size_t>(kReadSize, data.size() - at);
        std::memcpy(buffer, data.data() + at, n);
        HandleRead((int)n);
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("line reader: %.1f MB in %.2f s: %.2f MB/s, %.0f lines/s (into the history, "
                "window drawn)\n",
                data.size() / 1e6, s, data.size() / 1e6 / s, lines / s);
}

// CPU seconds (user + system) of a process so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Fields after the command: state is field 3; utime and stime are fields 14 and 15.
    const char *p = text.c_str() + close + 2;
    long long v[13] = {};
    char state;
    if (std::sscanf(p, "%c %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &state,
                    &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                    &v[11]) != 13)
        return -1;
    return (double)(v[10] + v[11]) / (double)sysconf(_SC_CLK_TCK);
}

// Voluntary context switches of every thread of a process: how often it went to sleep.
long Sleeps(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + 24);
    }
    return total;
}

// what: the case's name; games: server lines sent after the login.
bool IdleCpu(const char *what, const std::string &games) {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::string client = (exe.parent_path().parent_path() / "xqclient").string();
    if (!std::filesystem::exists(client)) {
        std::printf("idle client: %s is not built\n", client.c_str());
        return false;
    }
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lfd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(lfd, 1);
    socklen_t len = sizeof a;
    getsockname(lfd, reinterpret_cast<sockaddr *>(&a), &len);
    std::string port = std::to_string(ntohs(a.sin_port));

    char name[] = "/tmp/xq-bench-idle-XXXXXX";
    std::string dir = mkdtemp(name);
    std::ofstream(dir + "/font.24", std::ios::binary) << std::string(13450, '\0');
    std::ofstream(dir + "/config.tel") << "server = 127.0.0.1\n";
    std::ofstream(dir + "/events.txt") << "waitfor XQNT%\nwait 364\n"; // 20 seconds
    std::fflush(stdout); // the child must not write what is still buffered
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::freopen("/dev/null", "w", stdout);
        setenv("XQ_VIDEO", "headless", 1);
        setenv("XQ_EVENTS", "events.txt", 1);
        execl(client.c_str(), client.c_str(), "NAME", "bench", "127.0.0.1", port.c_str(), nullptr);
        _exit(127);
    }
    pollfd p{lfd, POLLIN, 0};
    bool ok = poll(&p, 1, 20000) > 0, within = false;
    int fd = ok ? accept(lfd, nullptr, nullptr) : -1;
    if (fd >= 0) {
        const std::string hello = "Login as bench\r\nWelcome.\r\nXQNT% " + games;
        ok = send(fd, hello.data(), hello.size(), 0) > 0;
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the start-up is over
        double c0 = CpuSeconds(pid);
        long s0 = Sleeps(pid);
        auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double c1 = CpuSeconds(pid);
        long s1 = Sleeps(pid);
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        ok = ok && c0 >= 0 && c1 >= 0;
        double percent = 100.0 * (c1 - c0) / wall, wakeups = (s1 - s0) / wall;
        if (ok)
            std::printf("idle client%s: %.3f CPU seconds in %.1f s connected and idle: %.3f %% "
                        "of a core, %.1f wake-ups a second (limits 0.3 %% and 20)\n",
                        what, c1 - c0, wall, percent, wakeups);
        within = percent <= 0.3 && wakeups <= 20;
        close(fd);
    }
    if (!ok) std::printf("idle client: no connection from %s\n", client.c_str());
    ok = ok && within;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(lfd);
    std::filesystem::remove_all(dir);
    return ok;
}

} // namespace

int main() {
    bool ok = IdleCpu("", "");
    ok = IdleCpu(", two games with running clocks",
                 "\r\nGame 12 bench vs bob created. 0 - 600 600 0 1500 1600 0\r\nXQNT% "
                 "\r\nGame 13 carol vs bench created. 0 - 600 600 0 1500 1600 0\r\nXQNT% ") &&
         ok;
    Throughput();
    return ok ? 0 : 1;
}

// The local server under a club's load: 1000 users logged in and idle, and 200 games played
// at 10 moves a second each by 400 more users, all on loopback connections to a real xqntd.
// Prints whether every move reached the opponent in order, how long deliveries took, how long
// an idle user's "who" took meanwhile, and the server's CPU time and memory. Then 99 more
// connections guess a registered user's password for a while: how many guesses the server
// checked, and how long "who" took meanwhile.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleUsers = 1000, kGames = 200;
constexpr double kMovesPerSecond = 10; // in each game, both sides together
constexpr double kPlaySeconds = 20;
constexpr int kGuessers = 99;
constexpr double kGuessSeconds = 10;
// The moves of every game: the horses out and back, again and again (always legal).
const char *const kCycle[] = {"B0-C2", "B9-C7", "C2-B0", "C7-B9"};

struct Conn {
    int fd = -1;
    std::string name, in, out;
    bool logged_in = false;
    bool closed = false; // the server has ended the connection
    // Players only.
    int game = 0;     // the game number
    bool red = false; // plays red (the side that moves on odd events)
    Conn *opponent = nullptr;
    long seen = 0;          // the last event count read, in order
    long sent = 0;          // the last event this side sent
    long bad = 0;           // events out of order or with the wrong move
    Clock::time_point base; // when the game's first move is due; move K is due K-1 steps later
    // Idle users: when the "who" asked is sent, zero while none is open.
    Clock::time_point who_sent{};
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Raises the limit of open files to want; false when the hard limit is lower.
bool RaiseFileLimit(rlim_t want) {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur >= want) return true;
    r.rlim_cur = r.rlim_max == RLIM_INFINITY ? want : std::min(want, r.rlim_max);
    setrlimit(RLIMIT_NOFILE, &r);
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur >= want) return true;
    std::printf("at most %llu files may be open, the bench needs %llu\n",
                (unsigned long long)r.rlim_cur, (unsigned long long)want);
    return false;
}

// Starts xqntd on a free port; its pid and port.
bool StartServer(const std::string &dir, pid_t &pid, int &port) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        int err = open((dir + "/xqntd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        std::string users = dir + "/xqntd.users";
        execl(XQ_BUILD_DIR "/xqntd", "xqntd", "--port", "0", "--users", users.c_str(),
              "--max-connections", "2000", "--max-per-address", "2000", "--max-games", "255",
              "--login-timeout", "600", (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while (text.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    size_t colon = text.rfind(':');
    if (text.find("listening on") == std::string::npos || colon == std::string::npos) return false;
    port = std::atoi(text.c_str() + colon + 1);
    return port > 0;
}

// The server's CPU time so far in seconds, and its memory (resident now and at most) in KiB.
double ServerCpu(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close_paren = text.rfind(')');
    if (close_paren == std::string::npos) return 0;
    std::istringstream in(text.substr(close_paren + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long StatusKiB(pid_t pid, const char *key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

void Queue(Conn &c, const std::string &line) {
    c.out += line + "\n";
    ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n > 0) c.out.erase(0, size_t(n));
}

// Serves every connection once (waiting at most ms); each complete line read goes to on_line.
template <typename F> void Pump(std::vector<Conn> &conns, int ms, F on_line) {
    std::vector<pollfd> fds;
    fds.reserve(conns.size());
    for (Conn &c : conns) fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    if (poll(fds.data(), fds.size(), ms) <= 0) return;
    char buf[65536];
    for (size_t i = 0; i < conns.size(); i++) {
        Conn &c = conns[i];
        if (fds[i].revents & POLLOUT) {
            ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) c.out.erase(0, size_t(n));
        }
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n == 0) c.closed = true;
        if (n <= 0) continue;
        c.in.append(buf, size_t(n));
        size_t at;
        while ((at = c.in.find('\n')) != std::string::npos) {
            std::string line = c.in.substr(0, at);
            c.in.erase(0, at + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A prompt may lead a delivered line ("XQNT% \r\nGame ...").
            while (line.rfind("XQNT% ", 0) == 0) line.erase(0, 6);
            on_line(c, line);
        }
        // The prompts come without a line end.
        for (const char *prompt : {"XQNT% ", "Login: ", "Password: "}) {
            size_t size = std::strlen(prompt);
            if (c.in.size() >= size && c.in.compare(c.in.size() - size, size, prompt) == 0) {
                c.in.clear();
                on_line(c, prompt);
                break;
            }
        }
    }
}

// Waits until done() holds, serving the connections; false after the seconds.
template <typename F, typename D>
bool PumpUntil(std::vector<Conn> &conns, double seconds, F on_line, D done) {
    auto end = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (Clock::now() > end) return false;
        Pump(conns, 20, on_line);
    }
    return true;
}

} // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    const int total = kIdleUsers + 2 * kGames;
    if (!RaiseFileLimit(rlim_t(total + kGuessers) + 256)) return 1;
    char dir_name[] = "/tmp/bench-xqntd-XXXXXX";
    std::string dir = mkdtemp(dir_name);
    pid_t pid = -1;
    int port = 0;
    // The registered user whose password is guessed.
    pid_t adder = fork();
    if (adder == 0) {
        setenv("XQNTD_PASSWORD", "the-right-one", 1);
        std::string users = dir + "/xqntd.users";
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(XQ_BUILD_DIR "/xqntd", "xqntd", "--users", users.c_str(), "--add-user", "victim",
              (char *)nullptr);
        _exit(127);
    }
    int added = 0;
    waitpid(adder, &added, 0);
    if (!StartServer(dir, pid, port)) {
        std::printf("xqntd did not start\n");
        return 1;
    }
    double cpu_start_all = ServerCpu(pid);

    // Everybody connects and logs in as a guest; the players then pair up.
    std::vector<Conn> conns(static_cast<size_t>(total));
    for (int i = 0; i < total; i++) {
        Conn &c = conns[size_t(i)];
        char name[16];
        if (i < kIdleUsers)
            std::snprintf(name, sizeof name, "idle%d", i);
        else
            std::snprintf(name, sizeof name, "p%d", i - kIdleUsers);
        c.name = name;
        c.fd = Connect(port);
        if (c.fd < 0) {
            std::printf("connection %d failed: %s\n", i, std::strerror(errno));
            kill(pid, SIGTERM);
            return 1;
        }
        Queue(c, c.name);
    }
    int logged_in = 0;
    auto login_lines = [&](Conn &c, const std::string &line) {
        if (!c.logged_in && line.find("Login as ") != std::string::npos) {
            c.logged_in = true;
            logged_in++;
        }
    };
    Clock::time_point t0 = Clock::now();
    if (!PumpUntil(conns, 60, login_lines, [&] { return logged_in == total; })) {
        std::printf("only %d of %d users logged in\n", logged_in, total);
        kill(pid, SIGTERM);
        return 1;
    }
    double login_seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    Conn *players = &conns[size_t(kIdleUsers)];
    for (int g = 0; g < kGames; g++) {
        Conn &red = players[2 * g], &black = players[2 * g + 1];
        red.red = true;
        red.opponent = &black;
        black.opponent = &red;
        Queue(red, "match " + black.name + " 60 0");
    }
    int offers = 0, games = 0;
    auto game_lines = [&](Conn &c, const std::string &line) {
        if (line.rfind("Match offer from ", 0) == 0) {
            offers++;
            Queue(c, "accept " + c.opponent->name);
        }
        int n = 0;
        char red[32], black[32];
        if (!c.game &&
            std::sscanf(line.c_str(), "Game %d %31s vs. %31s created.", &n, red, black) == 3 &&
            line.find(" created.") != std::string::npos) {
            c.game = n;
            games++;
        }
    };
    if (!PumpUntil(conns, 60, game_lines, [&] { return games == 2 * kGames; })) {
        std::printf("only %d of %d games began (%d offers)\n", games / 2, kGames, offers);
        kill(pid, SIGTERM);
        return 1;
    }

    // Play: each game's next move is due every 1/kMovesPerSecond seconds, the games spread
    // over that time; a move is sent once it is due and the opponent's move before it came.
    auto step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1 / kMovesPerSecond));
    Clock::time_point start = Clock::now() + std::chrono::milliseconds(100);
    std::vector<Clock::time_point> sent_at(size_t(kGames) * 1024);
    std::vector<double> latencies, who_latencies;
    long moves_sent = 0, delivered = 0;
    for (int g = 0; g < kGames; g++)
        players[2 * g].base = players[2 * g + 1].base = start + step * g / kGames;
    auto play_lines = [&](Conn &c, const std::string &line) {
        if (c.name[0] == 'i') { // an idle user's who answer
            if (line.find(" users logged in:") != std::string::npos &&
                c.who_sent != Clock::time_point{}) {
                who_latencies.push_back(Ms(Clock::now() - c.who_sent));
                c.who_sent = {};
            }
            return;
        }
        int n = 0;
        long k = 0;
        char red[32], black[32], move[16];
        if (std::sscanf(line.c_str(), "Game %d %31s vs. %31s %ld %15s", &n, red, black, &k, move) !=
                5 ||
            n != c.game)
            return;
        if (k != c.seen + 1 || std::strcmp(move, kCycle[(k - 1) % 4]) != 0) c.bad++;
        c.seen = k;
        bool own = (k % 2 == 1) == c.red;
        if (!own) {
            delivered++;
            size_t slot = size_t(c.game) * 1024 + size_t(k % 1024);
            latencies.push_back(Ms(Clock::now() - sent_at[slot]));
        }
    };
    double cpu_start = ServerCpu(pid);
    Clock::time_point play_end = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kPlaySeconds));
    Clock::time_point next_who = start;
    int who_asker = 0;
    while (Clock::now() < play_end) {
        Clock::time_point now = Clock::now();
        for (int i = 0; i < 2 * kGames; i++) {
            Conn &c = players[i];
            long k = c.seen + 1; // the next event, when this side has not sent it yet
            bool mine = (k % 2 == 1) == c.red;
            if (!mine || c.sent >= k || now < c.base + step * (k - 1) || k > 690) continue;
            sent_at[size_t(c.game) * 1024 + size_t(k % 1024)] = now;
            Queue(c, std::string(kCycle[(k - 1) % 4]) + " " + std::to_string(c.game));
            c.sent = k;
            moves_sent++;
        }
        if (now >= next_who) { // an idle user asks who is there, once a second
            Conn &c = conns[size_t(who_asker++ % kIdleUsers)];
            c.who_sent = now;
            Queue(c, "who");
            next_who = now + std::chrono::seconds(1);
        }
        Pump(conns, 1, play_lines);
    }
    double play_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu_play = ServerCpu(pid) - cpu_start;
    // The last moves arrive.
    PumpUntil(conns, 5, play_lines, [&] { return delivered >= moves_sent; });
    long bad = 0, behind = 0;
    for (int i = 0; i < 2 * kGames; i++) {
        bad += players[i].bad;
        if (players[i].seen != players[i].opponent->seen) behind++;
    }
    long rss = StatusKiB(pid, "VmRSS:"), peak = StatusKiB(pid, "VmHWM:");
    double cpu_all = ServerCpu(pid) - cpu_start_all;

    std::printf("connections: %d (%d idle users, %d players in %d games), logged in in %.2f s\n",
                total, kIdleUsers, 2 * kGames, kGames, login_seconds);
    std::printf("moves: %ld sent in %.1f s (%.0f a second; %.0f asked), %ld delivered to the "
                "opponent, %ld out of order or wrong, %ld players behind: %s\n",
                moves_sent, play_seconds, double(moves_sent) / play_seconds,
                kGames * kMovesPerSecond, delivered, bad, behind,
                bad == 0 && behind == 0 && delivered == moves_sent ? "every move in order"
                                                                   : "MOVES LOST");
    std::printf("delivery to the opponent: median %.2f ms, 99%% %.2f ms, max %.2f ms\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1));
    std::printf("who of an idle user (%d users listed): median %.2f ms, max %.2f ms (%zu asked)\n",
                total, Percentile(who_latencies, 0.5), Percentile(who_latencies, 1),
                who_latencies.size());
    std::printf("server CPU: %.1f%% of one core while playing (%.2f s in %.1f s); %.2f s in all\n",
                100 * cpu_play / play_seconds, cpu_play, play_seconds, cpu_all);
    std::printf("server memory: %.1f MiB resident, at most %.1f MiB\n", rss / 1024.0,
                peak / 1024.0);

    // Password guessing from 99 connections of one address while an idle user asks who.
    std::vector<Conn> guessers(kGuessers);
    for (Conn &g : guessers) g.fd = Connect(port);
    long guesses = 0, next_guess = 0;
    auto guess_lines = [&](Conn &c, const std::string &line) {
        if (line == "Login: ") Queue(c, "victim");
        if (line == "Password: ") Queue(c, "guess" + std::to_string(next_guess++));
        if (line.find("Invalid password.") != std::string::npos) guesses++;
    };
    std::vector<double> guess_who;
    Conn &asker = conns[0];
    Clock::time_point guess_end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(kGuessSeconds));
    Clock::time_point ask_at = Clock::now();
    double cpu_guess_start = ServerCpu(pid);
    while (Clock::now() < guess_end) {
        for (Conn &g : guessers)
            if (g.closed) { // five failures close a connection: the guesser comes again
                close(g.fd);
                g = Conn{};
                g.fd = Connect(port);
            }
        if (Clock::now() >= ask_at && asker.who_sent == Clock::time_point{}) {
            asker.who_sent = Clock::now();
            Queue(asker, "who");
            ask_at = asker.who_sent + std::chrono::milliseconds(200);
        }
        Pump(guessers, 1, guess_lines);
        Pump(conns, 1, [&](Conn &c, const std::string &line) {
            if (&c == &asker && line.find(" users logged in:") != std::string::npos) {
                guess_who.push_back(Ms(Clock::now() - c.who_sent));
                c.who_sent = {};
            }
        });
    }
    double cpu_guess = ServerCpu(pid) - cpu_guess_start;
    std::printf("password guessing from %d connections for %.0f s: %ld passwords checked "
                "(%.1f a second), server CPU %.1f%% of one core; who meanwhile: median %.2f ms, "
                "max %.2f ms (%zu asked)\n",
                kGuessers, kGuessSeconds, guesses, double(guesses) / kGuessSeconds,
                100 * cpu_guess / kGuessSeconds, Percentile(guess_who, 0.5),
                Percentile(guess_who, 1), guess_who.size());

    kill(pid, SIGTERM);
    for (Conn &c : conns) close(c.fd);
    for (Conn &c : guessers) close(c.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return bad == 0 && behind == 0 && delivered == moves_sent ? 0 : 1;
}

// The network side of the server: non-blocking sockets, one epoll loop for every connection.
#include "server.h"

#include "games.h"
#include "log.h"
#include "password_checks.h"
#include "session.h"
#include "users.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Files the server keeps open besides its connections (the listening socket, pipes, the log).
constexpr int kOtherFiles = 32;
// The kernel's send buffer of a connection (which it doubles): the output of a user who reads
// slowly waits in the server's own buffer, where its limits apply, instead of megabytes of it
// in the kernel's.
constexpr int kSendBuffer = 64 << 10;

// Written by the signal handler to end the loop.
int stop_pipe[2] = {-1, -1};

void OnStopSignal(int) {
    int saved = errno;
    char c = 1;
    ssize_t ignored = write(stop_pipe[1], &c, 1);
    (void)ignored;
    errno = saved;
}

// The peer's address without its port.
std::string HostText(const sockaddr_storage &a) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&a)->sin_addr, host, sizeof host);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(&a)->sin6_addr, host,
                  sizeof host);
    return host;
}

std::string AddressText(const sockaddr_storage &a) {
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (a.ss_family == AF_INET) {
        auto *in = reinterpret_cast<const sockaddr_in *>(&a);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&a);
    inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    port = ntohs(in6->sin6_port);
    std::string text = "[";
    text.append(host).append("]:").append(std::to_string(port));
    return text;
}

int Listen(const ServerOptions &o, std::string &where) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo *res = nullptr;
    std::string port = std::to_string(o.port);
    int rc = getaddrinfo(o.bind_address.c_str(), port.c_str(), &hints, &res);
    if (rc != 0) {
        Log("cannot listen on %s: %s", o.bind_address.c_str(), gai_strerror(rc));
        return -1;
    }
    int fd = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || bind(fd, res->ai_addr, res->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
        Log("cannot listen on %s port %d: %s", o.bind_address.c_str(), o.port,
            std::strerror(errno));
        if (fd >= 0) close(fd);
        freeaddrinfo(res);
        return -1;
    }
    freeaddrinfo(res);
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    where = AddressText(a);
    return fd;
}

// Turns a connection away with a line of explanation.
void TurnAway(int fd, std::string_view why) {
    ssize_t ignored = send(fd, why.data(), why.size(), MSG_NOSIGNAL);
    (void)ignored;
    close(fd);
}

// Accepts the waiting connections; false when the server is out of files for now.
bool Accept(Server &server, int listen_fd, int epfd, size_t max_connections) {
    for (;;) {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        int fd = accept4(listen_fd, reinterpret_cast<sockaddr *>(&a), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                Log("accept: %s", std::strerror(errno));
                return false;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                Log("accept: %s", std::strerror(errno));
            return true;
        }
        std::string host = HostText(a);
        if (server.sessions.size() >= max_connections) {
            TurnAway(fd, "Too many users are connected: please try again later.\r\n");
            Log("connection from %s turned away: %zu connections", AddressText(a).c_str(),
                max_connections);
            continue;
        }
        size_t same =
            std::count_if(server.sessions.begin(), server.sessions.end(),
                          [&](const std::unique_ptr<Session> &p) { return p->address == host; });
        if (same >= size_t(server.options.max_per_address)) {
            TurnAway(fd, "Too many connections from your address: please try again later.\r\n");
            Log("connection from %s turned away: %zu connections from the address",
                AddressText(a).c_str(), same);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        auto s = std::make_unique<Session>();
        s->fd = fd;
        s->number = server.next_number++;
        s->peer = AddressText(a);
        s->address = host;
        epoll_event ev{};
        ev.events = s->watched = EPOLLIN;
        ev.data.ptr = s.get();
        if (epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev) != 0) {
            Log("epoll: %s", std::strerror(errno));
            close(fd);
            continue;
        }
        Log("#%d connected from %s", s->number, s->peer.c_str());
        StartSession(server, *s);
        server.sessions.push_back(std::move(s));
    }
}

// Raises the limit of open files to what the connections need; the connections that fit.
size_t ConnectionsThatFit(int wanted) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return size_t(wanted);
    rlim_t need = rlim_t(wanted) + kOtherFiles;
    if (r.rlim_cur < need) {
        r.rlim_cur = r.rlim_max == RLIM_INFINITY ? need : std::min(need, r.rlim_max);
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    if (r.rlim_cur >= need) return size_t(wanted);
    size_t fit = r.rlim_cur > rlim_t(kOtherFiles) + 1 ? size_t(r.rlim_cur) - kOtherFiles : 1;
    Log("only %llu files may be open: at most %zu connections", (unsigned long long)r.rlim_cur,
        fit);
    return fit;
}

void Flush(Session &s) {
    while (!s.out.empty() && !s.dead) {
        ssize_t n = send(s.fd, s.out.data(), s.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            s.out.erase(0, size_t(n));
            Sent(s, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            Log("#%d send: %s", s.number, std::strerror(errno));
            s.dead = true;
        }
    }
}

void Read(Server &server, Session &s) {
    unsigned char buf[4096];
    ssize_t n = recv(s.fd, buf, sizeof buf, 0);
    if (n > 0) {
        ReceiveBytes(server, s, buf, size_t(n));
        explicit_bzero(buf, size_t(n)); // it may have held a password
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (s.step != Step::Closing)
        Log("#%d %s%s%s", s.number, n == 0 ? "disconnected" : std::strerror(errno),
            s.name.empty() ? "" : " ", s.name.c_str());
    s.dead = true;
}

// The closing connections: the sending side is shut once everything is sent (so the farewell
// arrives), and the connection ends when the peer closes or the time is up.
void Progress(Session &s, Clock::time_point now) {
    if (s.step != Step::Closing || s.dead) return;
    if (s.out.empty() && !s.write_shut) {
        shutdown(s.fd, SHUT_WR);
        s.write_shut = true;
    }
    if (now >= s.close_by) s.dead = true;
}

// Waits for input on the connection unless it is held (then what it sends waits in the
// socket, and its sender is slowed), and for room to send while output waits.
void Watch(int epfd, Session &s) {
    uint32_t events =
        (s.hold == Hold::None ? uint32_t(EPOLLIN) : 0u) | (s.out.empty() ? 0u : uint32_t(EPOLLOUT));
    if (events == s.watched || s.dead) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &s;
    epoll_ctl(epfd, EPOLL_CTL_MOD, s.fd, &ev);
    s.watched = events;
}

// Milliseconds from now until then for epoll_wait (rounded up), -1 for never.
int PollTimeout(Clock::time_point now, Clock::time_point then) {
    if (then == Clock::time_point::max()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count() + 1;
    return int(std::clamp<long long>(left, 0, 24 * 3600 * 1000LL));
}

} // namespace

int RunServer(const ServerOptions &options) {
    std::vector<UserRecord> users;
    std::vector<std::string> warnings;
    UsersStatus status = LoadUsers(options.users_path, users, &warnings);
    if (status == UsersStatus::Unreadable) {
        Log("%s cannot be read", options.users_path.c_str());
        return 1;
    }
    for (const std::string &w : warnings) Log("%s", w.c_str());

    std::string where;
    int listen_fd = Listen(options, where);
    if (listen_fd < 0) return 1;
    if (pipe2(stop_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        Log("pipe: %s", std::strerror(errno));
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Server server;
    server.options = options;
    server.users_path = options.users_path;
    server.checks = std::make_shared<PasswordChecks>();
    if (!server.checks->Start()) {
        Log("pipe: %s", std::strerror(errno));
        return 1;
    }
    size_t max_connections = ConnectionsThatFit(options.max_connections);
    if (status == UsersStatus::Missing)
        Log("%s does not exist: every user is a guest", options.users_path.c_str());
    else
        Log("%zu registered users in %s", users.size(), options.users_path.c_str());
    std::printf("xqntd: listening on %s\n", where.c_str());
    std::fflush(stdout);
    Log("listening on %s", where.c_str());

    // One epoll set: the stop pipe, the checks' pipe, the listening socket (each marked by
    // the address of its tag) and every connection (marked by its session).
    int epfd = epoll_create1(EPOLL_CLOEXEC);
    char tags[3] = {};
    int fixed[3] = {stop_pipe[0], server.checks->wake_fd(), listen_fd};
    for (int i = 0; i < 3; i++) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = &tags[i];
        if (epfd < 0 || epoll_ctl(epfd, EPOLL_CTL_ADD, fixed[i], &ev) != 0) {
            Log("epoll: %s", std::strerror(errno));
            return 1;
        }
    }
    std::vector<epoll_event> events(256);
    bool stop = false;
    // Since when no connection has been open (with idle_exit).
    Clock::time_point idle_since = Clock::now();
    auto idle_limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options.idle_exit));
    // Out of files: accepting waits until then.
    Clock::time_point accept_again;
    bool accepting = true;
    // The next time a hold or a login time-out ends by itself.
    Clock::time_point next_wake = Clock::time_point::max();
    int log_wait = -1; // milliseconds until left-out log lines are reported
    while (!stop) {
        Clock::time_point now = Clock::now();
        if (accepting != (now >= accept_again)) {
            accepting = !accepting;
            epoll_event ev{};
            ev.events = accepting ? uint32_t(EPOLLIN) : 0u;
            ev.data.ptr = &tags[2];
            epoll_ctl(epfd, EPOLL_CTL_MOD, listen_fd, &ev);
        }
        int timeout = GameTimeout(server, now); // the next game clock to run out
        auto sooner = [&](int ms) {
            if (ms >= 0 && (timeout < 0 || ms < timeout)) timeout = ms;
        };
        sooner(PollTimeout(now, next_wake));
        sooner(log_wait);
        if (!accepting) sooner(PollTimeout(now, accept_again));
        if (options.idle_exit > 0 && server.sessions.empty())
            sooner(PollTimeout(now, idle_since + idle_limit));
        for (auto &p : server.sessions) {
            Watch(epfd, *p);
            if (p->step == Step::Closing) sooner(PollTimeout(now, p->close_by));
        }
        if (events.size() < server.sessions.size() + 3) events.resize(server.sessions.size() + 3);
        int n = epoll_wait(epfd, events.data(), int(events.size()), timeout);
        if (n < 0 && errno != EINTR) {
            Log("epoll: %s", std::strerror(errno));
            break;
        }
        bool checks_done = false, arrivals = false;
        for (int i = 0; i < n; i++) {
            void *tag = events[size_t(i)].data.ptr;
            uint32_t r = events[size_t(i)].events;
            if (tag == &tags[0]) {
                stop = true;
            } else if (tag == &tags[1]) {
                checks_done = true;
            } else if (tag == &tags[2]) {
                arrivals = true;
            } else {
                Session &s = *static_cast<Session *>(tag);
                if (r & EPOLLOUT) Flush(s);
                if (s.dead) continue;
                if (s.hold == Hold::None && (r & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                    Read(server, s);
                else if (r & (EPOLLHUP | EPOLLERR)) // gone while held: nothing more to do
                    s.dead = true;
            }
        }
        if (checks_done) TakeChecks(server);
        if (arrivals && !Accept(server, listen_fd, epfd, max_connections))
            accept_again = Clock::now() + std::chrono::milliseconds(100);
        now = Clock::now();
        next_wake = Clock::time_point::max();
        ServeHeld(server, now, next_wake);
        LoginTimeouts(server, now, next_wake);
        GameClocks(server, now);
        for (auto &p : server.sessions)
            if (p->dead || p->step == Step::Closing) LeaveGames(server, *p);
        for (auto &p : server.sessions) {
            Flush(*p);
            Progress(*p, now);
        }
        log_wait = LogLeftOut();
        bool had_sessions = !server.sessions.empty();
        std::erase_if(server.sessions, [](const std::unique_ptr<Session> &p) {
            if (!p->dead) return false;
            close(p->fd);
            return true;
        });
        if (options.idle_exit > 0) {
            if (!server.sessions.empty()) continue;
            if (had_sessions) idle_since = now;
            if (now - idle_since >= idle_limit) {
                Log("no connection for %g seconds", options.idle_exit);
                stop = true;
            }
        }
    }

    Log("stopping: %zu connections closed", server.sessions.size());
    for (auto &p : server.sessions) {
        if (p->step != Step::Closing) CloseSession(*p, "\r\nThe server is shutting down.\r\n");
        Flush(*p);
        close(p->fd);
    }
    close(listen_fd);
    close(epfd);
    LogLeftOut(true);
    return 0;
}

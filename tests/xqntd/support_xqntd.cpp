// The xqntd test helpers: the real server binary in a child process, loopback connections.
#include "support_xqntd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const std::string kBinary = XQ_BUILD_DIR "/xqntd";
// How long the helpers wait for something that should come at once.
constexpr auto kDeadline = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

std::string Visible(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else
            s += char(c);
    }
    return s;
}

[[noreturn]] void Exec(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    for (const std::string &e : env) putenv(strdup(e.c_str()));
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(kBinary.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
}

} // namespace

XqntdRun RunXqntd(const std::vector<std::string> &args, const std::string &input,
                  const std::vector<std::string> &env) {
    char out_name[] = "/tmp/xqntd-out-XXXXXX", err_name[] = "/tmp/xqntd-err-XXXXXX",
         in_name[] = "/tmp/xqntd-in-XXXXXX";
    int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name), in_fd = mkstemp(in_name);
    if (write(in_fd, input.data(), input.size()) != ssize_t(input.size())) ADD_FAILURE();
    lseek(in_fd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        Exec(args, env);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    XqntdRun r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](int fd) {
        std::string s;
        char buf[4096];
        ssize_t n;
        lseek(fd, 0, SEEK_SET);
        while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
        close(fd);
        return s;
    };
    r.out = slurp(out_fd);
    r.err = slurp(err_fd);
    close(in_fd);
    unlink(out_name);
    unlink(err_name);
    unlink(in_name);
    return r;
}

XqntdServer::XqntdServer() {
    char name[] = "/tmp/xqntd-test-XXXXXX";
    dir = mkdtemp(name);
    users = dir + "/xqntd.users";
    log = dir + "/xqntd.log";
}

XqntdServer::~XqntdServer() {
    if (pid > 0) Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

bool XqntdServer::AddUser(const std::string &name, const std::string &password) {
    XqntdRun r = RunXqntd({"--users", users, "--add-user", name}, password + "\n");
    return r.exit_code == 0;
}

bool XqntdServer::Start(const std::vector<std::string> &extra) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], 1);
        int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        std::vector<std::string> args = {"--port", "0", "--users", users};
        args.insert(args.end(), extra.begin(), extra.end());
        Exec(args, {});
    }
    close(out[1]);
    // The server announces its port on standard output once it listens.
    std::string text;
    auto end = Clock::now() + kDeadline;
    const std::string mark = "xqntd: listening on ";
    while (text.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, MillisecondsLeft(end)) <= 0) break;
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(out[0]);
    size_t at = text.find(mark), colon = text.rfind(':');
    if (at == std::string::npos || colon == std::string::npos) {
        ADD_FAILURE() << "xqntd did not announce its port: " << text;
        return false;
    }
    port = std::atoi(text.c_str() + colon + 1);
    return port > 0;
}

int XqntdServer::Stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Peer::~Peer() {
    Close();
}

bool Peer::Connect(int port, int receive_buffer) {
    auto end = Clock::now() + kDeadline;
    for (;;) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receive_buffer > 0) // before connecting, so that the window is small from the start
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return true;
        close(fd);
        fd = -1;
        if (Clock::now() >= end) {
            ADD_FAILURE() << "cannot connect to port " << port;
            return false;
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10); // the port is not open yet: try again shortly
    }
}

void Peer::Send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ADD_FAILURE() << "send: " << std::strerror(errno);
            return;
        }
        done += size_t(n);
    }
}

std::string Peer::ReadUntil(std::string_view text, int seconds) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        size_t at = pending.find(text);
        if (at != std::string::npos) {
            std::string got = pending.substr(0, at + text.size());
            pending.erase(0, at + text.size());
            return got;
        }
        pollfd p{fd, POLLIN, 0};
        char buf[4096];
        ssize_t n = 0;
        if (fd < 0 || poll(&p, 1, MillisecondsLeft(end)) <= 0 ||
            (n = recv(fd, buf, sizeof buf, 0)) <= 0) {
            ADD_FAILURE() << "waited for \"" << Visible(text) << "\", got \"" << Visible(pending)
                          << "\"" << (n == 0 ? " and the end of the connection" : "");
            std::string got;
            got.swap(pending);
            return got;
        }
        pending.append(buf, size_t(n));
    }
}

std::string Peer::ReadToEnd() {
    auto end = Clock::now() + kDeadline;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        char buf[4096];
        if (poll(&p, 1, MillisecondsLeft(end)) <= 0) {
            ADD_FAILURE() << "the connection did not end; got \"" << Visible(pending) << "\"";
            break;
        }
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        pending.append(buf, size_t(n));
    }
    std::string got;
    got.swap(pending);
    return got;
}

bool Peer::Quiet(int milliseconds) {
    if (!pending.empty()) return false;
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && poll(&p, 1, milliseconds) == 0;
}

void Peer::Close() {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool ConnectToLogin(Peer &p, int port, int receive_buffer) {
    if (!p.Connect(port, receive_buffer)) return false;
    std::string greeting = p.ReadUntil("Login: ");
    return greeting.size() >= 7 && greeting.substr(greeting.size() - 7) == "Login: ";
}

bool LoginGuest(Peer &p, int port, const std::string &name, int receive_buffer) {
    if (!ConnectToLogin(p, port, receive_buffer)) return false;
    p.Send(name + "\n");
    std::string answer = p.ReadUntil(kXqntPrompt);
    return answer.find("Login as " + name + "\r\n") != std::string::npos;
}

bool LoginRegistered(Peer &p, int port, const std::string &name, const std::string &password) {
    if (!ConnectToLogin(p, port)) return false;
    p.Send(name + "\n");
    p.ReadUntil("Password: ");
    p.Send(password + "\n");
    std::string answer = p.ReadUntil(kXqntPrompt);
    return answer.find("Login as ") != std::string::npos;
}

std::string ReadLog(const XqntdServer &server) {
    int fd = open(server.log.c_str(), O_RDONLY);
    std::string s;
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    if (fd >= 0) close(fd);
    return s;
}

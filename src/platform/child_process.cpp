// Child processes over pipes: a program started without a shell, its standard input and output
// on non-blocking pipes watched by the input wait, always ended and reaped.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"

namespace plat {

namespace {

// Children started by this process and not yet reaped, ended when the program ends.
struct Started {
    pid_t pid;   // the child
    pid_t owner; // the process that started it (a forked copy of ours must leave it alone)
};
constexpr int kMaxChildren = 16; // children held at once
Started started[kMaxChildren];
int started_count = 0;

void Forget(pid_t pid) {
    for (int i = 0; i < started_count; i++)
        if (started[i].pid == pid) {
            started[i] = started[--started_count];
            return;
        }
}

// At the program's end every child still running is killed and reaped.
void EndAll() {
    const pid_t me = getpid();
    for (int i = 0; i < started_count; i++) {
        if (started[i].owner != me) continue;
        kill(started[i].pid, SIGKILL);
        while (waitpid(started[i].pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    started_count = 0;
}

bool Executable(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The status as ChildStop reports it: the exit code, or 128 + the signal.
int StatusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void CloseFd(int &fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

} // namespace

std::string FindProgram(const std::string &name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return Executable(name) ? name : "";
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    dirs += ":/usr/games";
    size_t b = 0;
    while (b <= dirs.size()) {
        size_t e = dirs.find(':', b);
        if (e == std::string::npos) e = dirs.size();
        const std::string path = (e > b ? dirs.substr(b, e - b) : std::string(".")) + "/" + name;
        if (Executable(path)) return path;
        b = e + 1;
    }
    return "";
}

bool ChildStart(const std::string &path, const std::vector<std::string> &args, ChildProcess &c,
                std::string &error) {
    c = ChildProcess{};
    if (started_count >= kMaxChildren) {
        error = "too many programs running";
        return false;
    }
    static const bool wired = [] {
        std::signal(SIGPIPE, SIG_IGN); // a child that quits is a write error, not our end
        std::atexit(EndAll);
        return true;
    }();
    (void)wired;
    // Everything the child needs is made before the fork: it only calls async-signal-safe
    // functions between the fork and the exec.
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char *>(path.c_str()));
    argv.push_back(nullptr);
    int in[2], out[2], err[2], report[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return false;
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: its pipes on 0, 1 and 2, no other descriptor of ours (the server
        // connection stays ours), and killed when we die.
        if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) {
            int e = errno;
            ssize_t ignored = write(report[1], &e, sizeof e);
            (void)ignored;
            _exit(127);
        }
        const int keep = report[1];
        // Every descriptor above 2 but the report pipe (close-on-exec) goes.
        if (keep > 3) syscall(SYS_close_range, 3u, (unsigned)keep - 1, 0u);
        syscall(SYS_close_range, (unsigned)keep + 1, ~0u, 0u);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        signal(SIGPIPE, SIG_DFL);
        execv(path.c_str(), argv.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(report[1]);
    if (pid < 0) {
        error = std::strerror(errno);
        for (int fd : {in[1], out[0], err[0], report[0]}) close(fd);
        return false;
    }
    // The report pipe closes at the exec; an errno on it says the exec failed.
    int child_errno = 0;
    ssize_t n;
    while ((n = read(report[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == (ssize_t)sizeof child_errno) {
        error = std::strerror(child_errno);
        close(in[1]);
        close(out[0]);
        close(err[0]);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    fcntl(err[0], F_SETFL, fcntl(err[0], F_GETFL) | O_NONBLOCK);
    c.pid = pid;
    c.to_fd = in[1];
    c.from_fd = out[0];
    c.err_fd = err[0];
    started[started_count++] = Started{pid, parent};
    WatchPipe(c.from_fd, true);
    return true;
}

bool ChildWrite(ChildProcess &c, const char *data, size_t n) {
    if (c.to_fd < 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(c.to_fd, data + done, n - done);
        if (w > 0) {
            done += (size_t)w;
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return false; // full (the child does not read) or closed
        }
    }
    return true;
}

long ChildRead(ChildProcess &c, char *buf, size_t n) {
    if (c.from_fd < 0) return -1;
    while (true) {
        ssize_t r = read(c.from_fd, buf, n);
        if (r > 0) return (long)r;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // The end of its output: the input wait must not wake for it again.
        WatchPipe(c.from_fd, false);
        CloseFd(c.from_fd);
        return -1;
    }
}

long ChildReadError(ChildProcess &c, char *buf, size_t n) {
    if (c.err_fd < 0) return -1;
    while (true) {
        ssize_t r = read(c.err_fd, buf, n);
        if (r > 0) return (long)r;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        CloseFd(c.err_fd);
        return -1;
    }
}

bool ChildRunning(ChildProcess &c) {
    if (c.pid < 0) return false;
    int status = 0;
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == 0) return true;
    if (r == c.pid) c.status = StatusCode(status);
    Forget(c.pid);
    c.pid = -1;
    return false;
}

int ChildStop(ChildProcess &c, int grace_ms) {
    if (c.from_fd >= 0) WatchPipe(c.from_fd, false);
    CloseFd(c.to_fd); // the end of its input asks it to quit
    CloseFd(c.from_fd);
    CloseFd(c.err_fd);
    if (c.pid >= 0) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(grace_ms);
        while (ChildRunning(c) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (c.pid >= 0) {
            kill(c.pid, SIGKILL);
            int status = 0;
            pid_t r;
            while ((r = waitpid(c.pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (r == c.pid) c.status = StatusCode(status);
            Forget(c.pid);
            c.pid = -1;
        }
    }
    return c.status;
}

} // namespace plat

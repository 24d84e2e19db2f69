// The parallel ports (int 17h): bytes go to the file, device or command named by XQ_LPTn,
// without ever blocking the program: a destination that takes no more bytes reads as busy.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

extern char **environ;

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPorts = 4;            // LPT1..LPT4
constexpr size_t kBufferSize = 4096; // bytes held before they are written
// At exit a destination that takes nothing for this long is given up.
constexpr auto kExitPatience = std::chrono::seconds(2);
constexpr size_t kSaidLimit = 300; // bytes of a command's error text kept for its message

struct Port {
    int fd = -1;          // the file, device or the command's input; -1 when closed
    pid_t pid = -1;       // the command, when the destination is "|command"
    int err_fd = -1;      // the command's standard error (our end), -1 when none
    std::string said;     // what the command wrote there (its last kSaidLimit bytes)
    int error = 0;        // status bits of a failure (until the job ends)
    std::string why;      // what failed, for the job's end
    std::string buffer;   // bytes not yet written
    std::string target;   // the next job's destination in place of XQ_LPTn ("" none)
    bool closing = false; // the job's end has closed the input; the command is awaited
};
Port ports[kPorts];           // LPT1..LPT4
std::vector<pid_t> abandoned; // commands of dropped jobs, reaped when they end

int ErrorBits(int err) {
    return (err == ENOSPC || err == EDQUOT) ? kPrnOutOfPaper : kPrnIoError;
}

void Fail(Port &p, int bits, const std::string &why) {
    if (p.error) return;
    p.error = bits;
    p.why = why;
}

// Takes what the command wrote on its standard error so far, never waiting (once it has
// ended, all it wrote is there); at its end (last set) the pipe is closed.
void ReadSaid(Port &p, bool last) {
    if (p.err_fd < 0) return;
    char buf[512];
    for (;;) {
        ssize_t n = read(p.err_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p.said.append(buf, (size_t)n);
        if (p.said.size() > 4 * kSaidLimit) p.said.erase(0, p.said.size() - kSaidLimit);
    }
    if (last) {
        close(p.err_fd);
        p.err_fd = -1;
    }
}

// The command's error text for a message: its last kSaidLimit bytes on one line.
std::string SaidText(const Port &p) {
    std::string t = p.said.size() > kSaidLimit ? p.said.substr(p.said.size() - kSaidLimit) : p.said;
    for (char &c : t)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    while (!t.empty() && t.back() == ' ') t.pop_back();
    size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? "" : t.substr(b);
}

// Writes what the destination takes now; stops at the first refusal (busy) or failure.
void WriteOut(Port &p) {
    ReadSaid(p, false); // a command that writes much there is never held up by it
    size_t done = 0;
    while (done < p.buffer.size() && !p.error && p.fd >= 0) {
        ssize_t n = write(p.fd, p.buffer.data() + done, p.buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            Fail(p, ErrorBits(err),
                 p.pid > 0 && err == EPIPE ? "the command stopped reading" : std::strerror(err));
        } else {
            done += (size_t)n;
        }
    }
    if (p.error)
        p.buffer.clear();
    else
        p.buffer.erase(0, done);
}

void RegisterExit() {
    static const bool registered = (std::atexit(PrinterFlush), true);
    (void)registered;
}

// Starts "/bin/sh -c command" in a process group of its own, its input a pipe whose other
// end is ours and never blocks.
bool StartCommand(Port &p, const std::string &command) {
    std::signal(SIGPIPE, SIG_IGN); // a command that quits is an I/O error, not our end
    int fds[2], errs[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    if (pipe2(errs, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errs[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int r = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    close(errs[1]);
    if (r != 0) {
        close(fds[1]);
        close(errs[0]);
        return false;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fcntl(errs[0], F_SETFL, fcntl(errs[0], F_GETFL) | O_NONBLOCK);
    p.fd = fds[1];
    p.pid = pid;
    p.err_fd = errs[0];
    p.said.clear();
    return true;
}

bool Open(Port &p, int n) {
    RegisterExit();
    std::string dest = p.target.empty() ? PrinterDestination(n) : p.target;
    if (dest[0] == '|') {
        if (!StartCommand(p, dest.substr(1))) Fail(p, kPrnIoError, "the command cannot start");
    } else {
        p.fd = open(dest.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        if (p.fd < 0) Fail(p, ErrorBits(errno), dest + ": " + std::strerror(errno));
    }
    return !p.error;
}

// The command's end: its exit status turned into the job's result. A command that stopped
// reading is told with its exit status too; either way what it wrote on its standard error
// follows on a line of its own.
void CommandEnded(Port &p, int status) {
    const bool failed = (WIFEXITED(status) && WEXITSTATUS(status) != 0) || WIFSIGNALED(status);
    ReadSaid(p, true);
    const std::string said = SaidText(p);
    const std::string how = WIFSIGNALED(status)
                                ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status));
    if (p.error) {
        p.why += " (" + how + ")";
    } else if (failed) {
        Fail(p, kPrnIoError,
             WIFSIGNALED(status) ? "the command was ended by " + how
                                 : "the command ended with " + how);
    } else {
        return;
    }
    if (!said.empty()) p.why += "\n" + said;
}

// Waits for the command of a failed job to end (it has lost its input), at most a moment,
// and adds how it ended to the failure; one that goes on is stopped.
void AwaitFailedCommand(Port &p) {
    if (p.pid <= 0) return;
    if (p.fd >= 0) close(p.fd);
    p.fd = -1;
    const auto start = Clock::now();
    int status = 0;
    pid_t r;
    while ((r = waitpid(p.pid, &status, WNOHANG)) == 0 && Clock::now() - start < kExitPatience)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (r == p.pid) {
        CommandEnded(p, status);
        p.pid = -1;
    }
}

void Reset(Port &p) {
    if (p.err_fd >= 0) close(p.err_fd);
    p.err_fd = -1;
    p.said.clear();
    p.fd = -1;
    p.pid = -1;
    p.error = 0; // the next job starts afresh
    p.why.clear();
    p.buffer.clear();
    p.target.clear();
    p.closing = false;
}

bool Valid(int port) {
    return port >= 0 && port < kPorts;
}

} // namespace

std::string PrinterDestination(int port) {
    std::string var = "XQ_LPT" + std::to_string(port + 1);
    const char *v = std::getenv(var.c_str());
    if (v && *v) return v;
    return "lpt" + std::to_string(port + 1) + ".prn";
}

void PrinterTarget(int port, const std::string &target) {
    if (Valid(port) && ports[port].fd < 0 && !ports[port].error) ports[port].target = target;
}

int PrinterStatus(int port) {
    RegisterExit();
    if (!Valid(port)) return kPrnIoError;
    Port &p = ports[port];
    if (p.error) return p.error;
    if (p.buffer.size() >= kBufferSize) WriteOut(p);
    if (p.error) return p.error;
    return p.buffer.size() >= kBufferSize ? kPrnBusy : kPrnNotBusy;
}

int PrinterSend(int port, uint8_t byte) {
    if (!Valid(port)) return kPrnIoError;
    Port &p = ports[port];
    if (p.error) return p.error; // the rest of a failed job is dropped
    if (p.fd < 0 && !Open(p, port)) return p.error;
    p.buffer += (char)byte;
    return PrinterStatus(port);
}

int PrinterEndJob(int port, std::string *why) {
    if (!Valid(port)) return kPrnIoError;
    Port &p = ports[port];
    if (p.error) { // a failed job ends at once; its command, if it still runs, is stopped
        AwaitFailedCommand(p);
        const int result = p.error;
        if (why) *why = p.why;
        PrinterCancel(port);
        return result;
    }
    if (!p.closing) {
        if (p.fd >= 0) WriteOut(p);
        if (!p.error && !p.buffer.empty()) return kPrnBusy; // the rest is still on its way
        if (p.fd >= 0 && close(p.fd) != 0 && !p.error)
            Fail(p, ErrorBits(errno), std::strerror(errno));
        p.fd = -1;
        p.closing = true;
    }
    if (p.pid > 0) {
        ReadSaid(p, false);
        int status = 0;
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == 0) return kPrnBusy; // the command is still at work
        if (r == p.pid) CommandEnded(p, status);
        p.pid = -1;
    }
    const int result = p.error ? p.error : kPrnNotBusy;
    if (why) *why = p.why;
    Reset(p);
    return result;
}

void PrinterCancel(int port) {
    if (!Valid(port)) return;
    Port &p = ports[port];
    if (p.fd >= 0) close(p.fd);
    if (p.pid > 0) {
        kill(-p.pid, SIGTERM);
        abandoned.push_back(p.pid);
    }
    Reset(p);
    detail::PrinterIdle();
}

void PrinterFlush() {
    for (Port &p : ports) {
        // What is held goes out while the destination takes it.
        auto last = Clock::now();
        while (p.fd >= 0 && !p.error && !p.buffer.empty() && Clock::now() - last < kExitPatience) {
            const size_t before = p.buffer.size();
            WriteOut(p);
            if (p.buffer.size() != before)
                last = Clock::now();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (p.fd >= 0) close(p.fd);
        p.fd = -1;
        if (p.pid > 0) {
            // The command gets a moment to finish its job; one that goes on is stopped, so
            // that nothing of this program stays behind.
            auto start = Clock::now();
            int status;
            pid_t r;
            while ((r = waitpid(p.pid, &status, WNOHANG)) == 0 &&
                   Clock::now() - start < kExitPatience)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (r == 0) {
                kill(-p.pid, SIGTERM);
                start = Clock::now();
                while (waitpid(p.pid, &status, WNOHANG) == 0) {
                    if (Clock::now() - start > kExitPatience) {
                        kill(-p.pid, SIGKILL);
                        waitpid(p.pid, &status, 0);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::fprintf(stderr, "LPT%d: the print command did not end: it was stopped.\n",
                             (int)(&p - ports) + 1);
            }
        }
        Reset(p);
    }
}

void detail::PrinterIdle() {
    for (size_t i = 0; i < abandoned.size();) {
        int status;
        pid_t r = waitpid(abandoned[i], &status, WNOHANG);
        if (r == 0) {
            i++;
            continue;
        }
        abandoned.erase(abandoned.begin() + (long)i);
    }
}

} // namespace plat

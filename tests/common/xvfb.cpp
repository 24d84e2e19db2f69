// The tests' X display: an Xvfb started once a test program, told to pick a free display.
#include "xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *kXvfb = "/usr/bin/Xvfb";
pid_t xvfb_pid = -1;     // the Xvfb, -1 when none runs
pid_t owner = -1;        // the process that started it (a forked child leaves it alone)
std::string display;     // its display, "" when none
std::string start_error; // why it could not be started

void StopXvfb() {
    if (xvfb_pid <= 0 || getpid() != owner) return;
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
    xvfb_pid = -1;
}

void StartXvfb() {
    if (access(kXvfb, X_OK) != 0) {
        start_error = "Xvfb is not installed (Debian package xvfb, which ./xq test installs)";
        return;
    }
    // Xvfb picks a free display itself and writes its number on the pipe, so that test
    // programs starting at the same moment never share one.
    int fds[2];
    if (pipe(fds) != 0) {
        start_error = "no pipe for Xvfb";
        return;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::freopen("/dev/null", "w", stderr);
        const std::string fd = std::to_string(fds[1]);
        execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
              "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid < 0 || number.empty()) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        start_error = "Xvfb did not start";
        return;
    }
    xvfb_pid = pid;
    owner = getpid();
    display = ":" + number;
    std::atexit(StopXvfb);
}

} // namespace

std::string TestDisplay(std::string *why) {
    static const bool started = (StartXvfb(), true);
    (void)started;
    if (why) *why = start_error;
    return display;
}

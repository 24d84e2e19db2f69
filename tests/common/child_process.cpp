// Test helpers: child processes with captured output, temporary directories, whole files.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
    return s;
}
std::filesystem::path saved_dir;
} // namespace

namespace {
std::string held_path; // the lock file HoldLock's program holds

// True when a lock of the file can be had now (it is given up again at once).
bool LockIsFree(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
}
} // namespace

int HoldLock(const std::string &path) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execlp("flock", "flock", path.c_str(), "sleep", "60", (char *)nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    held_path = path;
    for (int i = 0; i < 2000 && LockIsFree(path); i++) usleep(5000);
    return pid;
}

void ReleaseLock(int pid) {
    kill(-pid, SIGKILL); // flock and the command that holds the lock with it
    int status = 0;
    waitpid(pid, &status, 0);
    // The command's end (which frees the lock) may come a moment after flock's.
    for (int i = 0; i < 2000 && !LockIsFree(held_path); i++) usleep(5000);
}

ChildResult RunInChild(const std::function<void()> &fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    char out_name[] = "/tmp/xqtest-out-XXXXXX";
    char err_name[] = "/tmp/xqtest-err-XXXXXX";
    int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        fn();
        std::fflush(stdout);
        _exit(99); // the code under test was expected to end the process
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    r.out = ReadAll(out_fd);
    r.err = ReadAll(err_fd);
    close(out_fd);
    close(err_fd);
    unlink(out_name);
    unlink(err_name);
    return r;
}

std::string EnterTempDir() {
    saved_dir = std::filesystem::current_path();
    char name[] = "/tmp/xqtest-dir-XXXXXX";
    std::string dir = mkdtemp(name);
    std::filesystem::current_path(dir);
    return dir;
}

void LeaveTempDir() {
    auto dir = std::filesystem::current_path();
    std::filesystem::current_path(saved_dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFile(const std::string &path, const std::string &content) {
    std::ofstream f(path, std::ios::binary);
    f << content;
}

// Test helpers: child processes with captured output, temporary directories, whole files.
#include "child_process.h"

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

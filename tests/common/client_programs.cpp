// The helpers that run the client programs end to end: a child process per run, headless,
// in a working directory.
#include "client_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "child_process.h"

namespace {

// Starts a client program in a forked child, follows it by process id and reads back what it
// printed. Start must come first, since it fixes the directory where client.out and client.err are
// written and where out and err later look. Wait polls for the end against a deadline on the
// steady clock. pid_ above zero means a child still has to be reaped, and Wait and the destructor
// both go by it.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ClientRun::~ClientRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ClientRun::Start(const std::string &program, const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env) {
    // Kept as an absolute path, so the output is still found after the test changes directory.
    dir_ = std::filesystem::current_path().string();
    std::string path = program.find('/') != std::string::npos
                           ? program
                           : std::string(XQ_BUILD_DIR) + "/" + program;
    std::fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
        int out = open("client.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("client.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("XQ_VIDEO", "headless", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("XQNT_PASSWORD");
        // Set last, so a test's own values win over the headless settings and can bring
        // XQNT_PASSWORD back.
        for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(path.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails; Wait then returns 127.
        _exit(127);
    }
}

int ClientRun::Wait(double seconds) {
    double give_up = Now() + seconds;
    while (pid_ > 0) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A death by signal gives 128 plus its number, so SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Tested after waitpid, so even a time-out of 0 notices a child that has already ended.
        if (Now() >= give_up) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // No child to wait for: never started, or already reaped.
    return -1;
}

std::string ClientRun::out() const {
    return ReadFile(dir_ + "/client.out");
}
std::string ClientRun::err() const {
    return ReadFile(dir_ + "/client.err");
}

std::string WriteScript(const std::string &dir, const std::string &script) {
    std::string path = dir + "/events.txt";
    WriteFile(path, script);
    return path;
}

std::vector<std::string> OutputLines(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

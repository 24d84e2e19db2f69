// Interface of the test helpers: running code in a child process, temporary directories.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
    int exit_code;   // exit status, or -1 when killed by a signal
    std::string out; // what the child wrote on standard output
    std::string err; // what the child wrote on standard error
};

// Runs fn in a forked child (which must end the process itself, e.g. through Over) and
// collects its exit status and output.
ChildResult RunInChild(const std::function<void()> &fn);

// Makes a fresh empty directory under the system's temporary directory, changes into it and
// returns its path; the previous current directory is restored by LeaveTempDir.
std::string EnterTempDir();
void LeaveTempDir();

// Another program (util-linux flock, run in a process group of its own) holding the lock
// file at path until ReleaseLock; returns once the lock is held. The process id.
int HoldLock(const std::string &path);
void ReleaseLock(int pid);

// Whole content of a file ("" when missing).
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &content);

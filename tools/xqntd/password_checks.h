// Interface of the password checks: a thread of their own hashes the passwords, so that the
// poll loop serves everybody else meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PasswordChecks {
    // The answer of one check.
    struct Result {
        int session; // the connection number
        bool right;
    };

    // Starts the thread; false when the wake-up pipe cannot be made.
    bool Start();
    // Stops the thread (a check under way is finished first).
    ~PasswordChecks();
    // Queues the check of the password against the hash for the connection.
    void Submit(int session, const std::string &password, const std::string &hash);
    // The checks done since the last call; clears the wake-up pipe.
    std::vector<Result> Take();
    // Readable when results wait.
    int wake_fd() const { return wake[0]; }

  private:
    struct Job {
        int session;
        std::string password, hash;
    };
    void Run();

    std::mutex mutex;
    std::condition_variable work;
    std::deque<Job> jobs;
    std::vector<Result> done;
    bool stopping = false;
    int wake[2] = {-1, -1};
    std::thread thread;
};

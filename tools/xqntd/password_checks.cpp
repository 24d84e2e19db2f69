// The password checks' thread: jobs in, results out, a pipe byte to wake the poll loop.
#include "password_checks.h"

#include "users.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

bool PasswordChecks::Start() {
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    thread = std::thread([this] { Run(); });
    return true;
}

PasswordChecks::~PasswordChecks() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    work.notify_all();
    if (thread.joinable()) thread.join();
    for (Job &j : jobs) explicit_bzero(j.password.data(), j.password.size());
    for (int fd : wake)
        if (fd >= 0) close(fd);
}

void PasswordChecks::Submit(int session, const std::string &password, const std::string &hash) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back({session, password, hash});
    }
    work.notify_one();
}

std::vector<PasswordChecks::Result> PasswordChecks::Take() {
    char buf[64];
    while (read(wake[0], buf, sizeof buf) > 0) {
    }
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Result> results;
    results.swap(done);
    return results;
}

void PasswordChecks::Run() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        work.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) return;
        // The job stays in the queue while it is checked (so that its password is never
        // copied); only this thread removes jobs, and new ones go to the back.
        Job &job = jobs.front();
        lock.unlock();
        bool right = CheckPassword(job.password, job.hash);
        lock.lock();
        if (stopping) return; // the destructor clears the queue
        explicit_bzero(job.password.data(), job.password.size());
        done.push_back({job.session, right});
        jobs.pop_front();
        lock.unlock();
        char c = 1;
        ssize_t ignored = write(wake[1], &c, 1); // a full pipe wakes the loop all the same
        (void)ignored;
    }
}

// Books after a kill: xqbook sort killed (kill -9) at every one of its steps leaves a book that
// the next opening finishes or undoes, every game with its own record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "support_xqbook.h"

namespace fs = std::filesystem;

namespace {

class BookRecovery : public XqbookDirTest {};

// Starts build/xqbook -C dir with the arguments and XQBOOK_STOP_AT_STEP=step, its standard
// error into err; the process id.
pid_t StartStopping(const std::string &dir, const std::vector<std::string> &args, int step,
                    const std::string &err) {
    const std::string program = std::string(XQ_BUILD_DIR) + "/xqbook";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        setenv("XQBOOK_STOP_AT_STEP", std::to_string(step).c_str(), 1);
        std::vector<const char *> argv = {program.c_str(), "-C", dir.c_str()};
        for (const std::string &a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(program.c_str(), const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    return pid;
}

// Runs it until it says it stopped (then kills it with SIGKILL: true) or ends by itself.
bool KilledAtStep(const std::string &dir, const std::vector<std::string> &args, int step,
                  const std::string &err) {
    fs::remove(err); // what an earlier run said is not this one's
    const pid_t pid = StartStopping(dir, args, step, err);
    for (int i = 0; i < 6000; i++) {
        if (ReadFile(err).find("stopped at step") != std::string::npos) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "xqbook neither stopped nor ended";
    return false;
}

// The names of book 0 as listed, and each game file's SUBJECT in the same order.
void ListAndSubjects(const std::string &dir, std::vector<std::string> *names,
                     std::vector<std::string> *subjects) {
    XqbookRun r = RunXqbook(dir, "list 0");
    EXPECT_EQ(r.code, 0) << r.err;
    names->clear();
    subjects->clear();
    for (size_t at = 0; at < r.out.size();) {
        const size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end - at);
        const size_t tab = line.find('\t');
        names->push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        char path[40];
        std::snprintf(path, sizeof path, "/book.000/game.%03u", (unsigned)(names->size() - 1));
        const std::string text = ReadFile(dir + path);
        const size_t s = text.find("SUBJECT ");
        subjects->push_back(s == std::string::npos
                                ? "(no game file)"
                                : text.substr(s + 8, text.find('\r', s) - s - 8));
        at = end + 1;
    }
}

TEST_F(BookRecovery, ASortKilledAtAnyStepIsFinishedOrUndoneAtTheNextOpening) {
    const std::vector<std::string> unsorted = {"f", "c", "a", "e", "b", "d"};
    std::string pgn;
    for (const std::string &n : unsorted) pgn += "[Event \"" + n + "\"]\n1. h2e2 h9g7 *\n\n";
    WriteFile("games.pgn", pgn);
    ASSERT_EQ(RunXqbook(dir_, "import 0 " + root_ + "/games.pgn").code, 0);
    fs::copy(dir_, root_ + "/fresh", fs::copy_options::recursive);
    std::vector<std::string> sorted = unsorted;
    std::sort(sorted.begin(), sorted.end());
    int stopped = 0, finished = 0, undone = 0;
    for (int step = 1; step < 40; step++) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        fs::remove_all(dir_);
        fs::copy(root_ + "/fresh", dir_, fs::copy_options::recursive);
        if (!KilledAtStep(dir_, {"sort", "0", "name"}, step, root_ + "/err.txt")) break;
        stopped++;
        // The next opening (here xqbook list) mends the book: each record with its own game,
        // in the old order or the new, and nothing of the change left behind.
        std::vector<std::string> names, subjects;
        ListAndSubjects(dir_, &names, &subjects);
        EXPECT_EQ(names, subjects);
        EXPECT_TRUE(names == unsorted || names == sorted) << testing::PrintToString(names);
        finished += names == sorted;
        undone += names == unsorted;
        for (auto &e : fs::directory_iterator(dir_ + "/book.000")) {
            const std::string file = e.path().filename().string();
            EXPECT_TRUE(file == "name" || file.rfind("game.", 0) == 0) << file;
        }
        // And the sort runs again to its end.
        EXPECT_EQ(RunXqbook(dir_, "sort 0 name").code, 0);
        ListAndSubjects(dir_, &names, &subjects);
        EXPECT_EQ(names, sorted);
        EXPECT_EQ(subjects, sorted);
    }
    // The journal, five games waiting, the index, five games placed: both ways were met.
    EXPECT_GE(stopped, 10);
    EXPECT_GT(finished, 0);
    EXPECT_GT(undone, 0);
}

} // namespace

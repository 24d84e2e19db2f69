// ./xq run as a new user runs it: the first run prepares the working directory, starts the
// local server and logs in; more users come and go without throwing the others off; the
// server stops once the last one has left; and a password never shows in the process list.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/client_programs.h"
#include "support_e2e.h"
#include "xqntd/support_xqntd.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string &s, const std::string &part) {
    return s.find(part) != std::string::npos;
}

// A port of the loopback that nothing listens on.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool Listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Watches the argument lists of every process until stopped, and keeps those that hold the
// secret (pid and the arguments, blanks between them).
class ProcessWatch {
  public:
    explicit ProcessWatch(std::string secret) : secret_(std::move(secret)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                Look();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ProcessWatch() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The processes seen with the secret, but for the one pid allowed at its very start.
    std::set<std::string> Seen(int allowed_pid, int *allowed_looks) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::set<std::string> out;
        *allowed_looks = 0;
        for (const auto &[pid, args] : seen_) {
            if (pid == allowed_pid)
                ++*allowed_looks;
            else
                out.insert(std::to_string(pid) + ": " + args);
        }
        return out;
    }
    // Looks taken so far.
    int looks() const { return looks_; }

  private:
    void Look() {
        std::error_code ec;
        for (const auto &e : fs::directory_iterator("/proc", ec)) {
            const std::string name = e.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string args = ReadFile(e.path().string() + "/cmdline");
            if (!Contains(args, secret_)) continue;
            for (char &c : args)
                if (c == 0) c = ' ';
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.emplace_back(std::stoi(name), args);
        }
        looks_++;
    }
    std::string secret_;
    std::atomic<bool> stop_{false};
    std::atomic<int> looks_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> seen_;
};

class RunScript : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/xqtest-run-XXXXXX";
        top = mkdtemp(name);
        home = top + "/home"; // does not exist yet: the first run makes it
        port = FreePort();
    }
    void TearDown() override { fs::remove_all(top); }
    // Starts ./xq run with the arguments in a directory of its own, its client driven by the
    // event script.
    void Start(ClientRun &run, const std::string &who, const std::string &script,
               const std::vector<std::string> &args,
               const std::map<std::string, std::string> &extra = {}) {
        const std::string dir = top + "/" + who;
        fs::create_directories(dir);
        WriteScript(dir, script);
        auto saved = fs::current_path();
        fs::current_path(dir);
        std::vector<std::string> all = {"run"};
        all.insert(all.end(), args.begin(), args.end());
        std::map<std::string, std::string> env = {{"XQ_HOME", home},
                                                  {"XQ_PORT", std::to_string(port)},
                                                  {"XQ_BUILD", XQ_BUILD_DIR},
                                                  {"XQ_JOBS", "2"},
                                                  {"XQ_EVENTS", dir + "/events.txt"}};
        env.insert(extra.begin(), extra.end());
        run.Start(XQ_SOURCE_DIR "/xq", all, env);
        fs::current_path(saved);
    }
    // Asks the server who is logged in, as the watching user.
    std::string Who(Peer &watcher) {
        watcher.Send("who\n");
        return watcher.ReadUntil(kXqntPrompt, 30);
    }
    // Waits until who lists exactly the names given (sorted), as the watching user.
    bool WaitForUsers(Peer &watcher, const std::string &list, double seconds = 90) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string last;
        while (std::chrono::steady_clock::now() < end) {
            last = Who(watcher);
            if (Contains(last, list)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ADD_FAILURE() << "who gave: " << last << "\nnot: " << list;
        return false;
    }
    std::string top, home;
    int port = 0;
};

// The client of a run quits (its quit button) when it is told "quit-now".
std::string QuittingScript(const std::string &name) {
    return Script(
        {"waitfor Welcome to XQNT, " + name, "waitfor quit-now", "click 20 450 1", "wait 200"});
}

// A password among the script's arguments would show in the list of processes: the script
// refuses it, says what to do instead, and starts nothing.
TEST_F(RunScript, APasswordArgumentIsRefused) {
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"NAME", "alice", "PASS", "s3cret"},
          std::vector<std::string>{"pass", "s3cret", "NAME", "alice"}}) {
        ClientRun run;
        Start(run, "refused", Script({"wait 1"}), args);
        EXPECT_EQ(run.Wait(60), 2);
        EXPECT_TRUE(Contains(run.err(), "./xq run takes no PASS argument")) << run.err();
        EXPECT_TRUE(Contains(run.err(), "XQNT_PASSWORD")) << run.err();
        EXPECT_TRUE(Contains(run.err(), "type it when the server asks")) << run.err();
        EXPECT_FALSE(fs::exists(home)) << "nothing was prepared";
        EXPECT_FALSE(Listening(port));
    }
}

TEST_F(RunScript, UsersComeAndGoOnTheSharedLocalServer) {
    const std::string secret = "Pw-" + std::to_string(getpid()) + "-s3cret";
    ProcessWatch watch(secret);
    // alice is registered in the users file of the working directory, as the README says.
    fs::create_directories(home);
    XqntdRun added =
        RunXqntd({"--users", home + "/xqntd.users", "--add-user", "alice"}, secret + "\n");
    ASSERT_EQ(added.exit_code, 0) << added.err;

    ClientRun alice;
    Start(alice, "alice", QuittingScript("alice"), {"NAME", "alice"}, {{"XQNT_PASSWORD", secret}});
    const int alice_pid = alice.pid();
    Peer watcher;
    {
        // The first run builds, prepares the working directory and starts the server.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!Listening(port) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(LoginGuest(watcher, port, "watch"));
    }
    ASSERT_TRUE(WaitForUsers(watcher, "2 users logged in:\r\n  alice\r\n  watch (guest)\r\n"));
    // Two more users: a name and no host starts nothing new, the server is shared.
    ClientRun bob, carol;
    Start(bob, "bob", QuittingScript("bob"), {"NAME", "bob"});
    Start(carol, "carol", QuittingScript("carol"), {"name", "carol"});
    ASSERT_TRUE(WaitForUsers(watcher, "4 users logged in:\r\n  alice\r\n  bob (guest)\r\n  "
                                      "carol (guest)\r\n  watch (guest)\r\n"));
    // The first to come goes first: the others stay.
    watcher.Send("tell alice quit-now\n");
    watcher.ReadUntil(kXqntPrompt);
    EXPECT_EQ(alice.Wait(60), 0) << alice.err();
    EXPECT_TRUE(Contains(alice.out(), "Goodbye, alice.")) << alice.out();
    ASSERT_TRUE(WaitForUsers(watcher, "3 users logged in:\r\n  bob (guest)\r\n  carol "
                                      "(guest)\r\n  watch (guest)\r\n"));
    watcher.Send("tell bob quit-now\n");
    watcher.ReadUntil(kXqntPrompt);
    EXPECT_EQ(bob.Wait(60), 0) << bob.err();
    ASSERT_TRUE(WaitForUsers(watcher, "2 users logged in:\r\n  carol (guest)\r\n  watch"));
    watcher.Send("tell carol quit-now\n");
    watcher.ReadUntil(kXqntPrompt);
    EXPECT_EQ(carol.Wait(60), 0) << carol.err();
    EXPECT_TRUE(Contains(carol.out(), "Goodbye, carol.")) << carol.out();
    EXPECT_TRUE(Listening(port)) << "the watching user is still connected";
    watcher.Send("quit\n");
    watcher.ReadToEnd();
    watcher.Close();
    // With nobody left the server stops by itself a few seconds later (every look at the
    // port would be a connection, so its log is watched instead).
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Contains(ReadFile(home + "/xqntd.log"), "stopping:") &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Contains(ReadFile(home + "/xqntd.log"), "no connection for 3 seconds"))
        << ReadFile(home + "/xqntd.log");
    EXPECT_FALSE(Listening(port));

    watch.Stop();
    EXPECT_GT(watch.looks(), 10);
    // No process ever held the password among its arguments.
    int allowed_looks = 0;
    std::set<std::string> seen = watch.Seen(alice_pid, &allowed_looks);
    EXPECT_TRUE(seen.empty()) << *seen.begin();
    EXPECT_EQ(allowed_looks, 0);
    // The working directory stands on its own: copies, not links into the build.
    for (const char *f : {"font.24", "board40.40", "fonts/stdfont.15"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(home + "/" + f))) << f;
    }
    EXPECT_EQ(ReadFile(home + "/path.et"), "fonts\n");
}

} // namespace

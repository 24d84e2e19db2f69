// The print spool: jobs sent from the input wait in order; a full destination, a command that
// quits and one that stops reading each give a message while the program goes on; PDF and PNG
// destinations.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "common/event_script.h"
#include "devices/input.h"
#include "platform/platform.h"
#include "printsetup/print_pages.h"
#include "printsetup/print_spool.h"
#include "printsetup/printed_game.h"
#include "printsetup/printer_output.h"
#include "printsetup/setup_record.h"
#include "support_printing.h"

namespace {

int network_calls = 0; // polls of the stand-in network routine

class PrintSpool : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPrinting();
        network_calls = 0;
        keys = 0;
        network_f = [] { network_calls++; };
    }
    void TearDown() override {
        network_f = nullptr;
        LeavePrinting();
    }
    // Polls as the main loop does until the spool is empty (at most seconds); the seconds it
    // took.
    double Run(double seconds = 10) {
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        while (SpoolJobs() > 0 && elapsed() < seconds)
            if (GetInput() > kMouseCodeMax) keys++;
        return elapsed();
    }
    int Count(const std::string &text) {
        int n = 0;
        for (int i = 0; i < oh; i++) n += text == output_history[i].s;
        return n;
    }
    int keys = 0; // keys the input wait delivered meanwhile
    // A job of some size: a game printed on the kind.
    std::string Job(int kind) {
        GAME *gp = NewGame();
        Shuffle(gp, 40);
        setup.prn_current_board = 1;
        return JobOf(gp, kind);
    }
};

TEST_F(PrintSpool, JobsGoOutInOrderFromTheInputWait) {
    setenv("XQ_LPT2", "out.prn", 1);
    const int failures = SpoolFailures();
    SpoolJob(1, kEpson, "first ");
    SpoolJob(1, kEpson, "second");
    EXPECT_EQ(SpoolJobs(), 2);
    EXPECT_EQ(ReadFile("out.prn"), ""); // nothing before the program waits for input
    Run();
    EXPECT_EQ(ReadFile("out.prn"), "first second");
    EXPECT_EQ(SpoolFailures(), failures);
    EXPECT_EQ(printer_f, nullptr); // an empty spool costs the input wait nothing
}

TEST_F(PrintSpool, AFullDestinationIsOutOfPaper) {
    setenv("XQ_LPT1", "/dev/full", 1);
    const int beeps = plat::beep_count;
    SpoolJob(0, kHP, Job(kHP));
    Run();
    EXPECT_EQ(SpoolJobs(), 0);
    EXPECT_EQ(Count("Out of paper"), 1);
    EXPECT_EQ(plat::beep_count, beeps + 1);
    EXPECT_EQ(prn_error, 1);
    EXPECT_GT(network_calls, 0);
    // The next job has the port as it should be.
    setenv("XQ_LPT1", "after.prn", 1);
    SpoolJob(0, kEpson, "ok");
    Run();
    EXPECT_EQ(ReadFile("after.prn"), "ok");
}

// A command that quits or fails is a printer error, told with how the command ended and what
// it wrote on its standard error, whatever the size of the job.
TEST_F(PrintSpool, ACommandThatQuitsIsAPrinterError) {
    const struct {
        const char *command;
        size_t size;
        const char *why, *said; // the lines of the failure
    } cases[] = {
        {"|exit 0", 1 << 20, "LPT1: the command stopped reading (exit status 0)", nullptr},
        {"|echo 'lp: no such printer' >&2; exit 4", 1 << 20,
         "LPT1: the command stopped reading (exit status 4)", "LPT1: lp: no such printer"},
        {"|cat > /dev/null; exit 3", 5, "LPT1: the command ended with exit status 3", nullptr},
        {"|cat > /dev/null; echo 'lp: out of toner' >&2; exit 2", 5,
         "LPT1: the command ended with exit status 2", "LPT1: lp: out of toner"},
        {"|cat > /dev/null; echo 'lp: out of toner' >&2; exit 2", 1 << 20,
         "LPT1: the command ended with exit status 2", "LPT1: lp: out of toner"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.size));
        for (int i = 0; i < oh; i++) output_history[i].s[0] = 0;
        setenv("XQ_LPT1", c.command, 1);
        SpoolJob(0, kHP, std::string(c.size, 'x')); // 1 MB: more than the pipe holds
        Run();
        EXPECT_EQ(SpoolJobs(), 0);
        EXPECT_EQ(Count("Printer error!"), 1); // a line of its own, no line feed drawn
        EXPECT_EQ(Count(c.why), 1) << c.why;
        if (c.said) {
            EXPECT_EQ(Count(c.said), 1) << c.said;
        }
    }
}

// A printer that takes nothing: the job is dropped after the time-out, and all the while the
// input wait goes on serving the network and the keys.
TEST_F(PrintSpool, AStuckPrinterIsDroppedAfterTheTimeOut) {
    setenv("XQ_LPT1", "|sleep 30", 1);
    setenv("XQ_PRINT_TIMEOUT", "1", 1);
    SpoolJob(0, kHP, Job(kHP));
    ASSERT_EQ(LoadEvents("wait 5\ntype ok\n"), "");
    const double seconds = Run(10);
    EXPECT_EQ(SpoolJobs(), 0);
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 5);
    EXPECT_TRUE(HistoryHas("LPT1 took nothing for 1 seconds: the print job was dropped."));
    EXPECT_GE(network_calls, 10); // a poll a clock tick at least
    EXPECT_EQ(keys, 2);
}

TEST_F(PrintSpool, TimeOutSetting) {
    const struct {
        const char *value;
        double seconds;
    } cases[] = {{nullptr, 30}, {"", 30}, {"5", 5}, {"0.5", 0.5}, {"0", 0}, {"x", 30}, {"-2", 30}};
    for (const auto &c : cases) {
        if (c.value)
            setenv("XQ_PRINT_TIMEOUT", c.value, 1);
        else
            unsetenv("XQ_PRINT_TIMEOUT");
        EXPECT_EQ(PrintTimeout(), c.seconds) << (c.value ? c.value : "unset");
    }
}

TEST_F(PrintSpool, PdfAndPngDestinations) {
    const std::string job = Job(kCanon);
    const std::string pdf = PagesToPdf(DecodePrinterJob(kCanon, job, Paper::kA4), Paper::kA4);
    setenv("XQ_LPT1", "pdf:out.pdf", 1);
    SpoolJob(0, kCanon, job);
    EXPECT_EQ(SpoolJobs(), 0); // written at once
    EXPECT_EQ(ReadFile("out.pdf"), pdf);
    EXPECT_TRUE(HistoryHas("Printed 1 page(s): out.pdf"));

    setenv("XQ_LPT1", "pdf|cat > piped.pdf", 1);
    SpoolJob(0, kCanon, job);
    Run();
    EXPECT_EQ(ReadFile("piped.pdf"), pdf);

    setenv("XQ_LPT1", "png:pages", 1);
    SpoolJob(0, kCanon, job);
    SpoolJob(0, kCanon, job + "\f" + job);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::LoadPng("pages/print-001-01.png", rgb, w, h));
    EXPECT_EQ(w, 1488); // A4 at 180 dots per inch
    EXPECT_EQ(h, 2105);
    EXPECT_TRUE(plat::LoadPng("pages/print-002-01.png", rgb, w, h));
    EXPECT_TRUE(plat::LoadPng("pages/print-002-02.png", rgb, w, h));
    EXPECT_FALSE(plat::LoadPng("pages/print-001-02.png", rgb, w, h));

    setenv("XQ_PAPER", "Letter", 1);
    setenv("XQ_LPT1", "png:letter", 1);
    SpoolJob(0, kHP, Job(kHP));
    ASSERT_TRUE(plat::LoadPng("letter/print-001-01.png", rgb, w, h));
    EXPECT_EQ(w, 1275); // 8.5 x 11 inches at 150 dots per inch
    EXPECT_EQ(h, 1650);

    setenv("XQ_LPT1", "pdf:/nonexistent-dir/out.pdf", 1);
    const int failures = SpoolFailures();
    SpoolJob(0, kHP, "x");
    EXPECT_EQ(SpoolFailures(), failures + 1);
    EXPECT_TRUE(HistoryHas("LPT1: cannot write /nonexistent-dir/out.pdf"));
}

// The program's exit still hands the spool's jobs to the port.
TEST_F(PrintSpool, JobsLeftAtExitAreSent) {
    ChildResult r = RunInChild([] {
        setenv("XQ_LPT1", "exit.prn", 1);
        SpoolJob(0, kEpson, std::string(100000, 'e'));
        std::exit(0);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFile("exit.prn"), std::string(100000, 'e'));
}

// At the program's end a job that still goes on is sent to its end, however long that takes
// while the printer takes bytes.
TEST_F(PrintSpool, AJobStillGoingAtExitIsFinished) {
    // The command reads 64 KB a little less than a second apart: ten of them.
    const std::string slow =
        "|while :; do n=$(dd bs=65536 count=1 iflag=fullblock 2>/dev/null | tee -a slow.prn | "
        "wc -c); [ \"$n\" -gt 0 ] || break; sleep 0.7; done";
    ChildResult r = RunInChild([&] {
        setenv("XQ_LPT1", slow.c_str(), 1);
        SpoolJob(0, kEpson, std::string(10 * 65536, 'e'));
        std::exit(0);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile("slow.prn"), std::string(10 * 65536, 'e'));
}

// A printer that takes nothing at the program's end: the job is dropped with what was not
// sent told, and its command ended.
TEST_F(PrintSpool, AStuckJobAtExitIsToldAndItsCommandEnded) {
    ChildResult r = RunInChild([] {
        setenv("XQ_LPT1", "|echo $$ > cmd.pid; exec sleep 30", 1);
        setenv("XQ_PRINT_TIMEOUT", "1", 1);
        SpoolJob(0, kEpson, std::string(1 << 20, 'e'));
        std::exit(0);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find("LPT1 took nothing for 1 seconds: the print job was dropped."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(" of the job's 1048576 bytes were not sent."), std::string::npos) << r.err;
    const int pid = std::atoi(ReadFile("cmd.pid").c_str());
    ASSERT_GT(pid, 0);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        gone = kill(pid, 0) != 0;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the command still runs";
}

} // namespace

// The parallel ports: destinations from XQ_LPTn, the default file, the status bits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Printer : public ::testing::Test {
  protected:
    fs::path dir;
    fs::path old_cwd;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("xq_lpt_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        old_cwd = fs::current_path();
        fs::current_path(dir);
        for (const char *v : {"XQ_LPT1", "XQ_LPT2", "XQ_LPT3", "XQ_LPT4"}) unsetenv(v);
    }
    void TearDown() override {
        plat::PrinterFlush();
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    int Send(int port, const std::string &bytes) {
        int status = plat::PrinterStatus(port);
        for (char c : bytes) status = plat::PrinterSend(port, (uint8_t)c);
        return status;
    }
};

TEST_F(Printer, DefaultIsLptNDotPrnInTheCurrentDirectory) {
    EXPECT_EQ(plat::PrinterStatus(0), plat::kPrnNotBusy);
    EXPECT_EQ(Send(0, "\x1B*E"), plat::kPrnNotBusy);
    EXPECT_EQ(Send(3, "four"), plat::kPrnNotBusy);
    plat::PrinterFlush();
    EXPECT_EQ(Read(dir / "lpt1.prn"), "\x1B*E");
    EXPECT_EQ(Read(dir / "lpt4.prn"), "four");
    EXPECT_FALSE(fs::exists(dir / "lpt2.prn"));
}

TEST_F(Printer, FileDestinationIsAppended) {
    fs::path out = dir / "printer.out";
    setenv("XQ_LPT2", out.c_str(), 1);
    Send(1, "first job\n");
    plat::PrinterFlush();
    std::string big(10000, '\xAA'); // more than one buffer, all bytes kept
    Send(1, big);
    plat::PrinterFlush();
    EXPECT_EQ(Read(out), "first job\n" + big);
}

TEST_F(Printer, CommandDestinationGetsTheBytes) {
    fs::path out = dir / "piped.out";
    std::string cmd = "|cat > '" + out.string() + "'";
    setenv("XQ_LPT1", cmd.c_str(), 1);
    std::string job = "\x1B*rB\x0C";
    job += std::string(5000, '\0');
    EXPECT_EQ(Send(0, job), plat::kPrnNotBusy);
    plat::PrinterFlush(); // ends the job: the command has finished
    EXPECT_EQ(Read(out), job);
}

// A job ends when its sender ends it: a quiet moment in between does not split it.
TEST_F(Printer, AJobEndsWhenItsSenderEndsIt) {
    fs::path out = dir / "ended.out";
    std::string cmd = "|cat > '" + out.string() + "'";
    setenv("XQ_LPT1", cmd.c_str(), 1);
    Send(0, "page");
    plat::WaitIdle(1);
    usleep(600 * 1000);
    plat::WaitIdle(1);
    Send(0, " two");
    std::string why = "x";
    int status = plat::kPrnBusy;
    for (int i = 0; i < 2000 && status == plat::kPrnBusy; i++) {
        status = plat::PrinterEndJob(0, &why);
        usleep(1000);
    }
    EXPECT_EQ(status, plat::kPrnNotBusy);
    EXPECT_EQ(why, "");
    EXPECT_EQ(Read(out), "page two");
}

TEST_F(Printer, FullDiskIsOutOfPaper) {
    setenv("XQ_LPT1", "/dev/full", 1);
    std::string job(5000, 'x');
    int status = Send(0, job);
    EXPECT_EQ(status, plat::kPrnOutOfPaper);
    EXPECT_EQ(plat::PrinterStatus(0), plat::kPrnOutOfPaper); // until the job ends
    EXPECT_EQ(plat::PrinterSend(0, 'x'), plat::kPrnOutOfPaper);
    plat::PrinterFlush();
    EXPECT_EQ(plat::PrinterStatus(0), plat::kPrnNotBusy); // the next job tries afresh
}

TEST_F(Printer, FailedOpenIsAnIoError) {
    setenv("XQ_LPT3", "/nonexistent-dir/lpt.out", 1);
    EXPECT_EQ(plat::PrinterStatus(2), plat::kPrnNotBusy);
    EXPECT_EQ(plat::PrinterSend(2, 'x'), plat::kPrnIoError);
    EXPECT_EQ(plat::PrinterStatus(2), plat::kPrnIoError);
    EXPECT_EQ(plat::PrinterStatus(7), plat::kPrnIoError); // no such port
    EXPECT_EQ(plat::PrinterSend(-1, 'x'), plat::kPrnIoError);
}

TEST_F(Printer, CommandThatQuitsIsAnIoError) {
    setenv("XQ_LPT1", "|exit 0", 1);
    int status = plat::kPrnNotBusy;
    // The pipe takes some bytes before the command is seen gone.
    for (int i = 0; i < 200 && status == plat::kPrnNotBusy; i++) {
        status = Send(0, std::string(4096, 'x'));
        usleep(1000);
    }
    EXPECT_EQ(status, plat::kPrnIoError);
}

// Ends the job of port, asking again while it is under way (at most about two seconds).
int EndJob(int port, std::string *why) {
    int status = plat::kPrnBusy;
    for (int i = 0; i < 2000 && status == plat::kPrnBusy; i++) {
        status = plat::PrinterEndJob(port, why);
        if (status == plat::kPrnBusy) usleep(1000);
    }
    return status;
}

// A few bytes held when the job ends are still written, and their failure is the job's.
TEST_F(Printer, AWriteErrorAtTheEndIsTheJobsResult) {
    setenv("XQ_LPT1", "/dev/full", 1);
    EXPECT_EQ(Send(0, "short"), plat::kPrnNotBusy); // held, not yet written
    std::string why;
    EXPECT_EQ(EndJob(0, &why), plat::kPrnOutOfPaper);
    EXPECT_NE(why, "");
    EXPECT_EQ(plat::PrinterStatus(0), plat::kPrnNotBusy); // the next job starts afresh
}

TEST_F(Printer, ACommandsExitStatusIsTheJobsResult) {
    setenv("XQ_LPT2", "|cat > /dev/null; exit 3", 1);
    Send(1, "job");
    std::string why;
    EXPECT_EQ(EndJob(1, &why), plat::kPrnIoError);
    EXPECT_EQ(why, "the command ended with exit status 3");
    setenv("XQ_LPT2", "|cat > /dev/null", 1);
    Send(1, "job");
    EXPECT_EQ(EndJob(1, &why), plat::kPrnNotBusy);
    EXPECT_EQ(why, "");
}

// A command that takes nothing makes the port busy at once, never a blocked program; a
// dropped job stops the command, and the next job has a port that works.
TEST_F(Printer, ACommandThatDoesNotReadIsBusyAndCanBeDropped) {
    fs::path pid_file = dir / "pid";
    std::string cmd = "|echo $$ > '" + pid_file.string() + "'; exec sleep 30";
    setenv("XQ_LPT1", cmd.c_str(), 1);
    int status = plat::kPrnNotBusy;
    size_t sent = 0;
    while (status == plat::kPrnNotBusy && sent < (1u << 22)) {
        status = plat::PrinterStatus(0);
        if (status == plat::kPrnNotBusy) status = plat::PrinterSend(0, 'x'), sent++;
    }
    EXPECT_EQ(status, plat::kPrnBusy);
    EXPECT_LT(sent, 1u << 22);
    std::string why;
    EXPECT_EQ(plat::PrinterEndJob(0, &why), plat::kPrnBusy); // its bytes are still on their way
    for (int i = 0; i < 200 && Read(pid_file).empty(); i++) usleep(10000);
    const int pid = std::atoi(Read(pid_file).c_str());
    ASSERT_GT(pid, 0);
    plat::PrinterCancel(0);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; i++) {
        plat::WaitIdle(1); // reaps it
        gone = kill(pid, 0) != 0;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone);
    fs::path out = dir / "after.out";
    setenv("XQ_LPT1", out.c_str(), 1);
    Send(0, "next");
    EXPECT_EQ(EndJob(0, &why), plat::kPrnNotBusy);
    EXPECT_EQ(Read(out), "next");
}

// The next job goes to another target (the PDF of a job goes to its command this way).
TEST_F(Printer, TargetOfTheNextJob) {
    fs::path out = dir / "target.out";
    plat::PrinterTarget(2, out.string());
    EXPECT_EQ(plat::PrinterDestination(2), "lpt3.prn");
    Send(2, "one");
    std::string why;
    EXPECT_EQ(EndJob(2, &why), plat::kPrnNotBusy);
    Send(2, "two");
    EXPECT_EQ(EndJob(2, &why), plat::kPrnNotBusy);
    EXPECT_EQ(Read(out), "one");
    EXPECT_EQ(Read(dir / "lpt3.prn"), "two");
}

} // namespace

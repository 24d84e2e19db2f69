// The parallel ports: destinations from XQ_LPTn, the default file, the status bits.
#include <gtest/gtest.h>

#include <unistd.h>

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

TEST_F(Printer, AJobEndsOnceThePortIsQuiet) {
    fs::path out = dir / "quiet.out";
    std::string cmd = "|cat > '" + out.string() + "'";
    setenv("XQ_LPT1", cmd.c_str(), 1);
    Send(0, "page");
    plat::WaitIdle(1);
    usleep(600 * 1000);
    // The input wait after a quiet moment ends the job; a loaded machine may need a few.
    for (int i = 0; i < 50 && Read(out) != "page"; i++) {
        plat::WaitIdle(1);
        usleep(100 * 1000);
    }
    EXPECT_EQ(Read(out), "page");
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

} // namespace

// Checked file and memory operations and the fatal stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/memio.h"

namespace {

// Checks file opening, transfers, seeks and lengths, and how the program ends when one of them
// fails. The fixture enters a temporary directory before each test and leaves it afterwards, so
// the bare file names stay inside it. A failed check ends the process, so those cases run in a
// child, and the parent then examines its exit code, its output and the files it wrote. Calls
// expected to succeed run in the test process itself.
class MemioTest : public ::testing::Test {
  protected:
    void SetUp() override { EnterTempDir(); }
    void TearDown() override { LeaveTempDir(); }
};

// Runs fn in a child and returns the final message line the fatal stop printed.
std::string FatalMessage(const std::function<void()> &fn) {
    ChildResult r = RunInChild(fn);
    // The fatal stop exits with 0, so the exit code cannot tell which check failed; only the
    // message can.
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Trailing newlines are already gone, otherwise the text after the last one would be empty.
    // "a\nb\n\n" yields "b".
    size_t nl = out.rfind('\n');
    return nl == std::string::npos ? out : out.substr(nl + 1);
}

TEST_F(MemioTest, FileTellsNonEmptyFilesAndDirectories) {
    WriteFile("empty", "");
    WriteFile("one", "x");
    mkdir("dir", 0777);
    EXPECT_EQ(File("missing"), 0);
    // An empty file gives the same answer as a missing one.
    EXPECT_EQ(File("empty"), 0);
    EXPECT_EQ(File("one"), 1);
    EXPECT_EQ(File("dir"), 1);
}

TEST_F(MemioTest, DosSeparatorsNameSubdirectories) {
    mkdir("book.001", 0777);
    WriteFile("book.001/game.001", "abc");
    EXPECT_EQ(File("book.001\\game.001"), 1);
    FILE *fp = Copen("book.001\\game.001", "rb");
    char buf[3];
    Cread(buf, 3, 1, fp);
    Cclose(fp);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(MemioTest, RWopenKeepsContentOrCreates) {
    WriteFile("full", "hello");
    FILE *fp = RWopen("full");
    char buf[5];
    Cread(buf, 1, 5, fp);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // The read left the position at 5. Besides moving to the "e", the seek is required by C
    // between reading and writing on an update stream.
    Cseek(fp, 1);
    Cwrite("E", 1, 1, fp);
    EXPECT_EQ(Clength(fp), 5);
    Cclose(fp);
    EXPECT_EQ(ReadFile("full"), "hEllo");

    WriteFile("empty", "");
    fp = RWopen("empty");
    EXPECT_EQ(Clength(fp), 0);
    Cclose(fp);
    fp = RWopen("new");
    Cwrite("ab", 2, 1, fp);
    // Two bytes are written, so -1 moves from position 2 to 1 and "c" replaces "b".
    Cseeknow(fp, -1);
    Cwrite("c", 1, 1, fp);
    Cclose(fp);
    EXPECT_EQ(ReadFile("new"), "ac");
}

TEST_F(MemioTest, TransferChecksInOrder) {
    // Longer than the 65520 bytes asked for below, so that read can fail only on the size limit,
    // not for lack of data.
    WriteFile("big", std::string(70000, 'z'));
    static char buffer[70000];
    struct Case {
        const char *name;
        std::function<void()> fn;
        const char *message;
    };
    // The null cases also pass a zero size, which shows that the pointer is checked first. 8 *
    // 8190 is 65520, so the limit applies to the product. 65536 * 65536 is 2^32, which would wrap
    // to 0 in 32 bits, yet must be reported as too large and not as zero.
    const Case cases[] = {
        {"read 65520", [] { Cread(buffer, 65520, 1, Copen("big", "rb")); }, "File Size Too Large"},
        {"read size 0", [] { Cread(buffer, 0, 5, Copen("big", "rb")); }, "File Size Zero"},
        {"read count 0", [] { Cread(buffer, 5, 0, Copen("big", "rb")); }, "File Size Zero"},
        {"read null", [] { Cread(nullptr, 0, 0, Copen("big", "rb")); },
         "NULL buffer pointer:Cread"},
        {"write null", [] { Cwrite(nullptr, 0, 1, Copen("w", "wb")); },
         "NULL buffer pointer:Cwrite"},
        {"write 65520", [] { Cwrite(buffer, 8, 8190, Copen("w", "wb")); }, "File Size Too Large"},
        {"product", [] { Cread(buffer, 65536, 65536, Copen("big", "rb")); }, "File Size Too Large"},
        {"past end",
         [] {
             FILE *fp = Copen("big", "rb");
             // 69990 + 20 is 70010, ten bytes past the end, so the read comes up short.
             Cseek(fp, 69990);
             Cread(buffer, 20, 1, fp);
         },
         "Read Lost or Read Error"},
        {"short write",
         [] {
             FILE *fp = Copen("/dev/full", "wb");
             // With a buffer the ten bytes would be accepted and the device's error would appear
             // only at a later flush. setvbuf has to come before any other operation on the
             // stream.
             std::setvbuf(fp, nullptr, _IONBF, 0);
             Cwrite(buffer, 10, 1, fp);
         },
         "Save Lost or Save Error"},
        {"seek", [] { Cseek(Copen("big", "rb"), -5); }, "Cseek Begin"},
        {"seek now", [] { Cseeknow(Copen("big", "rb"), -5); }, "Cseek Now"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FatalMessage(c.fn), c.message) << c.name;
    }
}

TEST_F(MemioTest, ReadOf65519BytesSucceeds) {
    WriteFile("big", std::string(65519, 'q'));
    // The largest transfer allowed, one byte below the refused 65520.
    static char buffer[65519];
    FILE *fp = Copen("big", "rb");
    Cread(buffer, 65519, 1, fp);
    Cclose(fp);
    EXPECT_EQ(buffer[65518], 'q');
}

TEST_F(MemioTest, OverClosesStreamsAndPrintsTheHistoryAndMessage) {
    ChildResult r = RunInChild([] {
        AllocateHistory();
        for (int i = 0; i < 30; i++) {
            char line[16];
            std::snprintf(line, sizeof line, "line %d", i);
            InsertHistory(line, 7);
        }
        FILE *fp = Copen("kept", "wb");
        std::fputs("buffered", fp); // flushed by the fatal stop
        Over("the end");
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFile("kept"), "buffered");
    // The last 24 lines of the history, then the message on a line of its own.
    EXPECT_EQ(r.out.find("line 5\n"), std::string::npos);
    EXPECT_NE(r.out.find("line 6\nline 7\n"), std::string::npos);
    EXPECT_NE(r.out.find("line 29\nthe end\n"), std::string::npos);
}

} // namespace

namespace {
TEST_F(MemioTest, CopenOfAMissingFileExplainsWaitsForAKeyAndStops) {
    // The long wait after the key keeps the script from ending by itself, so an exit before its
    // end message must come from the key.
    WriteFile("events", "wait 2\nkey 0x1C0D\nwait 100\n");
    ChildResult r = RunInChild([] {
        // Set in the child only, so the other tests never see this event script.
        setenv("XQ_EVENTS", "events", 1);
        AllocateHistory();
        InsertHistory("before", 7);
        Copen("missing.dat", "rb");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("before\n"
                         "Can not open file missing.dat.\n"
                         "1. Maybe it does not exit.\n"
                         "2. Maybe  \"FILES=30\" or larger is not set in bootup file \\CONFIG.SYS\n"
                         "Please check them and press any key to quit.\n"
                         "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("End of script."), std::string::npos); // stopped by the key
}
} // namespace

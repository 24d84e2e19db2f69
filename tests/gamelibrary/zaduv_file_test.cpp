// Z-Aduv.dat: creating, opening, the 18-byte records, and the damaged-file stop; the free
// disk space report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/memio.h"
#include "gamelibrary/disk_space.h"
#include "gamelibrary/zaduv_file.h"

namespace {

// The final message of a fatal stop (the last line printed).
std::string FinalMessage(const std::string &out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

class ZaduvFile : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        AllocateHistory();
    }
    void TearDown() override {
        if (bigbook_fp) std::fclose(bigbook_fp);
        bigbook_fp = nullptr;
        LeaveTempDir();
    }
};

TEST_F(ZaduvFile, RecordLayoutIsLittleEndian) {
    GBITEM gi{};
    gi.from = 64;
    gi.to = 67;
    gi.hand_no = 3;
    gi.parent = 18;
    gi.son = 0x01020304;
    gi.sibling = -1;
    gi.score = kGbNoScore;
    gi.flag = 2;
    uint8_t raw[18];
    PackGbItem(gi, raw);
    const uint8_t want[18] = {64, 67, 3,    18,   0,    0,    0,    4,    3,
                              2,  1,  0xFF, 0xFF, 0xFF, 0xFF, 0xD0, 0x8A, 2};
    EXPECT_EQ(std::memcmp(raw, want, 18), 0);
    GBITEM back{};
    UnpackGbItem(raw, back);
    EXPECT_EQ(std::memcmp(&back, &gi, sizeof gi), 0);
}

TEST_F(ZaduvFile, MissingOrShortFileIsCreatedWithTheRoot) {
    for (std::string content : {std::string(), std::string(10, 'x'), std::string(11, 'y')}) {
        if (!content.empty()) WriteFile("Z-Aduv.dat", content);
        OpenGBook();
        EXPECT_EQ(gb_len, 18);
        std::fclose(bigbook_fp);
        bigbook_fp = nullptr;
        EXPECT_EQ(ReadFile("Z-Aduv.dat"), std::string(18, '\0'));
    }
}

TEST_F(ZaduvFile, ExistingFileIsKept) {
    std::string content(36, '\0');
    content[18] = 7; // from-square of record 1
    content[21] = 0; // parent: the root
    WriteFile("Z-Aduv.dat", content + std::string(12, '\0'));
    OpenGBook();
    EXPECT_EQ(gb_len, 48);
    GBITEM gi;
    EXPECT_EQ(GBRead(18, &gi), 0);
    EXPECT_EQ(gi.from, 7);
}

TEST_F(ZaduvFile, WritingAtTheEndAppends) {
    OpenGBook();
    GBITEM root;
    GBRead(0, &root);
    GBITEM first{};
    first.from = 64;
    first.to = 67;
    first.score = kGbNoScore;
    GBWrite(gb_len, &first);
    EXPECT_EQ(gb_len, 36);
    root.son = 18;
    GBWrite(0, &root); // an existing record: the length stays
    EXPECT_EQ(gb_len, 36);
    ReOpenGBook();
    EXPECT_EQ(gb_len, 36);
    GBITEM gi;
    EXPECT_EQ(GBRead(0, &gi), 18);
    GBRead(18, &gi);
    EXPECT_EQ(gi.to, 67);
    EXPECT_EQ(+gi.score, kGbNoScore); // a copy: the packed field is not aligned
}

TEST_F(ZaduvFile, DamagedFilesStopTheProgram) {
    std::string content(36, '\0');
    content[21] = 18; // record 1 names itself as its parent
    WriteFile("Z-Aduv.dat", content);
    ChildResult r = RunInChild([] {
        OpenGBook();
        GBITEM gi;
        GBRead(18, &gi);
    });
    EXPECT_EQ(FinalMessage(r.out), "recursive parent");
    r = RunInChild([] {
        OpenGBook();
        GBITEM gi;
        GBRead(36, &gi); // beyond the end: a short read
    });
    EXPECT_EQ(FinalMessage(r.out), "Read Lost or Read Error");
}

TEST(DiskSpace, Figures) {
    struct Case {
        long long bytes;
        uint32_t mega;
        unsigned tenth;
    } cases[] = {
        {4194304, 3, 9},   {2621450, 2, 5},           {0, 0, 0}, {104857, 0, 0},
        {104858, 0, 1},    {10LL << 40, 10485720, 0}, // ten terabytes: beyond 32 bits of bytes
        {1LL << 20, 0, 9}, {5LL << 30, 5119, 9},      // one MiB, and more than 4 GiB
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        uint32_t mega;
        unsigned tenth;
        DiskSpaceFigures(c.bytes, &mega, &tenth);
        EXPECT_EQ(mega, c.mega);
        EXPECT_EQ(tenth, c.tenth);
    }
}

TEST(DiskSpace, ReportOfTheCurrentDrive) {
    AllocateHistory();
    uint32_t mega = FreeDiskSpace();
    std::string line = output_history[kHistoryLines - 1].s;
    EXPECT_EQ(line.rfind("Drive C: " + std::to_string(mega) + ".", 0), 0u) << line;
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 2);
}

} // namespace

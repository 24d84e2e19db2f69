// Z-Aduv.dat: creating, opening and checking it, the 18-byte records, damaged files kept and
// mended, the writes of a merge held until complete; the free disk space report.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/memio.h"
#include "gamelibrary/disk_space.h"
#include "gamelibrary/zaduv_file.h"
#include "support_zaduv.h"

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
        MarkLine();
    }
    void TearDown() override {
        if (GBInTransaction()) GBRollback();
        if (bigbook_fp) std::fclose(bigbook_fp);
        bigbook_fp = nullptr;
        LeaveTempDir();
    }
    void Close() {
        std::fclose(bigbook_fp);
        bigbook_fp = nullptr;
    }
    static void MarkLine() { InsertHistory("-- mark --", 7); }
};

// A sound tree: the root, move A, and its two alternatives B and C.
const std::string kRoot = Rec(0, 0, 0, 0, 18, 0, 0, 0);
const std::string kA = Rec(70, 67, 0, 0, 36, 0, kNone, 0);
const std::string kB = Rec(1, 20, 1, 18, 0, 54, kNone, 2);
const std::string kC = Rec(7, 24, 1, 18, 0, 0, kNone, 2);
const std::string kSound = kRoot + kA + kB + kC;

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
    EXPECT_EQ(Rec(64, 67, 3, 18, 0x01020304, -1, kNone, 2),
              std::string(reinterpret_cast<const char *>(want), 18));
}

TEST_F(ZaduvFile, MissingOrEmptyFileIsCreatedWithTheRoot) {
    for (bool empty : {false, true}) {
        if (empty) WriteFile("Z-Aduv.dat", "");
        OpenGBook();
        EXPECT_EQ(gb_len, 18);
        Close();
        EXPECT_EQ(ReadFile("Z-Aduv.dat"), std::string(18, '\0'));
        EXPECT_EQ(ReadFile("Z-Aduv.d01"), "");
        EXPECT_EQ(NewestLines(1)[0], "-- mark --"); // silently
    }
}

TEST_F(ZaduvFile, ShortFileIsKeptAndANewOneMade) {
    WriteFile("Z-Aduv.dat", std::string(10, 'x'));
    OpenGBook();
    EXPECT_EQ(gb_len, 18);
    Close();
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), std::string(18, '\0'));
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), std::string(10, 'x'));
    EXPECT_TRUE(Shown("Z-Aduv.dat was damaged (no whole record): kept as Z-Aduv.d01."));
    EXPECT_TRUE(Shown("A new Z-Aduv.dat was made."));
    EXPECT_EQ(output_history[kHistoryLines - 1].c, 12);
}

// While another program holds the lock a file that looks damaged may be one being written: it is
// read as far as it is sound and left as it is; under the lock it is mended.
TEST_F(ZaduvFile, ADamagedFileIsLeftAloneWhileAnotherProgramWritesIt) {
    const std::string cut = kSound + std::string(7, '\0'); // a record being appended
    WriteFile("Z-Aduv.dat", cut);
    const int holder = HoldLock("Z-Aduv.lck");
    EXPECT_FALSE(GBLock(false));
    OpenGBook();
    EXPECT_EQ(gb_len, 72);
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), cut);
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), "");
    ReleaseLock(holder);
    ReOpenGBook();
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), cut);
    EXPECT_TRUE(Shown("Z-Aduv.dat was damaged (7 bytes of a cut record): kept as Z-Aduv.d01."));
    // Taken again by its holder the lock only counts; given up as often, another program gets
    // it.
    const auto other_gets_it = [] { return std::system("flock -n Z-Aduv.lck true") == 0; };
    EXPECT_TRUE(GBLock(false));
    EXPECT_TRUE(GBLock(true));
    GBUnlock();
    EXPECT_FALSE(other_gets_it());
    GBUnlock();
    EXPECT_TRUE(other_gets_it());
}

TEST_F(ZaduvFile, SoundFileIsOpenedAsItIs) {
    WriteFile("Z-Aduv.dat", kSound);
    OpenGBook();
    EXPECT_EQ(gb_len, 72);
    GBITEM gi;
    EXPECT_EQ(GBRead(0, &gi), 18);
    EXPECT_EQ(GBRead(18, &gi), 36);
    GBRead(36, &gi);
    EXPECT_EQ(+gi.sibling, 54);
    EXPECT_EQ(+gi.score, kGbNoScore); // a copy: the packed field is not aligned
    Close();
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), kSound);
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), "");
    EXPECT_EQ(NewestLines(1)[0], "-- mark --");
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
    Close();
    EXPECT_EQ(ReadFile("Z-Aduv.dat"),
              Rec(0, 0, 0, 0, 18, 0, 0, 0) + Rec(64, 67, 0, 0, 0, 0, kNone, 0));
}

// A damaged file: what the opening keeps and what it says.
struct DamageCase {
    const char *name;
    std::string file;   // Z-Aduv.dat as found
    std::string opened; // Z-Aduv.dat after the opening
    const char *said;   // what was mended, in the message
};
void PrintTo(const DamageCase &c, std::ostream *os) {
    *os << c.name;
}

class DamagedFile : public ZaduvFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsKeptAndItsSoundPartOpened) {
    const DamageCase &c = GetParam();
    WriteFile("Z-Aduv.dat", c.file);
    OpenGBook();
    EXPECT_EQ(gb_len, (int32_t)c.opened.size());
    // Every walk from the root ends: each record is reached once.
    GBITEM gi;
    int reached = 0;
    std::vector<int32_t> todo{GBRead(0, &gi)};
    while (!todo.empty()) {
        int32_t at = todo.back();
        todo.pop_back();
        if (at == 0) continue;
        ASSERT_LT(++reached, 10);
        todo.push_back(GBRead(at, &gi));
        todo.push_back((int32_t)gi.sibling);
    }
    Close();
    const std::string now = ReadFile("Z-Aduv.dat");
    EXPECT_EQ(Records(now), Records(c.opened));
    EXPECT_EQ(now, c.opened);
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), c.file); // the damaged file as it was
    EXPECT_TRUE(Shown(std::string("Z-Aduv.dat was damaged (") + c.said + "): kept as Z-Aduv.d01."))
        << NewestLines(3)[0] << "\n"
        << NewestLines(3)[1];
    // What it goes on with is what the root reaches (a cut link may leave records behind).
    EXPECT_TRUE(Shown("Z-Aduv.dat goes on with the " + std::to_string(reached) +
                      " moves its root reaches (of " + std::to_string(c.opened.size() / 18 - 1) +
                      ")."))
        << NewestLines(3)[1];
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, DamagedFile,
    ::testing::Values(
        // A record cut short at the end (a write stopped half way): the whole ones stay.
        DamageCase{"PartialRecord", kSound + std::string(7, '\x55'), kSound,
                   "7 bytes of a cut record"},
        // A link to the record just past the end (the link written, the record not).
        DamageCase{"LinkPastTheEnd", kRoot + kA + kB + Rec(7, 24, 1, 18, 72, 0, kNone, 2), kSound,
                   "1 link past the end"},
        DamageCase{"OffsetOutsideTheFile", kRoot + kA + Rec(1, 20, 1, 18, 9000, 54, kNone, 2) + kC,
                   kSound, "1 broken link"},
        DamageCase{"OffsetInsideARecord", kRoot + kA + Rec(1, 20, 1, 18, 20, 54, kNone, 2) + kC,
                   kSound, "1 broken link"},
        DamageCase{"NegativeOffset", kRoot + Rec(70, 67, 0, 0, -18, 0, kNone, 0) + kB + kC,
                   kRoot + Rec(70, 67, 0, 0, 0, 0, kNone, 0) + kB + kC, "1 broken link"},
        // C's sibling leads back to B: the list would never end.
        DamageCase{"SiblingCycle", kRoot + kA + kB + Rec(7, 24, 1, 18, 0, 36, kNone, 2), kSound,
                   "1 broken link"},
        // C's son is A again: a cycle through the children.
        DamageCase{"SonCycle", kRoot + kA + kB + Rec(7, 24, 1, 18, 18, 0, kNone, 2), kSound,
                   "1 broken link"},
        // B names itself as its parent, A names B: the parent chain never reaches the root.
        DamageCase{"ParentCycle",
                   kRoot + Rec(70, 67, 0, 36, 36, 0, kNone, 0) +
                       Rec(1, 20, 1, 36, 0, 54, kNone, 2) + kC,
                   kSound, "2 wrong parents"},
        DamageCase{"RootWithASibling", Rec(0, 0, 0, 0, 18, 18, 0, 0) + kA + kB + kC, kSound,
                   "1 broken link"},
        // B's son leads into C's line: D's own parent field names C, whose list holds it, so
        // the false link is B's (D is not given to B).
        DamageCase{"SonIntoAnotherLine",
                   kRoot + kA + Rec(1, 20, 1, 18, 72, 54, kNone, 2) +
                       Rec(7, 24, 1, 18, 72, 0, kNone, 2) + Rec(82, 65, 2, 54, 0, 0, kNone, 0),
                   kRoot + kA + Rec(1, 20, 1, 18, 0, 54, kNone, 2) +
                       Rec(7, 24, 1, 18, 72, 0, kNone, 2) + Rec(82, 65, 2, 54, 0, 0, kNone, 0),
                   "1 link into another line"},
        // A record whose squares are off the board is no move: the link to it goes.
        DamageCase{"SquareOffTheBoard", kRoot + kA + kB + Rec(95, 24, 1, 18, 0, 0, kNone, 2),
                   kRoot + kA + Rec(1, 20, 1, 18, 0, 0, kNone, 2) +
                       Rec(95, 24, 1, 18, 0, 0, kNone, 2),
                   "1 broken link"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ZaduvFile, EveryDamagedFileIsKeptUnderItsOwnName) {
    const std::string first = kSound + "x", second = kSound + "yy";
    WriteFile("Z-Aduv.dat", first);
    OpenGBook();
    Close();
    WriteFile("Z-Aduv.dat", second);
    OpenGBook();
    Close();
    EXPECT_EQ(ReadFile("Z-Aduv.d01"), first);
    EXPECT_EQ(ReadFile("Z-Aduv.d02"), second);
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), kSound);
    EXPECT_TRUE(Shown("kept as Z-Aduv.d02."));
}

TEST_F(ZaduvFile, MergeWritesWaitForTheCommit) {
    WriteFile("Z-Aduv.dat", kSound);
    OpenGBook();
    GBBegin();
    GBITEM d{};
    d.from = 64;
    d.to = 67;
    d.hand_no = 1;
    d.parent = 18;
    d.score = kGbNoScore;
    d.flag = 2;
    GBWrite(72, &d);
    GBITEM c;
    GBRead(54, &c);
    c.sibling = 72;
    GBWrite(54, &c);
    const int sp = GBSavepoint();
    GBITEM e = d;
    e.from = 66;
    GBWrite(90, &e);
    c.sibling = 0;
    EXPECT_EQ(gb_len, 108);
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), kSound); // nothing written yet
    GBRollbackTo(sp);                          // the last append goes
    EXPECT_EQ(gb_len, 90);
    GBITEM back;
    EXPECT_EQ(GBRead(54, &back), 0);
    EXPECT_EQ(+back.sibling, 72);
    GBCommit();
    EXPECT_FALSE(GBInTransaction());
    EXPECT_EQ(ReadFile("Z-Aduv.dat"), kRoot + kA + kB + Rec(7, 24, 1, 18, 0, 72, kNone, 2) +
                                          Rec(64, 67, 1, 18, 0, 0, kNone, 2));
    // A rollback of everything leaves the file and the length as they were.
    GBBegin();
    GBWrite(90, &e);
    GBRead(72, &back);
    back.score = 30;
    GBWrite(72, &back);
    GBRollback();
    EXPECT_EQ(gb_len, 90);
    GBRead(72, &back);
    EXPECT_EQ(+back.score, kGbNoScore);
    ReOpenGBook();
    EXPECT_EQ(gb_len, 90);
}

TEST_F(ZaduvFile, ReadsOutsideTheFileAndSelfParentsStopTheProgram) {
    WriteFile("Z-Aduv.dat", kSound);
    ChildResult r = RunInChild([] {
        OpenGBook();
        GBITEM gi;
        GBRead(72, &gi); // beyond the end
    });
    EXPECT_EQ(FinalMessage(r.out), "Read Lost or Read Error");
    r = RunInChild([] {
        OpenGBook();
        GBITEM gi;
        GBRead(20, &gi); // inside a record
    });
    EXPECT_EQ(FinalMessage(r.out), "Read Lost or Read Error");
    r = RunInChild([] {
        OpenGBook();
        GBITEM gi;
        GBRead(36, &gi);
        gi.parent = 36;
        GBWrite(36, &gi);
    });
    EXPECT_EQ(FinalMessage(r.out), "recursive parent");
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

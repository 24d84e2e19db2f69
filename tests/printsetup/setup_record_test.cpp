// The settings record: its file layout, defaults, loading and the palette on the display.
#include <gtest/gtest.h>

#include <png.h>

#include <cstddef>
#include <cstring>
#include <sys/stat.h>

#include "chinesetext/history.h"
#include "common/child_process.h"
#include "devices/memio.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"

namespace {

// Each test starts in an empty temporary directory, so setup.dat exists only once the test or the
// code under test has written it. The palette and save_setup are process-wide and are put back
// here, because an earlier test may have changed them.
class SetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnterTempDir();
        // The display's palette as at power-on: registers 0..63 the EGA colours.
        for (int r = 0; r < 64; r++) {
            // Bits 0 to 2 of the register number add 42 to blue, green and red, bits 3 to 5 add
            // 21. Register 20 (binary 010100) gives red 42, green 21, blue 0; register 63 reaches
            // the maximum, 63 63 63.
            uint8_t v[3] = {(uint8_t)(42 * ((r >> 2) & 1) + 21 * ((r >> 5) & 1)),
                            (uint8_t)(42 * ((r >> 1) & 1) + 21 * ((r >> 4) & 1)),
                            (uint8_t)(42 * (r & 1) + 21 * ((r >> 3) & 1))};
            plat::DacWrite(r, v);
        }
        save_setup = 0;
    }
    void TearDown() override { LeaveTempDir(); }
};

TEST_F(SetupTest, FirstStartWritesDefaults) {
    // The call with -2 goes before the load with 0: it takes the palette found on the display,
    // from which the defaults are made.
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    std::string bytes = ReadFile("setup.dat");
    ASSERT_EQ(bytes.size(), 362u);
    // The cast keeps bytes of 128 and more from turning negative where char is signed.
    auto at = [&](size_t i) { return (uint8_t)bytes[i]; };
    EXPECT_EQ(at(0), 0);  // board_font
    EXPECT_EQ(at(1), 1);  // prompt_game_over
    EXPECT_EQ(at(2), 0);  // double_click
    EXPECT_EQ(at(3), 3);  // upper_board_color
    EXPECT_EQ(at(55), 2); // prn_board_font
    EXPECT_EQ(at(56), 2); // prn_move_font
    EXPECT_EQ(at(62), 2); // note_color
    // The display's palette with the six exceptions.
    const uint8_t expected[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {63, 21, 21}, {63, 63, 63}, {0, 0, 0},    {42, 42, 42},
                                     {21, 21, 21}, {63, 63, 63}, {0, 0, 0},    {21, 63, 63},
                                     {63, 21, 21}, {63, 49, 0},  {63, 63, 21}, {63, 63, 63}};
    // Colour c takes bytes 5 + 3c to 7 + 3c, red first. Colour 13 is at 44 to 46, and the last
    // colour ends at 52, just before printer at 53.
    for (int c = 0; c < 16; c++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(at(5 + 3 * c + k), expected[c][k]) << c << k;
    for (size_t i = 63; i < 362; i++) ASSERT_EQ(at(i), 0) << i;
    // The display shows the record; old_rgb keeps the palette found at start-up.
    uint8_t v[3];
    // The colour number goes through pallete_map to reach its register. Green 49 there against 21
    // in old_rgb shows that the display was changed after the old palette had been kept.
    Read1RGB(v, pallete_map[13]);
    EXPECT_EQ(v[1], 49);
    EXPECT_EQ(old_rgb[13][1], 21);
    EXPECT_EQ(std::memcmp(new_rgb, setup.rgb, sizeof new_rgb), 0);
}

TEST_F(SetupTest, LoadKeepsValuesAndMendsNoteColour) {
    SETUPDATA s{};
    s.board_font = 3;
    s.printer = 2;
    s.note_color = 0;
    s.book_no = 0x1234;
    s.game_no = -2;
    s.rgb[1][2] = 33;
    uint8_t bytes[362];
    PackSetup(s, bytes);
    // Both numbers are stored low byte first: 0x1234 as 34 12, and -2, which is 0xFFFE in 16 bits,
    // as FE FF.
    EXPECT_EQ(bytes[63], 0x34);
    EXPECT_EQ(bytes[64], 0x12);
    EXPECT_EQ(bytes[65], 0xFE);
    EXPECT_EQ(bytes[66], 0xFF);
    WriteFile("setup.dat", std::string((const char *)bytes, 362));
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    EXPECT_EQ(setup.board_font, 3);
    EXPECT_EQ(setup.printer, 2);
    // Note colour 0 lies within the 16 colours, yet loading replaces it by the default 2.
    EXPECT_EQ(setup.note_color, 2);
    EXPECT_EQ(setup.book_no, 0x1234);
    EXPECT_EQ(setup.game_no, -2);
    uint8_t v[3];
    Read1RGB(v, pallete_map[1]);
    EXPECT_EQ(v[2], 33);
    EXPECT_EQ(ReadFile("setup.dat").size(), 362u); // loading does not rewrite
}

// Indexes out of range would make every start fail (a glyph set past the file's end) or
// choose no printer: each is replaced by its default, with a message, and stored at exit.
TEST_F(SetupTest, LoadReplacesIndexesOutOfRangeByTheirDefaults) {
    struct Case {
        size_t offset;
        int8_t bad, normal;
        const char *name;
    };
    // The bad values lie just past the last index or further out, or below zero: 5 where
    // board_font ends at 4, 16 where colours end at 15.
    const Case cases[] = {
        {0, 5, 0, "board_font"},      {0, -1, 0, "board_font"},     {3, 16, 3, "upper_board_color"},
        {4, 20, 0, "cursor_color"},   {53, 3, 0, "printer"},        {54, 4, 0, "lpt_no"},
        {55, 9, 2, "prn_board_font"}, {56, -3, 2, "prn_move_font"}, {62, 16, 2, "note_color"},
    };
    for (const Case &c : cases) {
        SETUPDATA s{};
        // Every index gets a legal value that differs from its default, so a field reset by
        // mistake shows up in the comparison below.
        s.board_font = 4;
        s.printer = 1;
        s.lpt_no = 3;
        s.prn_board_font = s.prn_move_font = 1;
        s.upper_board_color = s.cursor_color = s.note_color = 15;
        uint8_t bytes[362];
        PackSetup(s, bytes);
        // The bad value is patched into the packed bytes, as a damaged file would hold it; -1
        // becomes 0xFF and has to be read back as signed.
        bytes[c.offset] = (uint8_t)c.bad;
        WriteFile("setup.dat", std::string((const char *)bytes, 362));
        save_setup = 0;
        SaveLoadResetSetup(-2);
        SaveLoadResetSetup(0);
        uint8_t now[362];
        PackSetup(setup, now);
        SCOPED_TRACE(c.name);
        EXPECT_EQ((int8_t)now[c.offset], c.normal);
        // The expected record is the file's own bytes with just the bad one replaced.
        bytes[c.offset] = (uint8_t)c.normal;
        EXPECT_EQ(std::memcmp(now, bytes, 362), 0); // nothing else changed
        EXPECT_EQ(save_setup, 1);
        const std::string message = std::string("setup.dat: ") + c.name + " " +
                                    std::to_string(c.bad) + " is out of range, " +
                                    std::to_string(c.normal) + " is used.";
        bool found = false;
        // Messages of earlier cases stay in the history, so the whole list is searched. Name and
        // bad value together make each text unique, as in "setup.dat: board_font 5 is out of
        // range, 0 is used."
        for (int i = 0; i < oh && output_history; i++) found |= message == output_history[i].s;
        EXPECT_TRUE(found) << message;
    }
    // In range: no message, nothing to store.
    SaveLoadResetSetup(1);
    // Cleared by hand, so that a 1 after the load could come only from the load itself.
    save_setup = 0;
    SaveLoadResetSetup(0);
    EXPECT_EQ(save_setup, 0);
}

TEST_F(SetupTest, StoreWritesTheWholeRecordEvenWhenTheFileWasRemoved) {
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    setup.book_no = 7;
    setup.rgb[4][0] = 11;
    std::remove("setup.dat");
    SaveLoadResetSetup(1);
    std::string bytes = ReadFile("setup.dat");
    ASSERT_EQ(bytes.size(), 362u);
    EXPECT_EQ(bytes[63], 7);
    EXPECT_EQ(bytes[5 + 12], 11);
    for (const std::string &f : plat::FindFiles("*"))
        EXPECT_EQ(f.rfind("setup.dat.new", 0), std::string::npos) << f;
}

TEST_F(SetupTest, AStoreThatFailsIsToldAndTheProgramGoesOn) {
    // A directory in the way: the new file cannot be renamed over it (also when run as root).
    mkdir("setup.dat", 0777);
    WriteFile("setup.dat/kept", "x");
    ChildResult r = RunInChild([] {
        SaveLoadResetSetup(-2);
        setup.book_no = 9;
        save_setup = 1;
        Over("bye");
    });
    EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 400);
    EXPECT_NE(r.out.find("Can not write setup.dat: Is a directory.\nThe settings are kept for "
                         "this run only.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nbye\n"), std::string::npos) << r.out; // the program's own end
    EXPECT_EQ(ReadFile("setup.dat/kept"), "x");
    // In a run that goes on, the settings stay as they were set.
    SaveLoadResetSetup(-2);
    setup.book_no = 9;
    SaveLoadResetSetup(1);
    EXPECT_EQ(setup.book_no, 9);
    for (const std::string &f : plat::FindFiles("*"))
        EXPECT_EQ(f.rfind("setup.dat.new", 0), std::string::npos) << f;
}

// A colour value above 63 is no 6-bit colour: the colour takes its default, as out-of-range
// indexes do, and the record is stored again at exit.
TEST_F(SetupTest, ColoursAbove63TakeTheirDefaults) {
    SaveLoadResetSetup(-2);
    SETUPDATA s = setup;
    s.rgb[2][1] = 64;   // colour 2: the display's green, (0, 42, 0)
    s.rgb[13][0] = 200; // colour 13: amber (63, 49, 0)
    s.rgb[7][0] = 63;   // in range: kept
    uint8_t bytes[362];
    PackSetup(s, bytes);
    WriteFile("setup.dat", std::string((const char *)bytes, 362));
    save_setup = 0;
    SaveLoadResetSetup(0);
    EXPECT_EQ(setup.rgb[2][0], 0);
    EXPECT_EQ(setup.rgb[2][1], 42);
    EXPECT_EQ(setup.rgb[13][0], 63);
    EXPECT_EQ(setup.rgb[13][1], 49);
    EXPECT_EQ(setup.rgb[7][0], 63);
    EXPECT_EQ(save_setup, 1);
    bool found = false;
    for (int i = 0; i < oh && output_history; i++)
        found |= std::string(output_history[i].s) ==
                 "setup.dat: colour 13 (200, 49, 0) is out of range, (63, 49, 0) is used.";
    EXPECT_TRUE(found);
}

// A file of another length, or no file at all where setup.dat stands, is never written over.
TEST_F(SetupTest, ADamagedFileIsSetAsideUnderTheFirstFreeName) {
    WriteFile("setup.d01", "older");
    WriteFile("setup.dat", std::string(361, '\1'));
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    EXPECT_EQ(ReadFile("setup.d01"), "older");
    EXPECT_EQ(ReadFile("setup.d02"), std::string(361, '\1'));
    EXPECT_EQ(ReadFile("setup.dat").size(), 362u);
    EXPECT_EQ(setup.prn_board_font, 2);
}

TEST_F(SetupTest, ResetRestoresDefaultsFromTheDisplay) {
    SaveLoadResetSetup(-2);
    setup.board_font = 4;
    setup.rgb[13][0] = 1;
    SaveLoadResetSetup(-1);
    EXPECT_EQ(setup.board_font, 0);
    EXPECT_EQ(setup.rgb[13][0], 63);
    EXPECT_EQ(File("setup.dat"), 0); // a reset writes nothing
}

// Returns the pixels as packed RGB, or an empty vector with w and h untouched when the file cannot
// be opened as PNG; callers therefore set both beforehand.
std::vector<uint8_t> ReadPngRgb(const char *path, int *w, int *h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> px;
    if (!png_image_begin_read_from_file(&img, path)) return px;
    // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer from it: 640 * 480
    // * 3 bytes here.
    img.format = PNG_FORMAT_RGB;
    px.resize(PNG_IMAGE_SIZE(img));
    png_image_finish_read(&img, nullptr, px.data(), 0, nullptr);
    *w = (int)img.width;
    *h = (int)img.height;
    return px;
}

TEST_F(SetupTest, ColourThirteenShowsAsAmberInAScreenshot) {
    SaveLoadResetSetup(-2);
    SaveLoadResetSetup(0);
    std::memset(plat::frame, 13, sizeof plat::frame);
    ASSERT_TRUE(plat::SavePng("shot.png"));
    int w = 0, h = 0;
    std::vector<uint8_t> px = ReadPngRgb("shot.png", &w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(px[0], 255);
    // Six-bit levels are scaled by 255 / 63: 49 becomes 198 and 63 becomes 255.
    EXPECT_EQ(px[1], 198);
    EXPECT_EQ(px[2], 0);
    // Second from the end is the green of the last pixel, so the picture is amber down to its last
    // corner.
    EXPECT_EQ(px[px.size() - 2], 198);
}

} // namespace

namespace {
TEST(SetupLayout, FileBytesSurviveARoundTripThroughTheRecord) {
    uint8_t in[362], out[362];
    // 37 is odd, so any 256 neighbouring bytes differ and a swapped pair cannot go unnoticed. Many
    // values are out of range on purpose: packing and unpacking must carry them unchanged, since
    // mending belongs to loading.
    for (int i = 0; i < 362; i++) in[i] = (uint8_t)(i * 37 + 11);
    SETUPDATA s;
    UnpackSetup(in, s);
    EXPECT_EQ(s.rgb[0][0], in[5]);
    EXPECT_EQ(s.note_color, (int8_t)in[62]);
    // Bytes 65 and 66 are 0x70 and 0x95, together 0x9570. That is negative as a signed 16-bit
    // number, hence the cast before comparing.
    EXPECT_EQ((uint16_t)s.game_no, in[65] | in[66] << 8);
    PackSetup(s, out);
    EXPECT_EQ(std::memcmp(in, out, 362), 0);
}
} // namespace

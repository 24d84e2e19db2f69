// The end-to-end tests' helpers: working directories, client runs, screenshots.
#include "support_e2e.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "chinesetext/chinese_font.h"
#include "common/child_process.h"
#include "devices/graph.h"
#include "platform/platform.h"
#include "printsetup/setup_record.h"

namespace fs = std::filesystem;

std::string MakeKitDir(bool fonts) {
    char name[] = "/tmp/xqtest-e2e-XXXXXX";
    const std::string dir = mkdtemp(name);
    for (const auto &e : fs::directory_iterator(XQ_SOURCE_DIR "/data"))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    const std::string share = XQ_SHARE_DIR, font_dir = share + "/fonts";
    for (const auto &e : fs::directory_iterator(share))
        if (e.is_regular_file()) fs::create_symlink(e.path(), dir / e.path().filename());
    for (const char *f : {"font.24", "board40.40"})
        if (!fs::exists(dir + "/" + f) && fs::exists(font_dir + "/" + f))
            fs::create_symlink(font_dir + "/" + f, dir + "/" + f);
    if (fonts) {
        // path.et holds at most 79 characters: a longer directory is reached through a link.
        std::string named = font_dir;
        if (named.size() > 79) {
            fs::create_directory_symlink(font_dir, dir + "/fonts");
            named = "fonts";
        }
        WriteFile(dir + "/path.et", named + "\n");
    }
    return dir;
}

std::string Script(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    return text;
}

void StartClient(ClientRun &run, const std::string &dir, const std::string &script,
                 const std::vector<std::string> &args) {
    const std::string events = WriteScript(dir, script);
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    run.Start("xqclient", args, {{"XQ_EVENTS", events}});
    fs::current_path(saved);
}

bool Shot::Load(const std::string &path) {
    return plat::LoadPng(path.c_str(), rgb, width, height) && width == 640 && height == 480;
}

Rgb Shot::At(int x, int y) const {
    const size_t i = 3 * ((size_t)y * (size_t)width + (size_t)x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int Shot::Count(int x1, int y1, int x2, int y2, Rgb c) const {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += At(x, y) == c;
    return n;
}

Shot DrawnInputLine(const std::string &dir, const std::string &prompt, const std::string &text,
                    int cursor_col) {
    static bool started = false;
    if (!started) {
        started = true;
        plat::script_end = [] {}; // no event script: the polls find no input
        InitGraph();
    }
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    OpenFont();
    SaveLoadResetSetup(-2); // the default palette, nothing written
    fs::current_path(saved);
    std::memset(plat::frame, 0, sizeof plat::frame);
    const int field_x = 8 * (int)prompt.size() + 2;
    ShowString(0, kInputTop, prompt.c_str(), 2);
    ShowString(field_x, kInputTop, text.c_str(), 14);
    setfillstyle(1, 15);
    bar(field_x + 8 * cursor_col, kInputTop + 15, field_x + 8 * cursor_col + 6, kInputTop + 19);
    const std::string path = dir + "/drawn.png";
    Shot shot;
    if (!plat::SavePng(path.c_str()) || !shot.Load(path)) ADD_FAILURE() << "no drawn shot";
    return shot;
}

testing::AssertionResult SameBox(const Shot &got, const Shot &want, int x1, int y1, int x2,
                                 int y2) {
    if (got.rgb.size() != want.rgb.size() || got.rgb.empty())
        return testing::AssertionFailure() << "the shots differ in size or are missing";
    int differ = 0;
    std::string first;
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            const Rgb a = got.At(x, y), b = want.At(x, y);
            if (a == b) continue;
            if (differ++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
                        std::to_string(a[2]) + ", expected " + std::to_string(b[0]) + "," +
                        std::to_string(b[1]) + "," + std::to_string(b[2]);
        }
    }
    if (differ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differ << " pixels differ, the first " << first;
}

// The live-play settings: read from and written to play.cfg, one "name=value" a line.
#include "shared/play_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

PlaySettings play_settings;

namespace {

struct Entry {
    const char *name;
    int PlaySettings::*field;
    const char *what; // the comment written above it
};

constexpr Entry kEntries[] = {
    {"premove", &PlaySettings::premove, "a move made on the opponent's turn is sent at their move"},
    {"sound", &PlaySettings::sound, "sounds for moves, checks, game start and end, low time"},
    {"offer_box", &PlaySettings::offer_box,
     "the opponent's draw, take-back and match offers asked in a question box"},
    {"move_list", &PlaySettings::move_list,
     "beside a single board the free half lists the shown game's moves"},
};

std::string Trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

} // namespace

void ReadPlaySettings(const char *text, PlaySettings &s) {
    std::string all = text ? text : "";
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        const std::string line = Trim(all.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (value != "0" && value != "1") continue;
        for (const Entry &e : kEntries)
            if (name == e.name) s.*e.field = value == "1";
    }
}

void LoadPlaySettings() {
    play_settings = PlaySettings{};
    FILE *fp = std::fopen(plat::NativePath(kPlaySettingsFile).c_str(), "rb");
    if (!fp) {
        SavePlaySettings();
        return;
    }
    std::string text;
    char buf[512];
    size_t n;
    while (text.size() < 65536 && (n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    std::fclose(fp);
    ReadPlaySettings(text.c_str(), play_settings);
}

bool SavePlaySettings() {
    const std::string path = plat::NativePath(kPlaySettingsFile), part = path + ".new";
    FILE *fp = std::fopen(part.c_str(), "wb");
    if (!fp) return false;
    bool ok = std::fputs("# XQCLIENT live-play settings: 1 on, 0 off\n", fp) >= 0;
    for (const Entry &e : kEntries)
        ok = ok && std::fprintf(fp, "# %s\n%s=%d\n", e.what, e.name, play_settings.*e.field) > 0;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

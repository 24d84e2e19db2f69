// Z-Aduv.dat: opening or creating it, and checked transfers of its 18-byte records.
#include "gamelibrary/zaduv_file.h"

#include <cstring>

#include "devices/memio.h"
#include "platform/platform.h"

const char *bigbook_path = "Z-Aduv.dat";
FILE *bigbook_fp = nullptr;
int32_t gb_len = 0;

namespace {
void Put32(uint8_t *p, int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(u >> (8 * i));
}
int32_t Get32(const uint8_t *p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= (uint32_t)p[i] << (8 * i);
    return (int32_t)u;
}

FILE *OpenOrNull(const char *mode) {
    std::string path = plat::NativePath(bigbook_path);
    return std::fopen(path.c_str(), mode);
}

// A record that names itself as its parent means a broken file.
void CheckParent(int32_t where, const GBITEM &gi) {
    if (where != 0 && gi.parent == where) Over("recursive parent");
}
} // namespace

void PackGbItem(const GBITEM &gi, uint8_t out[18]) {
    out[0] = gi.from;
    out[1] = gi.to;
    out[2] = gi.hand_no;
    Put32(out + 3, gi.parent);
    Put32(out + 7, gi.son);
    Put32(out + 11, gi.sibling);
    uint16_t s = (uint16_t)gi.score;
    out[15] = (uint8_t)s;
    out[16] = (uint8_t)(s >> 8);
    out[17] = gi.flag;
}

void UnpackGbItem(const uint8_t in[18], GBITEM &gi) {
    gi.from = in[0];
    gi.to = in[1];
    gi.hand_no = in[2];
    gi.parent = Get32(in + 3);
    gi.son = Get32(in + 7);
    gi.sibling = Get32(in + 11);
    gi.score = (int16_t)(uint16_t)(in[15] | in[16] << 8);
    gi.flag = in[17];
}

void OpenGBook() {
    long size = plat::FileSize(plat::NativePath(bigbook_path).c_str());
    if (size >= 12) {
        bigbook_fp = OpenOrNull("rb+");
        if (!bigbook_fp) Over("Open: Z-Aduv");
        gb_len = (int32_t)size;
        return;
    }
    bigbook_fp = OpenOrNull("wb+");
    if (!bigbook_fp) Over("Open: Z-Aduv");
    gb_len = 0;
    GBITEM root{};
    GBWrite(0, &root);
}

void ReOpenGBook() {
    if (bigbook_fp) std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    OpenGBook();
}

int32_t GBRead(int32_t where, GBITEM *gi) {
    uint8_t raw[kGbItemSize];
    Cseek(bigbook_fp, where);
    Cread(raw, kGbItemSize, 1, bigbook_fp);
    UnpackGbItem(raw, *gi);
    CheckParent(where, *gi);
    return gi->son;
}

void GBWrite(int32_t where, const GBITEM *gi) {
    uint8_t raw[kGbItemSize];
    PackGbItem(*gi, raw);
    Cseek(bigbook_fp, where);
    Cwrite(raw, kGbItemSize, 1, bigbook_fp);
    if (where >= gb_len) gb_len += kGbItemSize;
    CheckParent(where, *gi);
}

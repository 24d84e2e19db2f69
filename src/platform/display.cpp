// The frame buffer, the attribute map and the colour registers, and PNG shots of the screen.
#include <png.h>

#include <cmath>
#include <cstring>

#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

uint8_t frame[kHeight][kWidth];
bool frame_dirty = true;
constexpr uint8_t kDefaultAttr[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
uint8_t attr_map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {
// The VGA's default registers: 0..63 the EGA colours (bits 0-2 two thirds of blue, green,
// red; bits 3-5 one third of each), the rest black.
struct DefaultDac {
    uint8_t v[256][3] = {};
    constexpr DefaultDac() {
        for (int r = 0; r < 64; r++) {
            v[r][0] = (uint8_t)(42 * ((r >> 2) & 1) + 21 * ((r >> 5) & 1));
            v[r][1] = (uint8_t)(42 * ((r >> 1) & 1) + 21 * ((r >> 4) & 1));
            v[r][2] = (uint8_t)(42 * (r & 1) + 21 * ((r >> 3) & 1));
        }
    }
};
constexpr DefaultDac kDefaultDac;
} // namespace

uint8_t dac[256][3] = {};
static const bool dac_ready = [] {
    ResetPalette();
    return true;
}();

void ResetPalette() {
    std::memcpy(dac, kDefaultDac.v, sizeof dac);
    std::memcpy(attr_map, kDefaultAttr, sizeof attr_map);
    frame_dirty = true;
}

void DacWrite(int reg, const uint8_t rgb[3]) {
    for (int i = 0; i < 3; i++) dac[reg & 255][i] = rgb[i] & 63;
    frame_dirty = true;
}

void DacRead(int reg, uint8_t rgb[3]) {
    (void)dac_ready;
    for (int i = 0; i < 3; i++) rgb[i] = dac[reg & 255][i];
}

void ShownRGB(int c, uint8_t out[3]) {
    const uint8_t *v = dac[attr_map[c & 15]];
    for (int i = 0; i < 3; i++) out[i] = (uint8_t)std::lround(v[i] * 255.0 / 63.0);
}

void RenderFrame(uint32_t *pixels) {
    uint32_t colours[16];
    for (int c = 0; c < 16; c++) {
        uint8_t rgb[3];
        ShownRGB(c, rgb);
        colours[c] = (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
    }
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) *pixels++ = colours[frame[y][x] & 15];
}

bool SavePng(const char *path) {
    return SavePngArea(path, 0, 0, kWidth, kHeight, 1);
}

bool SavePngArea(const char *path, int x, int y, int w, int h, int scale) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > kWidth || y + h > kHeight || scale < 1 ||
        scale > 16)
        return false;
    uint8_t colours[16][3];
    for (int c = 0; c < 16; c++) ShownRGB(c, colours[c]);
    // Each screen row is written scale times, each pixel scale times over.
    return detail::WritePng(path, w * scale, h * scale, 8, PNG_COLOR_TYPE_RGB, 0,
                            (size_t)w * scale * 3, [&](int out_y, uint8_t *row) {
                                const int r = y + out_y / scale;
                                for (int c = 0; c < w; c++)
                                    for (int k = 0; k < scale; k++)
                                        std::memcpy(&row[3 * ((size_t)c * scale + k)],
                                                    colours[frame[r][x + c] & 15], 3);
                            });
}

bool LoadPng(const char *path, std::vector<uint8_t> &rgb, int &width, int &height) {
    FILE *fp = std::fopen(path, "rb");
    if (!fp) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = (int)png_get_image_width(png, info);
    height = (int)png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 3) longjmp(png_jmpbuf(png), 1);
    rgb.assign((size_t)width * height * 3, 0);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < height; y++) png_read_row(png, &rgb[(size_t)y * width * 3], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return true;
}

} // namespace plat

// Printed pages as PNG files (1-bit greyscale with the page's resolution) and pictures drawn in
// memory (8-bit RGB).
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

namespace detail {

bool WritePng(const char *path, int width, int height, int bit_depth, int colour, int dpi,
              size_t row_bytes, const std::function<void(int, uint8_t *)> &fill) {
    FILE *fp = std::fopen(path, "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The row lives outside the jump: a libpng error must not skip its destructor.
    std::vector<uint8_t> row(row_bytes);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, bit_depth, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dpi > 0) {
        const png_uint_32 per_metre = (png_uint_32)(dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
        fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

} // namespace detail

bool SaveBitmapPng(const char *path, int width, int height, const uint8_t *bits, int stride,
                   int dpi) {
    if (width <= 0 || height <= 0 || stride * 8 < width) return false;
    // Grey 0 is black in a PNG: the page's dots are inverted.
    return detail::WritePng(path, width, height, 1, PNG_COLOR_TYPE_GRAY, dpi, (size_t)stride,
                            [&](int y, uint8_t *row) {
                                const uint8_t *src = bits + (size_t)y * stride;
                                for (int i = 0; i < stride; i++) row[i] = (uint8_t)~src[i];
                            });
}

bool SaveRgbPng(const char *path, int width, int height, const uint8_t *rgb) {
    if (width <= 0 || height <= 0) return false;
    const size_t row_bytes = (size_t)width * 3;
    return detail::WritePng(
        path, width, height, 8, PNG_COLOR_TYPE_RGB, 0, row_bytes,
        [&](int y, uint8_t *row) { std::memcpy(row, rgb + (size_t)y * row_bytes, row_bytes); });
}

} // namespace plat

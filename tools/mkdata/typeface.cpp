// Typefaces through FreeType: strikes copied dot for dot, outlines rendered by coverage.
#include "typeface.h"

#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>
#include <vector>

// Opens fonts through one shared FreeType library and draws their glyphs into bitmaps. The library
// starts with the first face opened, and open_faces counts the live faces so that CloseFreeType
// ends it only when none is left. OpenStrike fixes the charmap and size that DrawStrike and
// StrikeAscent then use, while outlines get their size at each load. A drawing call overwrites the
// face's single glyph slot, so its result must be used before the next load.
static FT_Library library = nullptr;
static int open_faces = 0;

static FT_Library Library() {
    if (!library && FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType: no start");
    return library;
}

Typeface::~Typeface() {
    if (face) {
        FT_Done_Face(face);
        open_faces--;
    }
}

// The count stays the same for the face taken over, since it is still open. Clearing o.face keeps
// the destructor of o from closing it a second time.
Typeface &Typeface::operator=(Typeface &&o) noexcept {
    if (this != &o) {
        if (face) {
            FT_Done_Face(face);
            open_faces--;
        }
        face = o.face;
        name = std::move(o.name);
        o.face = nullptr;
    }
    return *this;
}

// Ending the library frees its faces too, so a Typeface still alive would later close a dead one.
// After a close, the next open starts the library again.
void CloseFreeType() {
    if (library && open_faces == 0) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

static Typeface OpenFace(const Input &in, int face_index) {
    const std::string path = Need(in);
    Typeface t;
    if (FT_New_Face(Library(), path.c_str(), face_index, &t.face) != 0)
        throw std::runtime_error("FreeType cannot open " + path);
    // Counted at once, so that a throw in OpenStrike or OpenOutline unwinds through the destructor
    // and balances it.
    open_faces++;
    t.name = t.face->family_name ? t.face->family_name : path;
    return t;
}

Typeface OpenStrike(const Input &in, int face_index, int height, bool raw_codes) {
    Typeface t = OpenFace(in, face_index);
    FT_Face f = t.face;
    // With raw_codes the font's first charmap is used as it is, and later codes are in that map's
    // own encoding, not Unicode.
    if (raw_codes) {
        if (f->num_charmaps < 1 || FT_Set_Charmap(f, f->charmaps[0]) != 0)
            throw std::runtime_error(std::string(in.path) + ": no charmap");
    } else if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0) {
        throw std::runtime_error(std::string(in.path) + ": no Unicode charmap");
    }
    // Only an exact height will do; a strike is never scaled.
    for (int i = 0; i < f->num_fixed_sizes; i++)
        if (f->available_sizes[i].height == height) {
            if (FT_Select_Size(f, i) != 0) break;
            return t;
        }
    throw std::runtime_error(std::string(in.path) + ": no strike of height " +
                             std::to_string(height));
}

Typeface OpenOutline(const Input &in, int face_index) {
    Typeface t = OpenFace(in, face_index);
    if (!FT_IS_SCALABLE(t.face) || FT_Select_Charmap(t.face, FT_ENCODING_UNICODE) != 0)
        throw std::runtime_error(std::string(in.path) + ": not a scalable Unicode font");
    return t;
}

bool HasGlyph(const Typeface &t, uint32_t code) {
    // Index 0 is the font's missing-glyph entry.
    return FT_Get_Char_Index(t.face, code) != 0;
}

int StrikeAscent(const Typeface &t) {
    // FreeType measures in 1/64 dot: 832 >> 6 = 13.
    return int(t.face->size->metrics.ascender >> 6);
}

bool DrawStrike(const Typeface &t, uint32_t code, Bitmap &into, int left, int baseline,
                int *clipped) {
    // True means that the glyph exists, even if it is blank or wholly clipped. Clipped dots are
    // added to the caller's count, which must start at a set value.
    const FT_UInt gi = FT_Get_Char_Index(t.face, code);
    if (gi == 0) return false;
    if (FT_Load_Glyph(t.face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot g = t.face->glyph;
    const FT_Bitmap &b = g->bitmap;
    for (unsigned r = 0; r < b.rows; r++)
        for (unsigned c = 0; c < b.width; c++) {
            const uint8_t *row = b.buffer + long(r) * b.pitch;
            // Mono rows hold eight dots a byte, leftmost in the high bit: column 10 is bit 5 of
            // byte 1. Otherwise a byte is one dot, on from half coverage.
            const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] >> (7 - c % 8)) & 1
                                                               : row[c] >= 128;
            if (!on) continue;
            const int x = left + g->bitmap_left + int(c);
            const int y = baseline - g->bitmap_top + int(r);
            if (into.Inside(x, y))
                into.Set(x, y);
            else if (clipped)
                (*clipped)++;
        }
    return true;
}

// Outlines are rendered this many times finer and the coverage of each dot summed.
constexpr int kFine = 8;

static bool LoadOutline(const Typeface &t, uint32_t code, double size) {
    const FT_UInt gi = FT_Get_Char_Index(t.face, code);
    if (gi == 0) return false;
    // At 72 dpi a point is a pixel, so size 15 asks for 15 x 8 = 120 fine pixels, passed as 7680
    // in 1/64 units.
    if (FT_Set_Char_Size(t.face, 0, FT_F26Dot6(std::lround(size * kFine * 64)), 72, 72) != 0)
        return false;
    return FT_Load_Glyph(t.face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
           t.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

bool DrawOutline(const Typeface &t, uint32_t code, Bitmap &into, double left, double baseline,
                 const OutlineStyle &style, int *clipped) {
    if (!LoadOutline(t, code, style.size)) return false;
    FT_GlyphSlot g = t.face->glyph;
    if (style.embolden > 0)
        FT_Outline_Embolden(&g->outline, FT_Pos(std::lround(style.embolden * kFine * 64)));
    // Place the origin on the fine grid, keeping the fraction of a dot.
    const FT_Pos dx = FT_Pos(std::lround((left * kFine - std::floor(left * kFine)) * 64));
    // FreeType's y points up, so the baseline is rounded down the page and the outline lifted by
    // the rest: 12.3 x 8 = 98.4 becomes row 99 and a lift of 0.6, or 38/64.
    const FT_Pos dy = FT_Pos(std::lround((std::ceil(baseline * kFine) - baseline * kFine) * 64));
    FT_Outline_Translate(&g->outline, dx, dy);
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap &b = g->bitmap;
    const int ox = int(std::floor(left * kFine)) + g->bitmap_left;
    const int oy = int(std::ceil(baseline * kFine)) - g->bitmap_top;
    std::vector<int> cover(size_t(into.w) * into.h, 0);
    int outside = 0;
    for (unsigned r = 0; r < b.rows; r++)
        for (unsigned c = 0; c < b.width; c++) {
            const int v = b.buffer[long(r) * b.pitch + c];
            if (v == 0) continue;
            const int fx = ox + int(c), fy = oy + int(r);
            // Division rounds towards zero, so -3 / 8 would land in column 0; negative positions
            // are sent outside instead.
            const int x = fx >= 0 ? fx / kFine : -1, y = fy >= 0 ? fy / kFine : -1;
            if (into.Inside(x, y))
                cover[size_t(y) * into.w + x] += v;
            else
                outside += v;
        }
    // The sum for a fully covered dot, 255 x 64 = 16320. A threshold of 0.5 sets dots from 8160
    // up; 0 would set the whole bitmap.
    const int full = 255 * kFine * kFine;
    for (int y = 0; y < into.h; y++)
        for (int x = 0; x < into.w; x++)
            if (cover[size_t(y) * into.w + x] >= style.threshold * full) into.Set(x, y);
    // Ink outside is reported in whole dots, rounded to the nearest.
    if (clipped) *clipped += (outside + full / 2) / full;
    return true;
}

bool OutlineBox(const Typeface &t, uint32_t code, double size, double &x0, double &y0, double &x1,
                double &y1) {
    if (!LoadOutline(t, code, size)) return false;
    FT_BBox box;
    // This box holds the curves' control points, so it can be larger than the ink, and it leaves
    // out any emboldening. The flip of y makes heights above the baseline negative.
    FT_Outline_Get_CBox(&t.face->glyph->outline, &box);
    const double k = 64.0 * kFine;
    x0 = box.xMin / k, x1 = box.xMax / k, y0 = -box.yMax / k, y1 = -box.yMin / k;
    return true;
}

// font.24: the piece characters and move notation in five typefaces, the digits, the disc.
#include "move_font.h"

#include "typeface.h"

#include <cmath>
#include <stdexcept>

const uint32_t kSetCharacters[kSetGlyphs] = {
    0x5C07, 0x58EB, 0x8C61, 0x8ECA, 0x99AC, 0x5305, 0x5352,                 // 將士象車馬包卒
    0x5E25, 0x4ED5, 0x76F8, 0x4FE5, 0x508C, 0x70AE, 0x5175,                 // 帥仕相俥傌炮兵
    0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D, // 一 .. 九
    0x524D, 0x5F8C, 0x4E2D, // + - = in the first place: front, rear, middle
    0x9032, 0x5E73, 0x9000, // a m b: advance, traverse, retreat
    0x7D05, 0x9ED1, 0x5148, // R B F: red, black, first
    0xFF1A,                 // :
    0,      0,              // f (current move) and p (side to move): drawn
};

// One glyph set: a typeface, another for the characters it lacks, and how it is drawn.
struct SetDesign {
    const Input *face;
    int face_index;
    const Input *fallback;
    int fallback_index;
    double embolden;  // extra stroke width in dots
    double threshold; // coverage that sets a dot
};

static const SetDesign kSets[kGlyphSets] = {
    {&kUKai, kUKaiTW, nullptr, 0, 0.35, 0.42}, {&kUMing, kUMingTW, nullptr, 0, 0.5, 0.42},
    {&kKaitiM, 0, &kUKai, kUKaiTW, 1.1, 0.45}, {&kMingti2L, 0, &kUMing, kUMingTW, 1.1, 0.45},
    {&kZenHei, 0, nullptr, 0, 0.0, 0.45},
};

// The ink of every piece character: at most this many dots across and down, centred on
// (11.5, 11.5), the middle of the disc drawn under it on the screen and on paper.
constexpr double kPieceInk = 20.5;
constexpr double kCentre = 11.5;

Bitmap DiscMask() {
    Bitmap m(40, 37);
    // Centre (18.5, 17.5): placed at (1, 1) in a 40-dot cell it sits on the cell's lines.
    for (int y = 0; y < 37; y++)
        for (int x = 0; x < 40; x++) {
            const double dx = (x - 18.5) / 18.6, dy = (y - 17.5) / 18.1;
            if (dx * dx + dy * dy <= 1.0) m.Set(x, y);
        }
    return m;
}

Bitmap DiscRing() {
    // Drawn at (2, 1), one dot right of the mask: its centre is (17.5, 17.5), and it keeps a
    // dot inside the disc's left and right edges so that it fits its box.
    Bitmap r(40, 37);
    for (int y = 0; y < 37; y++)
        for (int x = 0; x < 40; x++) {
            const double dx = (x - 17.5), dy = (y - 17.5);
            const double outer = (dx / 18.0) * (dx / 18.0) + (dy / 18.1) * (dy / 18.1);
            const double inner = (dx / 15.6) * (dx / 15.6) + (dy / 15.7) * (dy / 15.7);
            if (outer <= 1.0 && inner > 1.0) r.Set(x, y);
        }
    return r;
}

// The mark after the current move: a triangle pointing back at it.
static Bitmap CurrentMoveMark() {
    Bitmap g(24, 24);
    for (int x = 5; x <= 18; x++) {
        const double half = (x - 5) * 7.0 / 13 + 0.5; // tip at x 5, base at x 18
        for (int y = 0; y < 24; y++)
            if (std::fabs(y - 11.5) <= half) g.Set(x, y);
    }
    return g;
}

// The mark of the side to move: a filled disc.
static Bitmap SideToMoveMark() {
    Bitmap g(24, 24);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            if ((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) <= 7.2 * 7.2) g.Set(x, y);
    return g;
}

// Size, left edge and baseline that fit the piece characters of a typeface into kPieceInk
// dots around the centre: one size and one baseline for the whole set.
struct Placement {
    double size, left, baseline;
};

static Placement PlaceSet(const Typeface &face, const Typeface *fallback) {
    const double probe = 100;
    double w = 0, h = 0, cx = 0, top = 0, bottom = 0;
    int n = 0;
    for (int i = 0; i < 14; i++) {
        double x0, y0, x1, y1;
        const Typeface &t = HasGlyph(face, kSetCharacters[i]) || !fallback ? face : *fallback;
        if (!OutlineBox(t, kSetCharacters[i], probe, x0, y0, x1, y1))
            throw std::runtime_error(face.name + " has no glyph for a piece");
        w = std::max(w, x1 - x0);
        h = std::max(h, y1 - y0);
        cx += (x0 + x1) / 2;
        top += y0;
        bottom += y1;
        n++;
    }
    Placement p;
    p.size = probe * kPieceInk / std::max(w, h);
    const double k = p.size / probe;
    // The average box of the pieces, centred: its middle lands on the disc's middle.
    p.left = kCentre + 0.5 - k * cx / n;
    p.baseline = kCentre + 0.5 - k * (top + bottom) / (2 * n);
    return p;
}

static void Append(std::vector<uint8_t> &file, const Bitmap &b) {
    const std::vector<uint8_t> bytes = Pack(b);
    file.insert(file.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> MakeMoveFont(MoveFontReport &rep) {
    std::vector<uint8_t> file;
    for (int s = 0; s < kGlyphSets; s++) {
        const SetDesign &d = kSets[s];
        const Typeface face = OpenOutline(*d.face, d.face_index);
        Typeface fallback;
        if (d.fallback) fallback = OpenOutline(*d.fallback, d.fallback_index);
        rep.set_names[s] = face.name;
        const Placement p = PlaceSet(face, d.fallback ? &fallback : nullptr);
        OutlineStyle style;
        style.size = p.size;
        style.embolden = d.embolden;
        style.threshold = d.threshold;
        for (int i = 0; i < kSetGlyphs; i++) {
            Bitmap g(24, 24);
            const uint32_t u = kSetCharacters[i];
            if (i == 33) {
                g = CurrentMoveMark();
            } else if (i == 34) {
                g = SideToMoveMark();
            } else {
                const Typeface &t = HasGlyph(face, u) || !d.fallback ? face : fallback;
                if (!DrawOutline(t, u, g, p.left, p.baseline, style, &rep.clipped))
                    throw std::runtime_error(face.name + ": no glyph U+" + std::to_string(u));
            }
            Append(file, g);
        }
    }

    // The digits 16 x 24: one size, baseline and left edge for all ten.
    const Typeface hei = OpenOutline(kZenHei, 0);
    double x0, y0, x1, y1;
    OutlineBox(hei, '0', 100, x0, y0, x1, y1);
    const double size = 100 * 18.0 / (y1 - y0);
    const double k = size / 100;
    OutlineStyle style;
    style.size = size;
    style.embolden = 0.7;
    style.threshold = 0.45;
    for (int d = 0; d < 10; d++) {
        Bitmap g(16, 24);
        DrawOutline(hei, uint32_t('0' + d), g, 8 - k * (x0 + x1) / 2, 12 - k * (y0 + y1) / 2, style,
                    &rep.clipped);
        Append(file, g);
    }
    Append(file, DiscMask());
    Append(file, DiscRing());
    if (file.size() != size_t(kMoveFontBytes)) throw std::runtime_error("font.24: wrong size");
    return file;
}

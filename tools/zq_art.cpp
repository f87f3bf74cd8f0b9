// zq_art OUTDIR: draws the game's sprites at build time, one 32-bit BMP with
// alpha each, so no picture is kept in the tree. One style for all: flat
// shapes with a dark rim and a soft top light, glyphs in DejaVu Sans Bold.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/scenes/ConjuntosDeRopa.h"
#include "services/Sprites.h"

namespace {

constexpr float kPi = 3.14159265f;
// An absolute path, so the machine that runs this needs the DejaVu fonts installed there; Text()
// ends the program when the file won't open.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Channels run from 0 to 1 and alpha defaults to opaque. Drawing code passes straight colours; the
// same struct holds premultiplied ones inside Canvas::px_, so the two must not be mixed.
struct Rgba {
    float r, g, b, a = 1;
};
// Takes 0xRRGGBB and drops bits above the low 24. For 0xf4c542 the bytes are 244, 197 and 66,
// giving about 0.957, 0.773 and 0.259.
Rgba Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
// A factor above 1 lightens and one below darkens, with alpha kept. Channels stop at 1 one by one,
// so a strong factor also washes the hue out: kGold at 1.35 becomes about (1, 1, 0.35).
Rgba Shade(Rgba c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a}; }

const Rgba kRim = Hex(0x1a1426, 0.95f);

using Shape = std::function<bool(float, float)>;  // inside, in unit coordinates (0..1, y down)

struct Pt {
    float x, y;
};

// Compares squares, so no root is needed, and the edge counts as inside. Units are fractions of
// the canvas, so the result is round only on a square one. Captures are by value, so the returned
// shape can outlive the call.
Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// r0 is the inner radius and r1 the outer one; points on either edge belong to the ring.
Shape Ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= r1 * r1 && d >= r0 * r0;
    };
}
// A radius of 0 gives a plain rectangle, which the drawings below use to cut shapes as well as to
// paint them.
Shape RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        // qx and qy say how far the point lies beyond the inner box of corner centres, and are 0
        // alongside it, so the radius test bites only near the corners. For a box from 0.1 to 0.9
        // with r 0.2, the point (0.12, 0.12) has qx = qy = 0.18; 0.0648 exceeds 0.04, so it is
        // outside.
        float qx = std::max({x0 + r - x, 0.0f, x - (x1 - r)}), qy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && qx * qx + qy * qy <= r * r;
    };
}
// Even-odd test: a ray towards larger x flips `in` at each edge it crosses. Winding order doesn't
// matter, and the outline closes itself because j starts at the last point.
Shape Poly(std::vector<Pt> p) {
    return [p](float x, float y) {
        bool in = false;
        // The two `> y` tests differ only when the ends have different heights, so the division
        // can't be by zero and repeated points or level edges add no crossing. With an empty list
        // j wraps round, but the loop body is not entered and the result is false.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        return in;
    };
}
// Makes 2n points, alternating the outer radius r1 (even i) with the inner r0 (odd i).
std::vector<Pt> StarPts(float cx, float cy, float r0, float r1, int n = 5) {
    std::vector<Pt> p;
    for (int i = 0; i < 2 * n; ++i) {
        // With y pointing down, -pi/2 is straight up, so the first tip is at (cx, cy - r1). For n
        // = 5 each step turns 36 degrees.
        float a = -kPi / 2 + i * kPi / n, r = i % 2 ? r0 : r1;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}
// The same outline grown about its centre (for rims).
std::vector<Pt> Grow(std::vector<Pt> p, float cx, float cy, float f) {
    // A factor below 1 shrinks instead, which several drawings use to get the fill inside a rim.
    // Points move in proportion to their distance from the centre, so the rim is uneven: at 0.84,
    // a point 0.4 away moves in by 0.064.
    for (Pt& q : p) q = {cx + (q.x - cx) * f, cy + (q.y - cy) * f};
    return p;
}
// Both shapes are copied into the result, so temporaries can be passed and combinations nested
// freely.
Shape Minus(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}
// Joining parts before one Fill matters: filled apart, two half-covered edges meeting in a pixel
// would blend to 0.75 instead of full cover and leave a faint seam.
Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}

// Paint is laid down in call order, each call blending over what is there, and nothing erases, so
// a drawing must go from back to front. Positions are fractions of the canvas, but text sizes are
// in pixels and don't follow its size.
class Canvas {
public:
    // Starts fully transparent, so whatever a drawing leaves unpainted is see-through in the
    // picture. The cast makes the product a size_t one rather than an int one.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    // Paints `shape` in `c` (or in a colour per point), 4 x 4 samples a pixel.
    void Fill(const Shape& shape, Rgba c) { Fill(shape, [c](float, float) { return c; }); }
    // Tests the shape 16 times for each pixel of the canvas, however small the shape is: 262,144
    // tests for a 128 x 128 sprite. Parts of a shape beyond 0..1 are simply not sampled.
    void Fill(const Shape& shape, const std::function<Rgba(float, float)>& color) {
        const float sx = 1.0f / w_, sy = 1.0f / h_;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way, evenly
                // spread and clear of its borders.
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        if (shape((x + (i + 0.5f) / 4) * sx, (y + (j + 0.5f) / 4) * sy)) ++hits;
                if (!hits) continue;
                // The colour is asked once, at the pixel's centre, which on an edge pixel may lie
                // outside the shape; a colour function must therefore cope with points slightly
                // beyond it.
                Rgba c = color((x + 0.5f) * sx, (y + 0.5f) * sy);
                // Coverage acts as extra alpha, which smooths edges: 8 hits of 16 with an opaque
                // colour blend at 0.5.
                Over(x, y, c, c.a * hits / 16.0f);
            }
    }
    // A shape with the house rim: the rim colour grown by `rim`, the fill, then
    // a light on its upper part.
    void Emblem(const Shape& outer, const Shape& inner, Rgba c) {
        // The visible rim is whatever part of `outer` the fill leaves uncovered, so `outer` must
        // reach past `inner` wherever a rim is wanted.
        Fill(outer, kRim);
        // The light follows the height on the canvas, not on the shape: 1.12 at the top, 0.97
        // halfway, 0.82 at the bottom. Two emblems at different heights in one colour thus differ
        // a little.
        Fill(inner, [&](float, float y) { return Shade(c, 1.12f - 0.3f * y); });
    }
    // Text centred at (cx, cy), `size` pixels tall.
    void Text(const std::string& s, float cx, float cy, int size, Rgba c) {
        // The font is opened and closed at each call, so no handle outlives it; RimText does this
        // nine times.
        TTF_Font* font = TTF_OpenFont(kFont, size);
        if (!font) {
            std::fprintf(stderr, "zq_art: no font %s: %s\n", kFont, TTF_GetError());
            std::exit(1);
        }
        // Rendered in white because only the alpha of the glyphs is read below; the real colour
        // comes from `c` in Over().
        SDL_Surface* raw = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
        TTF_CloseFont(font);
        // Without a surface the text is left out and the drawing carries on.
        if (!raw) return;
        // RGBA32 means the bytes lie as R, G, B, A in memory on any byte order, which is what lets
        // p[3] below be the alpha.
        SDL_Surface* g = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        // Centres the whole rendered box, which includes the font's line height, so a glyph's ink
        // may sit a little off the middle. A box 40 pixels wide at cx 0.5 on a 128 canvas starts
        // at 64 - 20 = 44.
        int ox = static_cast<int>(cx * w_ - g->w / 2.0f), oy = static_cast<int>(cy * h_ - g->h / 2.0f);
        SDL_LockSurface(g);
        for (int y = 0; y < g->h; ++y)
            for (int x = 0; x < g->w; ++x) {
                // Rows are stepped by pitch, since a surface's rows may be padded beyond w * 4
                // bytes.
                const Uint8* p = static_cast<const Uint8*>(g->pixels) + y * g->pitch + x * 4;
                if (p[3]) Over(ox + x, oy + y, c, c.a * p[3] / 255.0f);
            }
        SDL_UnlockSurface(g);
        SDL_FreeSurface(g);
    }
    // Text with a dark rim around it, the house way of writing on an icon.
    void RimText(const std::string& s, float cx, float cy, int size, Rgba c) {
        // The rim is a fourteenth of the text size and at least one pixel: size 56 gives 4 pixels,
        // size 30 about 2.1.
        const float d = std::max(1.0f, size / 14.0f);
        // Eight copies shifted by d, 45 degrees apart, merge into the rim. The shift is in pixels,
        // so it is divided by the width and height to become canvas fractions.
        for (int i = 0; i < 8; ++i)
            Text(s, cx + d * std::cos(i * kPi / 4) / w_, cy + d * std::sin(i * kPi / 4) / h_, size, kRim);
        // The face must come after the copies, which would otherwise cover it.
        Text(s, cx, cy, size, c);
    }

    // Returns false when the surface can't be made or the file can't be written, leaving the
    // reason in SDL_GetError(). SDL does not create folders, so the path's folder must already
    // exist.
    bool Save(const std::string& path) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        SDL_LockSurface(s);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Rgba& c = px_[static_cast<size_t>(y) * w_ + x];
                // Clamps, then rounds to the nearest byte: 0.5 gives 128. The result is unsigned
                // so that shifting the alpha up by 24 stays well defined.
                auto b = [](float v) { return static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
                // Straight alpha: the colour of a half-covered edge is its own.
                float a = c.a > 0 ? c.a : 1;
                // Dividing by alpha undoes the premultiplying. Gold at half cover is stored with
                // red 0.478 and alpha 0.5, and comes out as 0.957, or 244. An empty pixel divides
                // by 1, avoiding 0 / 0. Packing a whole Uint32 matches ARGB8888 on any byte order.
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    b(c.a) << 24 | b(c.r / a) << 16 | b(c.g / a) << 8 | b(c.b / a);
            }
        SDL_UnlockSurface(s);
        bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

private:
    // Premultiplied inside; `a` is the coverage times the colour's alpha.
    void Over(int x, int y, Rgba c, float a) {
        // Clips to the canvas, so glyphs and their rims may run past an edge.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
        // c.a is not read here: the caller must already have folded it into `a`. Painting at 0.5
        // twice over an empty pixel gives alpha 0.5, then 0.5 + 0.5 * 0.5 = 0.75.
        d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
    }
    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- the sprites ----

const Rgba kGold = Hex(0xf4c542), kCyan = Hex(0x56d8f5), kGreen = Hex(0x3fbf6a), kRed = Hex(0xe5484d),
           kViolet = Hex(0x8a63d2), kGrey = Hex(0x6e6a7c), kWhite = Hex(0xffffff), kBrown = Hex(0x9a5b2e),
           kSilver = Hex(0xc9d1dc), kBronze = Hex(0xd08a4a);

// The glyph is 56 pixels whatever the canvas, a size that goes with the 128 x 128 coins in main's
// table.
void Coin(Canvas& c, Rgba col, const std::string& glyph) {
    c.Emblem(Circle(0.5f, 0.5f, 0.47f), Circle(0.5f, 0.5f, 0.41f), col);
    c.Fill(Ring(0.5f, 0.5f, 0.29f, 0.33f), Shade(col, 0.7f));
    c.RimText(glyph, 0.5f, 0.5f, 56, Shade(col, 1.25f));
}

void Gem(Canvas& c, Rgba col) {
    std::vector<Pt> p{{0.28f, 0.18f}, {0.72f, 0.18f}, {0.94f, 0.42f}, {0.5f, 0.92f}, {0.06f, 0.42f}};
    // Growing by 1.0 returns the outline itself, so the rim's outside is `p`. The fill shrinks
    // about y 0.52 and runs from about 0.23 to 0.86, which keeps the two facets below inside it.
    c.Emblem(Poly(Grow(p, 0.5f, 0.5f, 1.0f)), Poly(Grow(p, 0.5f, 0.52f, 0.84f)), col);
    c.Fill(Poly({{0.2f, 0.42f}, {0.8f, 0.42f}, {0.5f, 0.82f}}), Shade(col, 0.78f));
    c.Fill(Poly({{0.32f, 0.25f}, {0.68f, 0.25f}, {0.6f, 0.38f}, {0.4f, 0.38f}}), Shade(col, 1.35f));
}

void Star(Canvas& c, Rgba col) {
    // The centre is below the middle because a five-pointed star reaches further up than down:
    // from 0.08 to about 0.91, which looks centred.
    auto pts = StarPts(0.5f, 0.54f, 0.2f, 0.46f);
    c.Emblem(Poly(Grow(pts, 0.5f, 0.54f, 1.0f)), Poly(Grow(pts, 0.5f, 0.54f, 0.8f)), col);
}

void Shield(Canvas& c, Rgba col) {
    std::vector<Pt> p{{0.5f, 0.05f}, {0.9f, 0.2f}};
    for (int i = 0; i <= 12; ++i) {  // the lower edge, a curve to the point
        float t = i / 12.0f;
        // Runs from the right shoulder (0.9, 0.2) at t = 0, through about (0.7, 0.67) halfway, to
        // the tip (0.5, 0.95) at t = 1.
        p.push_back({0.9f - 0.4f * t, 0.2f + 0.45f * std::sin(t * kPi / 2) + 0.3f * t});
    }
    // Mirrors the right edge back up the left side. The 2 skips the two points ahead of the curve,
    // and starting at 11 leaves the tip in once. Points pushed in this loop land after those it
    // reads.
    for (int i = 11; i >= 0; --i) p.push_back({1.0f - p[2 + i].x, p[2 + i].y});
    p.push_back({0.1f, 0.2f});
    c.Emblem(Poly(p), Poly(Grow(p, 0.5f, 0.48f, 0.84f)), col);
    // A lighter left half, shrunk about the same centre as the fill.
    c.Fill(Poly(Grow({{0.5f, 0.18f}, {0.5f, 0.82f}, {0.24f, 0.56f}, {0.24f, 0.27f}}, 0.5f, 0.48f, 0.9f)),
           Shade(col, 1.2f));
}

// The base disc of the button icons, which paint their symbol over it.
void Round(Canvas& c, Rgba col) { c.Emblem(Circle(0.5f, 0.5f, 0.47f), Circle(0.5f, 0.5f, 0.41f), col); }

void Play(Canvas& c) {
    Round(c, kGreen);
    // The triangle's centre of mass is at x 0.513, so it looks centred though its box leans right.
    c.Fill(Poly({{0.4f, 0.28f}, {0.74f, 0.5f}, {0.4f, 0.72f}}), kWhite);
}
void PlayLocked(Canvas& c) {
    Round(c, kGrey);
    // The same triangle as in Play, so the two states line up when one replaces the other.
    c.Fill(Poly({{0.4f, 0.28f}, {0.74f, 0.5f}, {0.4f, 0.72f}}), Hex(0x3a3648));
}
void Pause(Canvas& c) {
    Round(c, kViolet);
    c.Fill(RoundRect(0.34f, 0.28f, 0.45f, 0.72f, 0.03f), kWhite);
    c.Fill(RoundRect(0.55f, 0.28f, 0.66f, 0.72f, 0.03f), kWhite);
}
void Replay(Canvas& c) {
    Round(c, kViolet);
    // The polygon is a wedge from the ring's centre to beyond its outer edge, so it cuts right
    // through the band and leaves an opening at the upper right, where the arrowhead goes.
    Shape arc = Minus(Ring(0.5f, 0.52f, 0.16f, 0.25f), Poly({{0.5f, 0.52f}, {0.62f, 0.0f}, {0.9f, 0.0f}, {0.9f, 0.3f}}));
    c.Fill(arc, kWhite);
    c.Fill(Poly({{0.6f, 0.16f}, {0.8f, 0.3f}, {0.56f, 0.4f}}), kWhite);
}
void Menu(Canvas& c) {
    Round(c, kViolet);
    // Bars 0.07 thick every 0.14, so gaps equal bars and the stack from 0.33 to 0.68 sits about
    // the middle.
    for (float y : {0.33f, 0.47f, 0.61f}) c.Fill(RoundRect(0.3f, y, 0.7f, y + 0.07f, 0.03f), kWhite);
}
void Next(Canvas& c) {
    Round(c, kGreen);
    c.Fill(Poly({{0.3f, 0.3f}, {0.5f, 0.5f}, {0.3f, 0.7f}, {0.3f, 0.58f}, {0.38f, 0.5f}, {0.3f, 0.42f}}), kWhite);
    // The first chevron moved right by 0.2; change both together.
    c.Fill(Poly({{0.5f, 0.3f}, {0.7f, 0.5f}, {0.5f, 0.7f}, {0.5f, 0.58f}, {0.58f, 0.5f}, {0.5f, 0.42f}}), kWhite);
}
void Close(Canvas& c) {
    Round(c, kRed);
    auto bar = [](float a) {
        return [a](float x, float y) {
            float dx = x - 0.5f, dy = y - 0.5f;
            // Turns the point into the bar's own axes, u along it and v across. At 45 degrees
            // (0.6, 0.6) gives u 0.14 and v 0, inside; (0.6, 0.4) gives u 0 and v -0.14, outside
            // that bar but inside the other.
            float u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            return std::fabs(u) < 0.22f && std::fabs(v) < 0.05f;
        };
    };
    c.Fill(Union(bar(kPi / 4), bar(-kPi / 4)), kWhite);
}
void Lock(Canvas& c) {
    // Only the upper half of the ring is kept. The legs share its edges (0.5 - 0.22 = 0.28, 0.5 -
    // 0.13 = 0.37) and start 0.02 above the cut, so the two join without a gap.
    Shape shackle = Minus(Ring(0.5f, 0.4f, 0.13f, 0.22f), RoundRect(0, 0.4f, 1, 1, 0));
    Shape legs = Union(RoundRect(0.28f, 0.38f, 0.37f, 0.5f, 0), RoundRect(0.63f, 0.38f, 0.72f, 0.5f, 0));
    c.Fill(Union(shackle, legs), kRim);
    // The same shackle, 0.02 thinner on each side, leaves the dark paint showing as a rim.
    c.Fill(Minus(Ring(0.5f, 0.4f, 0.15f, 0.2f), RoundRect(0, 0.4f, 1, 1, 0)), kSilver);
    c.Fill(Union(RoundRect(0.3f, 0.38f, 0.35f, 0.5f, 0), RoundRect(0.65f, 0.38f, 0.7f, 0.5f, 0)), kSilver);
    // The body comes after the shackle to hide the ends of its legs, which run down to 0.5.
    c.Emblem(RoundRect(0.18f, 0.44f, 0.82f, 0.92f, 0.08f), RoundRect(0.22f, 0.48f, 0.78f, 0.88f, 0.05f), kGold);
    c.Fill(Union(Circle(0.5f, 0.62f, 0.06f), RoundRect(0.47f, 0.62f, 0.53f, 0.78f, 0.02f)), kRim);
}
void Chest(Canvas& c) {
    c.Emblem(RoundRect(0.08f, 0.22f, 0.92f, 0.88f, 0.08f), RoundRect(0.12f, 0.26f, 0.88f, 0.84f, 0.05f), kBrown);
    c.Fill(RoundRect(0.12f, 0.45f, 0.88f, 0.51f, 0), kRim);
    c.Fill(RoundRect(0.2f, 0.26f, 0.27f, 0.84f, 0), Shade(kGold, 0.9f));
    c.Fill(RoundRect(0.73f, 0.26f, 0.8f, 0.84f, 0), Shade(kGold, 0.9f));
    // The latch goes last, over the lid line.
    c.Emblem(RoundRect(0.4f, 0.4f, 0.6f, 0.62f, 0.04f), RoundRect(0.43f, 0.43f, 0.57f, 0.59f, 0.03f), kGold);
}
void Trophy(Canvas& c) {
    Shape cup = Union(Poly({{0.22f, 0.12f}, {0.78f, 0.12f}, {0.7f, 0.46f}, {0.56f, 0.58f}, {0.44f, 0.58f}, {0.3f, 0.46f}}),
                      Union(Ring(0.22f, 0.3f, 0.08f, 0.14f), Ring(0.78f, 0.3f, 0.08f, 0.14f)));
    Shape base = Union(RoundRect(0.44f, 0.56f, 0.56f, 0.76f, 0), RoundRect(0.28f, 0.74f, 0.72f, 0.9f, 0.04f));
    // The whole silhouette goes down in the rim colour first and the smaller gold parts go on top.
    // No gold is laid on the two handle rings, so they stay dark.
    c.Fill(Union(cup, base), kRim);
    c.Fill(Poly({{0.26f, 0.16f}, {0.74f, 0.16f}, {0.67f, 0.44f}, {0.55f, 0.54f}, {0.45f, 0.54f}, {0.33f, 0.44f}}),
           [&](float, float y) { return Shade(kGold, 1.2f - 0.5f * y); });
    c.Fill(Union(RoundRect(0.47f, 0.56f, 0.53f, 0.76f, 0), RoundRect(0.31f, 0.77f, 0.69f, 0.87f, 0.03f)), Shade(kGold, 0.8f));
    c.Fill(Poly(StarPts(0.5f, 0.32f, 0.05f, 0.11f)), Shade(kGold, 1.4f));
}
void Medal(Canvas& c, Rgba col, const std::string& n) {
    c.Fill(Poly({{0.28f, 0.02f}, {0.44f, 0.02f}, {0.56f, 0.4f}, {0.4f, 0.4f}}), kRed);
    c.Fill(Poly({{0.72f, 0.02f}, {0.56f, 0.02f}, {0.44f, 0.4f}, {0.6f, 0.4f}}), Shade(kRed, 0.8f));
    // The disc starts at y 0.24 and covers the crossed ends of the ribbons, which reach 0.4, so it
    // has to follow them.
    c.Emblem(Circle(0.5f, 0.6f, 0.36f), Circle(0.5f, 0.6f, 0.3f), col);
    c.RimText(n, 0.5f, 0.6f, 44, Shade(col, 1.3f));
}
void Gift(Canvas& c) {
    c.Emblem(RoundRect(0.12f, 0.36f, 0.88f, 0.9f, 0.06f), RoundRect(0.16f, 0.4f, 0.84f, 0.86f, 0.04f), kViolet);
    // The lid overlaps the box from 0.36 to 0.42; drawn second, its rim makes the line between
    // them.
    c.Emblem(RoundRect(0.08f, 0.26f, 0.92f, 0.42f, 0.04f), RoundRect(0.11f, 0.29f, 0.89f, 0.39f, 0.03f), Shade(kViolet, 1.2f));
    c.Fill(RoundRect(0.44f, 0.26f, 0.56f, 0.9f, 0), kGold);
    c.Fill(Union(Ring(0.38f, 0.2f, 0.03f, 0.09f), Ring(0.62f, 0.2f, 0.03f, 0.09f)), kGold);
}
void Arrow(Canvas& c, Rgba col) {
    std::vector<Pt> p{{0.18f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.18f}, {0.9f, 0.5f},
                      {0.55f, 0.82f}, {0.55f, 0.62f}, {0.18f, 0.62f}};
    // Here the outline itself is the fill and the grown copy the rim. (0.54, 0.5) is the middle of
    // the arrow's box, so the rim is balanced left to right and top to bottom.
    c.Emblem(Poly(Grow(p, 0.54f, 0.5f, 1.08f)), Poly(p), col);
}
// A rank: a shield in its tier's colour with one chevron per step in it.
void RankBadge(Canvas& c, Rgba col, int chevrons) {
    Shield(c, col);
    for (int i = 0; i < chevrons; ++i) {
        // Each chevron is 0.06 thick and 0.13 below the last, leaving a gap of 0.07. The third
        // starts at 0.56 and ends at 0.71, near the narrowing tip, so there is little room for a
        // fourth.
        const float y = 0.3f + 0.13f * static_cast<float>(i);
        c.Fill(Poly({{0.3f, y}, {0.5f, y + 0.09f}, {0.7f, y}, {0.7f, y + 0.06f}, {0.5f, y + 0.15f}, {0.3f, y + 0.06f}}),
               Shade(col, 0.55f));
    }
}
void Badge(Canvas& c) {
    Round(c, kRed);
    // The 40 pixel glyph goes with the 64 x 64 canvas this sprite has in main.
    c.Text("!", 0.5f, 0.5f, 40, kWhite);
}
void Marker(Canvas& c) {
    c.Fill(Ring(0.5f, 0.5f, 0.36f, 0.48f), kWhite);
    c.Fill(Circle(0.5f, 0.5f, 0.14f), Hex(0xffffff, 0.8f));
}
void Logo(Canvas& c) {
    c.Emblem(Circle(0.5f, 0.5f, 0.48f), Circle(0.5f, 0.5f, 0.43f), kViolet);
    c.Fill(Ring(0.5f, 0.5f, 0.34f, 0.37f), kCyan);
    // A faint eight-pointed glow; being almost transparent, it tints the violet rather than hiding
    // it.
    c.Fill(Poly(StarPts(0.5f, 0.5f, 0.12f, 0.3f, 8)), Hex(0xffffff, 0.12f));
    c.RimText("ZQ", 0.5f, 0.5f, 96, kWhite);
}
void Exit(Canvas& c) {
    // A door left open, with the way out beside it.
    c.Emblem(RoundRect(0.14f, 0.08f, 0.62f, 0.92f, 0.04f), RoundRect(0.18f, 0.12f, 0.58f, 0.88f, 0.02f), Hex(0x2b2140));
    // The leaf's free edge drops to 0.96, below the frame's 0.92, which makes it seem to swing
    // towards the viewer. The violet panel then covers all but a dark border.
    c.Fill(Poly({{0.18f, 0.12f}, {0.46f, 0.2f}, {0.46f, 0.96f}, {0.18f, 0.88f}}), kRim);
    c.Fill(Poly({{0.21f, 0.15f}, {0.43f, 0.22f}, {0.43f, 0.91f}, {0.21f, 0.85f}}),
           [&](float, float y) { return Shade(kViolet, 1.2f - 0.4f * y); });
    c.Fill(Circle(0.38f, 0.55f, 0.025f), kGold);
    std::vector<Pt> a{{0.56f, 0.45f}, {0.74f, 0.45f}, {0.74f, 0.35f}, {0.94f, 0.52f},
                      {0.74f, 0.69f}, {0.74f, 0.59f}, {0.56f, 0.59f}};
    c.Emblem(Poly(Grow(a, 0.75f, 0.52f, 1.12f)), Poly(a), kGold);
}
void Rail(Canvas& c) {
    // Drawn on a 32 x 128 canvas, so corners stretch: a radius of 0.3 is 9.6 pixels across and
    // 38.4 down.
    c.Emblem(RoundRect(0.1f, 0.02f, 0.9f, 0.98f, 0.3f), RoundRect(0.22f, 0.04f, 0.78f, 0.96f, 0.22f), Hex(0x3a3352));
    // The radius exceeds half of the height (0.13), so the sides bow inwards: halfway down, the
    // outer shape begins at x 0.153 rather than 0.1.
    c.Emblem(RoundRect(0.1f, 0.72f, 0.9f, 0.98f, 0.3f), RoundRect(0.2f, 0.75f, 0.8f, 0.95f, 0.22f), kCyan);
}

// A challenge card's banner: a band from one colour to another with the
// game's light beams over it.
void Header(Canvas& c, Rgba from, Rgba to) {
    c.Fill(RoundRect(0, 0, 1, 1, 0.08f), [=](float x, float y) {
        // 0 at the top left corner and 1 at the bottom right, changing mostly along x.
        float t = 0.7f * x + 0.3f * y;
        return Rgba{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, 1};
    });
    for (int i = 0; i < 5; ++i) {
        // The last beam starts at 0.93 and its foot passes 1; the part beyond the canvas is not
        // drawn.
        float x = 0.05f + i * 0.22f;
        c.Fill(Poly({{x, 0}, {x + 0.04f, 0}, {x + 0.1f, 1}, {x + 0.04f, 1}}), Hex(0xffffff, 0.08f));
    }
    c.Fill(RoundRect(0, 0.9f, 1, 1, 0), Hex(0x000000, 0.25f));
}
// A song's cover for the online vote: its colours with a note over them.
void SongThumb(Canvas& c, Rgba from, Rgba to) {
    // Uses the banner as its backdrop, so a change to Header's beams or bottom strip shows on the
    // covers too.
    Header(c, from, to);
    c.Fill(Circle(0.4f, 0.7f, 0.12f), kWhite);
    c.Fill(RoundRect(0.48f, 0.22f, 0.54f, 0.7f, 0), kWhite);
    c.Fill(Poly({{0.48f, 0.22f}, {0.74f, 0.3f}, {0.74f, 0.42f}, {0.54f, 0.36f}}), kWhite);
}
// A challenge's name plate: rimmed text on a dark pill.
void NamePlate(Canvas& c, const std::string& text, Rgba col) {
    c.Emblem(RoundRect(0.02f, 0.1f, 0.98f, 0.9f, 0.3f), RoundRect(0.05f, 0.18f, 0.95f, 0.82f, 0.25f), Hex(0x231a3d));
    // The text is not fitted to the pill: its size stays at 40 pixels, so a longer name needs a
    // wider canvas or a smaller size.
    c.RimText(text, 0.5f, 0.5f, 40, col);
}

void Background(Canvas& c) {
    // A shape that is true everywhere covers each pixel in full, so the backdrop is opaque to its
    // corners.
    c.Fill([](float, float) { return true; },
           [](float x, float y) {
               Rgba top = Hex(0x231a3d), bottom = Hex(0x120e22);
               // The glow is 1 at (0.5, 0.55) and fades to nothing 0.625 away. Distances are in
               // canvas fractions, so on this wide picture it is an oval.
               float t = y, glow = std::max(0.0f, 1 - std::hypot(x - 0.5f, y - 0.55f) * 1.6f);
               return Rgba{top.r + (bottom.r - top.r) * t + 0.08f * glow, top.g + (bottom.g - top.g) * t + 0.04f * glow,
                           top.b + (bottom.b - top.b) * t + 0.12f * glow, 1};
           });
    // Soft light beams and notes drifting, the game's motif.
    for (int i = 0; i < 6; ++i) {
        float x = 0.08f + i * 0.17f;
        c.Fill(Poly({{x, 0}, {x + 0.05f, 0}, {x + 0.2f, 1}, {x + 0.1f, 1}}), Hex(0x8a63d2, 0.06f));
    }
    // Centres of the specks, each with a radius of 0.008 of the width, about 5 pixels at 640.
    const Pt dots[] = {{0.1f, 0.2f}, {0.85f, 0.15f}, {0.7f, 0.75f}, {0.2f, 0.8f}, {0.5f, 0.1f}, {0.93f, 0.55f}, {0.05f, 0.55f}};
    // Round on the screen: the picture is 16:9, so y counts 16/9 of x.
    for (Pt d : dots)
        c.Fill([d](float x, float y) { return std::hypot(x - d.x, (y - d.y) * 9 / 16) <= 0.008f; },
               Hex(0x56d8f5, 0.35f));
}

// ---- garment previews: the garment alone, from the front, in the colours
// its mesh wears on the avatar ----

const Rgba kSkin = Hex(0xedb88f), kEye = Hex(0x1a1420);

// The shape and, round it, the house rim: the shape grown by `d` every way.
Shape Grown(Shape s, float d) {
    // Probes eight points at distance d and counts as inside if one of them hits, so a sample
    // costs up to nine shape tests. It is an approximation: a sliver thinner than the space
    // between probes may get a broken rim.
    return [s, d](float x, float y) {
        if (s(x, y)) return true;
        for (int i = 0; i < 8; ++i)
            if (s(x + d * std::cos(i * kPi / 4), y + d * std::sin(i * kPi / 4))) return true;
        return false;
    };
}
// Each piece brings its own rim, about 4.5 pixels at 128, and that rim also falls on pieces drawn
// earlier. Draw order thus decides which seams show.
void Piece(Canvas& c, const Shape& s, Rgba col) { c.Emblem(Grown(s, 0.035f), s, col); }
// Reflects about x = 0.5. This reverses the winding, which Poly ignores.
std::vector<Pt> MirrorX(std::vector<Pt> p) {
    for (Pt& q : p) q.x = 1 - q.x;
    return p;
}

// A top: the body with a round neck and two sleeves, to the elbow or the wrist.
struct TopLook {
    Rgba cloth, sleeve;
    bool longSleeves = false;
};
void Top(Canvas& c, TopLook t, const std::function<void(Canvas&)>& detail = {}) {
    std::vector<Pt> sleeve = t.longSleeves ? std::vector<Pt>{{0.31f, 0.18f}, {0.09f, 0.78f}, {0.22f, 0.83f}, {0.33f, 0.46f}}
                                           : std::vector<Pt>{{0.31f, 0.18f}, {0.07f, 0.42f}, {0.17f, 0.55f}, {0.33f, 0.42f}};
    // Sleeves go first, so that the body covers their shoulder ends.
    Piece(c, Union(Poly(sleeve), Poly(MirrorX(sleeve))), t.sleeve);
    // The neck circle reaches down to y 0.23. Collars drawn as a detail subtract this same circle,
    // so moving it means changing them as well.
    Piece(c, Minus(RoundRect(0.27f, 0.16f, 0.73f, 0.86f, 0.05f), Circle(0.5f, 0.14f, 0.09f)), t.cloth);
    if (detail) detail(c);
}

// Bottoms: a waistband and two legs, to the ankle or the knee.
void Trousers(Canvas& c, Rgba cloth, float legEnd, const std::function<void(Canvas&)>& detail = {}) {
    // main passes a legEnd of 0.92 for long legs and 0.6 for short ones. The 0.02 gap between the
    // legs is narrower than the rim, which fills it and draws the inner seam.
    Shape legs = Union(RoundRect(0.28f, 0.2f, 0.49f, legEnd, 0.03f), RoundRect(0.51f, 0.2f, 0.72f, legEnd, 0.03f));
    Piece(c, Union(RoundRect(0.27f, 0.08f, 0.73f, 0.3f, 0.03f), legs), cloth);
    c.Fill(RoundRect(0.28f, 0.09f, 0.72f, 0.15f, 0.02f), Shade(cloth, 0.8f));
    if (detail) detail(c);
}

// A stripe down the outer side of each leg.
void SideStripes(Canvas& c, Rgba col) {
    // Placed for legs that reach 0.92; on shorter ones the stripes would hang below the hem.
    c.Fill(RoundRect(0.29f, 0.3f, 0.33f, 0.9f, 0.01f), col);
    c.Fill(RoundRect(0.67f, 0.3f, 0.71f, 0.9f, 0.01f), col);
}

// A head with its hair: a cap over the top of the head, and `extra` (spikes, a quiff).
void Head(Canvas& c);
void Hair(Canvas& c, Rgba col, Shape extra = [](float, float) { return false; }) {
    Head(c);
    // The cap is the part of a circle above y 0.5, slightly wider than the head. `extra` is joined
    // before painting so both share one rim, and it should dip into the cap, or it will float
    // apart. The default adds nothing.
    Piece(c, Union(Minus(Circle(0.5f, 0.5f, 0.32f), RoundRect(0.2f, 0.5f, 0.8f, 1, 0)), extra), col);
}

// A pair of shoes: the upper from `top` down, on a sole from `sole` down.
void Shoes(Canvas& c, Rgba upper, Rgba soleColour, float top, float sole) {
    // Left edges of the two soles; with a width of 0.4 they leave equal margins of 0.07.
    for (float x0 : {0.07f, 0.53f}) {
        // The upper runs 0.04 past the top of the sole, which then covers the overlap, so no gap
        // can show. A small `top` makes a boot: 0.14 against 0.5 for a low shoe.
        Piece(c, RoundRect(x0 + 0.04f, top, x0 + 0.36f, sole + 0.04f, 0.08f), upper);
        Piece(c, RoundRect(x0, sole, x0 + 0.4f, 0.88f, 0.04f), soleColour);
    }
}

// A head for the face and hair pictures, with its eyes.
void Head(Canvas& c) {
    Piece(c, Circle(0.5f, 0.56f, 0.3f), kSkin);
    // Glasses, masks and bands are placed around these eye positions, so they must move together.
    for (float x : {0.4f, 0.6f}) c.Fill(Circle(x, 0.58f, 0.035f), kEye);
}

// A rewarded video: a camera on the house's red round.
void Video(Canvas& c) {
    Round(c, kRed);
    c.Fill(RoundRect(0.2f, 0.34f, 0.6f, 0.66f, 0.05f), kWhite);
    c.Fill(Poly({{0.58f, 0.5f}, {0.82f, 0.34f}, {0.82f, 0.66f}}), kWhite);
    // Drawn in the disc's colour, so it reads as a hole in the camera.
    c.Fill(Circle(0.32f, 0.45f, 0.04f), kRed);
}
// White fading down to nothing: tinted, it lays a colour's gradient over another.
void Gradient(Canvas& c) {
    // Only alpha changes. Save() divides it back out, so the colour stays white down to the
    // faintest row.
    c.Fill([](float, float) { return true; }, [](float, float y) { return Rgba{1, 1, 1, 1 - y}; });
}
// The collaboration brand's badge: its initial on a tag in its colour.
void BrandBadge(Canvas& c) {
    c.Emblem(RoundRect(0.02f, 0.04f, 0.98f, 0.96f, 0.2f), RoundRect(0.07f, 0.12f, 0.93f, 0.88f, 0.16f), Hex(0x1a8c8c));
    c.RimText("W", 0.5f, 0.52f, 30, kWhite);
}

// Channels are copied unscaled, so they are read on the same 0 to 1 scale as Rgba.
Rgba OfSet(game::conjuntos::Rgb c) { return {c.r, c.g, c.b, 1}; }

// An outfit set's four pieces, each in the set's cloth with its accent: a
// collar, a waistband, the soles, a band across the eyes.
void SetTop(Canvas& c, Rgba cloth, Rgba accent) {
    Top(c, {cloth, cloth, true}, [accent](Canvas& k) {
        // Takes away the same circle as Top's neckline, so the collar follows the opening instead
        // of filling it.
        k.Fill(Minus(RoundRect(0.3f, 0.17f, 0.7f, 0.25f, 0.02f), Circle(0.5f, 0.14f, 0.09f)), accent);
    });
}
void SetBottoms(Canvas& c, Rgba cloth, Rgba accent) {
    // Covers the darker waistband that Trousers paints just before calling this.
    Trousers(c, cloth, 0.92f, [accent](Canvas& k) { k.Fill(RoundRect(0.28f, 0.09f, 0.72f, 0.16f, 0.02f), accent); });
}
void SetFace(Canvas& c, Rgba accent) {
    Head(c);
    // The fill spans 0.53 to 0.63 and so hides the eyes, which span 0.545 to 0.615.
    c.Emblem(RoundRect(0.26f, 0.51f, 0.74f, 0.65f, 0.04f), RoundRect(0.28f, 0.53f, 0.72f, 0.63f, 0.03f), accent);
}
void Hood(Canvas& c, Rgba col) {
    // Back of the hood first, then the head over its opening, then the front over the brow;
    // another order would bury the face or lose the hood's edge.
    Piece(c, Minus(Circle(0.5f, 0.54f, 0.4f), Circle(0.5f, 0.6f, 0.26f)), col);
    Head(c);
    Piece(c, Minus(Circle(0.5f, 0.5f, 0.33f), RoundRect(0.0f, 0.44f, 1, 1, 0)), col);
}
void Beanie(Canvas& c, Rgba col) {
    Head(c);
    Piece(c, Minus(Circle(0.5f, 0.5f, 0.32f), RoundRect(0.0f, 0.44f, 1, 1, 0)), col);
    // The brim straddles the cap's cut at 0.44 and hides it.
    c.Fill(RoundRect(0.18f, 0.4f, 0.82f, 0.47f, 0.02f), Shade(col, 0.8f));
    Piece(c, Circle(0.5f, 0.15f, 0.06f), kWhite);
}

// The avatar wearing an outfit, whole, for the brand popup (a tall picture:
// its y runs twice as far as its x).
void Figure(Canvas& c, Rgba top, Rgba bottoms, const std::function<void(Canvas&)>& detail) {
    // Radii are separate because the canvas is 128 x 256: the head's 0.15 by 0.075 is 19.2 pixels
    // both ways.
    auto ellipse = [](float cx, float cy, float rx, float ry) {
        return [=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; };
    };
    // A thinner rim than Piece's, suited to the smaller parts; on this canvas it is about 2.3
    // pixels across and 4.6 down.
    auto piece = [&c](const Shape& s, Rgba col) { c.Emblem(Grown(s, 0.018f), s, col); };
    const Rgba hair = Hex(0x3a2a20), shoes = Hex(0x23202b);
    // Legs and shoes, then the body with its sleeves and hands, then the head.
    piece(Union(RoundRect(0.31f, 0.52f, 0.49f, 0.9f, 0.02f), RoundRect(0.51f, 0.52f, 0.69f, 0.9f, 0.02f)), bottoms);
    piece(Union(RoundRect(0.26f, 0.89f, 0.49f, 0.95f, 0.02f), RoundRect(0.51f, 0.89f, 0.74f, 0.95f, 0.02f)), shoes);
    piece(Union(Poly({{0.3f, 0.23f}, {0.14f, 0.5f}, {0.22f, 0.52f}, {0.33f, 0.33f}}),
                Poly({{0.7f, 0.23f}, {0.86f, 0.5f}, {0.78f, 0.52f}, {0.67f, 0.33f}})),
          Shade(top, 0.9f));
    piece(ellipse(0.18f, 0.53f, 0.05f, 0.025f), kSkin);
    piece(ellipse(0.82f, 0.53f, 0.05f, 0.025f), kSkin);
    // Comes after the sleeves and trousers, covering the shoulder ends and the waist.
    piece(RoundRect(0.29f, 0.22f, 0.71f, 0.56f, 0.04f), top);
    piece(RoundRect(0.45f, 0.18f, 0.55f, 0.23f, 0), kSkin);
    piece(ellipse(0.5f, 0.12f, 0.15f, 0.075f), kSkin);
    // Painted with Fill, so the hair has no rim of its own and lies inside the head's.
    c.Fill(Minus(ellipse(0.5f, 0.1f, 0.16f, 0.07f), RoundRect(0.0f, 0.11f, 1, 1, 0)), hair);
    for (float x : {0.44f, 0.56f}) c.Fill(ellipse(x, 0.13f, 0.018f, 0.009f), kEye);
    if (detail) detail(c);
}

// `name` is both the file name without its extension and the key checked against kTodos; `w` and
// `h` are in pixels.
struct Sprite {
    std::string name;
    int w, h;
    std::function<void(Canvas&)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq_art OUTDIR\n");
        return 2;
    }
    // SDL_Init(0) starts no subsystem, so no display is needed; surfaces and BMP files work
    // without one. SDL_ttf reports through SDL's error text, so one message serves both calls.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "zq_art: %s\n", SDL_GetError());
        return 1;
    }
    // Some names share a drawing, such as `moneda` and `oro`; each still gets its own file. The
    // outfit sets add theirs below, before the names are checked.
    std::vector<Sprite> sprites = {
        {"moneda", 128, 128, [](Canvas& c) { Coin(c, kGold, "Z"); }},
        {"oro", 128, 128, [](Canvas& c) { Coin(c, kGold, "Z"); }},
        {"gema", 128, 128, [](Canvas& c) { Gem(c, kCyan); }},
        {"gemas", 128, 128, [](Canvas& c) { Gem(c, kCyan); }},
        {"estrella_activa", 128, 128, [](Canvas& c) { Star(c, kGold); }},
        {"estrella_ganada", 128, 128, [](Canvas& c) { Star(c, kGold); }},
        {"estrella_inactiva", 128, 128, [](Canvas& c) { Star(c, Hex(0x4a4560)); }},
        {"estrella_gris", 128, 128, [](Canvas& c) { Star(c, Hex(0x4a4560)); }},
        {"escudo", 128, 128, [](Canvas& c) { Shield(c, Hex(0x5aa9e6)); }},
        {"escudo_on", 128, 128, [](Canvas& c) { Shield(c, Hex(0x5aa9e6)); }},
        {"escudo_off", 128, 128, [](Canvas& c) { Shield(c, kGrey); }},
        {"candado", 128, 128, Lock},
        {"jugar", 128, 128, Play},
        {"jugar_bloqueado", 128, 128, PlayLocked},
        {"pausa", 128, 128, Pause},
        {"repetir", 128, 128, Replay},
        {"menu", 128, 128, Menu},
        {"siguiente", 128, 128, Next},
        {"cerrar", 128, 128, Close},
        {"cofre", 128, 128, Chest},
        {"trofeo", 128, 128, Trophy},
        {"regalo", 128, 128, Gift},
        {"insignia", 64, 64, Badge},
        // The online songs' covers (content/data/online_songs.json).
        {"thumb_amanecer", 128, 128, [](Canvas& c) { SongThumb(c, Hex(0xf08a3c), Hex(0xf4c542)); }},
        {"thumb_brisa", 128, 128, [](Canvas& c) { SongThumb(c, Hex(0x3fbf9a), Hex(0x56d8f5)); }},
        {"thumb_neon", 128, 128, [](Canvas& c) { SongThumb(c, Hex(0xc23c9a), Hex(0x2fb3d0)); }},
        {"thumb_tormenta", 128, 128, [](Canvas& c) { SongThumb(c, Hex(0x2b4fb0), Hex(0x6a3fc0)); }},
        // The ranks of content/data/ranks.json: two steps in each tier.
        {"rank_icon_1", 128, 128, [](Canvas& c) { RankBadge(c, kBronze, 1); }},
        {"rank_icon_2", 128, 128, [](Canvas& c) { RankBadge(c, kBronze, 2); }},
        {"rank_icon_3", 128, 128, [](Canvas& c) { RankBadge(c, kSilver, 1); }},
        {"rank_icon_4", 128, 128, [](Canvas& c) { RankBadge(c, kSilver, 2); }},
        {"rank_icon_5", 128, 128, [](Canvas& c) { RankBadge(c, kGold, 1); }},
        {"rank_icon_6", 128, 128, [](Canvas& c) { RankBadge(c, kGold, 2); }},
        {"rank_icon_7", 128, 128, [](Canvas& c) { RankBadge(c, kCyan, 2); }},
        {"rank_icon_8", 128, 128, [](Canvas& c) { RankBadge(c, kViolet, 3); }},
        {"flecha_on", 128, 128, [](Canvas& c) { Arrow(c, kGold); }},
        {"flecha_off", 128, 128, [](Canvas& c) { Arrow(c, kGrey); }},
        {"medalla_oro", 128, 128, [](Canvas& c) { Medal(c, kGold, "1"); }},
        {"medalla_plata", 128, 128, [](Canvas& c) { Medal(c, kSilver, "2"); }},
        {"medalla_bronce", 128, 128, [](Canvas& c) { Medal(c, kBronze, "3"); }},
        {"puntoCero", 64, 64, Marker},
        {"logo", 256, 256, Logo},
        {"salir", 128, 128, Exit},
        {"fondo_menu", 640, 360, Background},
        {"riel", 32, 128, Rail},
        {"header_tormenta", 460, 100, [](Canvas& c) { Header(c, Hex(0x2b4fb0), Hex(0x6a3fc0)); }},
        {"header_neon", 460, 100, [](Canvas& c) { Header(c, Hex(0xc23c9a), Hex(0x2fb3d0)); }},
        {"header_secreto", 460, 100, [](Canvas& c) { Header(c, Hex(0x1d1a2c), Hex(0x5a4a20)); }},
        {"header_secreto_anim", 460, 100, [](Canvas& c) { Header(c, Hex(0x2a2040), Hex(0x8a6a20)); }},
        {"logo_neon", 200, 80, [](Canvas& c) { NamePlate(c, "NEON", kCyan); }},
        {"logo_secreto", 200, 80, [](Canvas& c) { NamePlate(c, "? ? ?", kGold); }},
        // The garment previews of the outfit catalogue (content/data/outfits.json).
        {"preview_top_basic", 128, 128, [](Canvas& c) { Top(c, {Hex(0xf2f2f7), Hex(0xf2f2f7)}); }},
        {"preview_top_neon", 128, 128,
         [](Canvas& c) {
             Top(c, {Hex(0x21212e), Hex(0x21212e), true}, [](Canvas& k) {
                 // Stripes at 0.37 to 0.41 and 0.59 to 0.63, mirror images about the middle.
                 for (float x : {0.37f, 0.59f}) k.Fill(RoundRect(x, 0.24f, x + 0.04f, 0.83f, 0.01f), Hex(0x4dff80));
                 k.Fill(Minus(RoundRect(0.3f, 0.17f, 0.7f, 0.24f, 0.02f), Circle(0.5f, 0.14f, 0.09f)), Hex(0x4dff80));
             });
         }},
        {"preview_top_stripes", 128, 128,
         [](Canvas& c) {
             Top(c, {Hex(0xf2f2f7), Hex(0xd9333f)}, [](Canvas& k) {
                 for (float y : {0.3f, 0.48f, 0.66f}) k.Fill(RoundRect(0.28f, y, 0.72f, y + 0.09f, 0), Hex(0xd9333f));
             });
         }},
        {"preview_top_star", 128, 128,
         [](Canvas& c) {
             // The hood goes under the top, whose body hides its lower part while the neck opening
             // lets it show.
             Piece(c, Circle(0.5f, 0.13f, 0.13f), Hex(0x7338b8));
             Top(c, {Hex(0x8c4dd9), Hex(0x8c4dd9), true},
                 [](Canvas& k) { k.Emblem(Poly(StarPts(0.5f, 0.5f, 0.07f, 0.16f)), Poly(StarPts(0.5f, 0.5f, 0.05f, 0.12f)), kGold); });
         }},
        {"preview_top_brand", 128, 128,
         [](Canvas& c) {
             Top(c, {Hex(0x1a8c8c), Hex(0x1a8c8c), true}, [](Canvas& k) {
                 k.Fill(RoundRect(0.47f, 0.22f, 0.53f, 0.86f, 0), Hex(0x0d3338));
                 k.Fill(RoundRect(0.58f, 0.28f, 0.66f, 0.34f, 0.01f), kWhite);
             });
         }},
        {"preview_top_video", 128, 128,
         [](Canvas& c) {
             Top(c, {Hex(0xf2f2f7), Hex(0xf2f2f7)}, [](Canvas& k) {
                 k.Fill(RoundRect(0.27f, 0.22f, 0.39f, 0.86f, 0.03f), Hex(0xcc2626));
                 k.Fill(RoundRect(0.61f, 0.22f, 0.73f, 0.86f, 0.03f), Hex(0xcc2626));
             });
         }},
        {"preview_top_old", 128, 128,
         [](Canvas& c) {
             Top(c, {Hex(0x997359), Hex(0x997359)},
                 [](Canvas& k) { k.Emblem(RoundRect(0.4f, 0.38f, 0.6f, 0.56f, 0.03f), RoundRect(0.42f, 0.4f, 0.58f, 0.54f, 0.02f), Hex(0xe6d9bf)); });
         }},
        {"preview_bot_basic", 128, 128, [](Canvas& c) { Trousers(c, Hex(0x4059a6), 0.92f); }},
        {"preview_bot_neon", 128, 128,
         [](Canvas& c) {
             Trousers(c, Hex(0x1a1a1f), 0.92f, [](Canvas& k) { SideStripes(k, Hex(0xff4dbf)); });
         }},
        {"preview_bot_cargo", 128, 128,
         [](Canvas& c) {
             Trousers(c, Hex(0x998c59), 0.6f, [](Canvas& k) {
                 for (float x : {0.3f, 0.61f})
                     k.Emblem(RoundRect(x, 0.36f, x + 0.09f, 0.5f, 0.02f), RoundRect(x + 0.01f, 0.37f, x + 0.08f, 0.49f, 0.01f), Hex(0x807347));
             });
         }},
        {"preview_bot_skirt", 128, 128,
         [](Canvas& c) {
             // The waist and the flared part overlap from 0.22 to 0.26, so they form one outline
             // under a single rim.
             Piece(c, Union(RoundRect(0.3f, 0.1f, 0.7f, 0.26f, 0.03f), Poly({{0.3f, 0.22f}, {0.7f, 0.22f}, {0.86f, 0.78f}, {0.14f, 0.78f}})),
                   Hex(0xbf3359));
             c.Fill(RoundRect(0.31f, 0.11f, 0.69f, 0.17f, 0.02f), Hex(0x99294a));
             // Pleats lean outwards in step with the flare: the one at 0.36 shifts by -0.14 * 0.6
             // = -0.084 and ends at 0.276, the middle one stays straight, and the third mirrors
             // the first.
             for (float x : {0.36f, 0.5f, 0.64f})
                 c.Fill(Poly({{x - 0.005f, 0.26f}, {x + 0.005f, 0.26f}, {x + (x - 0.5f) * 0.6f + 0.006f, 0.76f}, {x + (x - 0.5f) * 0.6f - 0.006f, 0.76f}}),
                        Hex(0x99294a));
         }},
        {"preview_bot_locked", 128, 128,
         [](Canvas& c) {
             Trousers(c, Hex(0xf2f2fa), 0.92f, [](Canvas& k) { SideStripes(k, kGold); });
         }},
        {"preview_bot_brand", 128, 128,
         [](Canvas& c) {
             Trousers(c, Hex(0x144d52), 0.92f, [](Canvas& k) {
                 k.Fill(RoundRect(0.34f, 0.56f, 0.43f, 0.63f, 0.01f), kWhite);
                 k.Fill(RoundRect(0.57f, 0.56f, 0.66f, 0.63f, 0.01f), kWhite);
             });
         }},
        {"preview_feet_basic", 128, 128, [](Canvas& c) { Shoes(c, Hex(0xf2f2f7), Hex(0xd9333f), 0.5f, 0.76f); }},
        {"preview_feet_storm", 128, 128, [](Canvas& c) { Shoes(c, Hex(0x4d5980), Hex(0x262633), 0.14f, 0.74f); }},
        {"preview_feet_sandals", 128, 128,
         [](Canvas& c) {
             for (float x0 : {0.07f, 0.53f}) {
                 // The bare foot first, then the sole over its lower end and the strap across it.
                 Piece(c, RoundRect(x0 + 0.06f, 0.5f, x0 + 0.34f, 0.84f, 0.1f), kSkin);
                 Piece(c, RoundRect(x0, 0.8f, x0 + 0.4f, 0.9f, 0.04f), Hex(0x80522e));
                 c.Fill(RoundRect(x0 + 0.05f, 0.6f, x0 + 0.35f, 0.66f, 0.02f), Hex(0x80522e));
             }
         }},
        {"preview_feet_platform", 128, 128, [](Canvas& c) { Shoes(c, Hex(0x1f1a24), Hex(0xff73bf), 0.34f, 0.6f); }},
        {"preview_face_empty", 128, 128, Head},
        {"preview_face_glasses", 128, 128,
         [](Canvas& c) {
             Head(c);
             // The inner radius of 0.065 clears the eyes' 0.035, so they stay visible through the
             // frames.
             for (float x : {0.4f, 0.6f}) c.Fill(Ring(x, 0.58f, 0.065f, 0.085f), kEye);
             c.Fill(RoundRect(0.46f, 0.56f, 0.54f, 0.58f, 0), kEye);
         }},
        {"preview_face_neon_mask", 128, 128,
         [](Canvas& c) {
             // Takes the place of Head, in a slightly larger circle, so no skin or eyes are drawn.
             Piece(c, Circle(0.5f, 0.56f, 0.32f), Hex(0x33e6f2));
             Piece(c, RoundRect(0.24f, 0.5f, 0.76f, 0.64f, 0.05f), Hex(0xff40cc));
         }},
        {"preview_face_shades", 128, 128,
         [](Canvas& c) {
             Head(c);
             c.Emblem(RoundRect(0.28f, 0.52f, 0.72f, 0.64f, 0.04f), RoundRect(0.3f, 0.54f, 0.7f, 0.62f, 0.03f), Hex(0x2a2a3a));
         }},
        {"preview_face_hair_gris", 128, 128,
         [](Canvas& c) { Hair(c, Hex(0x9e9ea8)); }},
        {"preview_hair_blue", 128, 128,
         [](Canvas& c) {
             Hair(c, Hex(0x3373f2),
                  Poly({{0.3f, 0.3f}, {0.36f, 0.06f}, {0.44f, 0.24f}, {0.5f, 0.02f}, {0.56f, 0.24f}, {0.64f, 0.06f}, {0.7f, 0.3f}}));
         }},
        {"preview_hair_pink", 128, 128,
         [](Canvas& c) {
             // The bunches go before the head and cap, which cover their inner sides.
             Piece(c, Union(Circle(0.17f, 0.44f, 0.11f), Circle(0.83f, 0.44f, 0.11f)), Hex(0xff73b3));
             Hair(c, Hex(0xff73b3));
         }},
        {"preview_hair_gold", 128, 128,
         [](Canvas& c) { Hair(c, kGold, Poly({{0.28f, 0.3f}, {0.46f, 0.06f}, {0.74f, 0.12f}, {0.66f, 0.3f}})); }},
        {"video", 128, 128, Video},
        {"degradado", 16, 256, Gradient},
        {"logo_marca", 68, 48, BrandBadge},
        // The brand set: the jacket's zip and the trousers' white patches.
        {"zun_top_brand", 128, 256,
         [](Canvas& c) {
             // Repeats the colours of preview_top_brand and preview_bot_brand; change them
             // together to keep the popup and the previews alike.
             Figure(c, Hex(0x1a8c8c), Hex(0x144d52), [](Canvas& k) {
                 k.Fill(RoundRect(0.485f, 0.23f, 0.515f, 0.55f, 0), Hex(0x0d3338));
                 k.Fill(RoundRect(0.58f, 0.27f, 0.65f, 0.3f, 0.01f), kWhite);
                 k.Fill(RoundRect(0.35f, 0.72f, 0.44f, 0.75f, 0.01f), kWhite);
                 k.Fill(RoundRect(0.56f, 0.72f, 0.65f, 0.75f, 0.01f), kWhite);
             });
         }},
        {"preview_face_hood_halloween_mk", 128, 128,
         [](Canvas& c) { Hood(c, OfSet(game::conjuntos::kCapuchaHalloween)); }},
        {"preview_face_dravent", 128, 128,
         [](Canvas& c) {
             Hair(c, OfSet(game::conjuntos::kPeloDravent), Poly({{0.3f, 0.3f}, {0.4f, 0.04f}, {0.72f, 0.1f}, {0.7f, 0.3f}}));
         }},
        {"preview_face_beanie_velmarino", 128, 128,
         [](Canvas& c) { Beanie(c, OfSet(game::conjuntos::kGorroVelmarino)); }},
    };
    for (const game::conjuntos::Conjunto& set : game::conjuntos::kConjuntos) {
        // Plain copies, captured by value below: the drawings run long after this iteration's
        // variables are gone.
        const Rgba cloth = OfSet(set.tela), accent = OfSet(set.acento);
        const std::string id = set.id;
        sprites.push_back({"preview_top_" + id, 128, 128, [=](Canvas& c) { SetTop(c, cloth, accent); }});
        sprites.push_back({"preview_bot_" + id, 128, 128, [=](Canvas& c) { SetBottoms(c, cloth, accent); }});
        sprites.push_back({"preview_feet_" + id, 128, 128, [=](Canvas& c) { Shoes(c, cloth, accent, 0.44f, 0.74f); }});
        // The set whose id is kSinCara gets three pictures instead of four.
        if (id != game::conjuntos::kSinCara)
            sprites.push_back({"preview_face_" + id, 128, 128, [=](Canvas& c) { SetFace(c, accent); }});
    }
    // Every name the game uses is drawn, and nothing it does not name.
    for (const char* name : game::sprites::kTodos)
        if (std::none_of(sprites.begin(), sprites.end(), [&](const Sprite& s) { return s.name == name; })) {
            std::fprintf(stderr, "zq_art: no drawing for the sprite '%s'\n", name);
            return 1;
        }
    // The opposite check: a new outfit set needs its preview names listed in kTodos, or the run
    // stops here. Both checks come before any file is written, so a mismatch leaves the folder as
    // it was.
    for (const Sprite& s : sprites)
        if (std::none_of(std::begin(game::sprites::kTodos), std::end(game::sprites::kTodos),
                         [&](const char* name) { return s.name == name; })) {
            std::fprintf(stderr, "zq_art: '%s' is not in services/Sprites.h\n", s.name.c_str());
            return 1;
        }
    const std::string out = argv[1];
    for (const Sprite& s : sprites) {
        // A fresh canvas for each sprite, so nothing carries over from the one before.
        Canvas c(s.w, s.h);
        s.draw(c);
        // The first failed write ends the run with a non-zero status; pictures already saved stay
        // in the folder.
        if (!c.Save(out + "/" + s.name + ".bmp")) {
            std::fprintf(stderr, "zq_art: cannot write %s/%s.bmp: %s\n", out.c_str(), s.name.c_str(), SDL_GetError());
            return 1;
        }
    }
    TTF_Quit();
    SDL_Quit();
    return 0;
}

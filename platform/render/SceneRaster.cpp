/*
 * Rasterises a draw list on the CPU. Begin must come first, since it sizes and clears both
 * buffers. Draw then gets camera-space triangles from BuildViewTriangles, splits them into opaque
 * and blended, sorts each group, projects the corners once and hands the ready list to one or more
 * bands of rows. Each band runs FillTriangle over the whole list but writes only its own rows, so
 * threads share the buffers without locks. Depth is held as 1 / camera depth, so larger means
 * nearer and 0 means empty.
 */
#include "platform/render/SceneRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/render/Material.h"
#include "platform/render/ScreenGeometry.h"

namespace platform {

namespace {

constexpr int kBands = 4;
// The picture's byte order (see the header).
constexpr int kB = 0, kG = 1, kR = 2;

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Values divided by depth can be blended with plain screen weights; multiplying the blend by the
// pixel's own depth then gives the perspective-correct value. The undivided colour serves
// triangles that need no blending.
struct Corner {
    float x, y;     // pixels, y down
    float invZ;     // 1 / camera depth: what interpolates linearly on screen
    Color color;    // divided by the depth, likewise
    Vector2 uv;     // the same
    Color raw;      // the colour itself
};

struct Fade {
    float nearZ = 0, farZ = 0;
    bool on = false;
    // With nearZ 10 and farZ 30, a depth of 20 gives 0.5 and anything from 30 on gives 0. The
    // division needs farZ > nearZ, which Draw ensures by setting the flag only then.
    float Alpha(float z) const {
        if (!on) return 1;
        return 1 - std::clamp((z - nearZ) / (farZ - nearZ), 0.0f, 1.0f);
    }
};

// Twice the signed area of the triangle a, b, p; its sign tells on which side of the edge the
// point lies.
float Edge(const Corner& a, const Corner& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// One triangle into the buffers: pixel centres inside it, perspective-correct
// colour and UVs, depth-tested; opaque pixels write the depth, blended ones mix.
// Each row is walked only over the span the three edges leave open.
void FillTriangle(Corner c0, Corner c1, Corner c2, bool blended, const Fade& fade, const RasterImage* tex,
                  RasterImage& image, std::vector<float>& depth, int rowFrom, int rowTo) {
    float area = Edge(c0, c1, c2.x, c2.y);
    // Slivers go before 1 / area is taken, which would otherwise be huge or infinite.
    if (std::fabs(area) < 1e-6f) return;
    // Swapping two corners flips the sign, so for either winding the inside is where all three
    // edge values are >= 0.
    if (area < 0) {
        std::swap(c1, c2);
        area = -area;
    }
    const int w = image.width, h = image.height;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({c0.x, c1.x, c2.x}))));
    int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({c0.x, c1.x, c2.x}))));
    int y0 = std::max(rowFrom, static_cast<int>(std::floor(std::min({c0.y, c1.y, c2.y}))));
    // rowTo is exclusive, so neighbouring bands never write the same row.
    int y1 = std::min({h - 1, rowTo - 1, static_cast<int>(std::ceil(std::max({c0.y, c1.y, c2.y})))});
    if (x0 > x1 || y0 > y1) return;
    const float inv = 1.0f / area;
    // A triangle of one colour (most are: one material, one light) needs no
    // colour per pixel, only its depth.
    const bool flat = !tex && c0.raw == c1.raw && c1.raw == c2.raw;
    const Color flatColor = c0.raw;
    // Edge k at pixel centre (px, py) is a[k] * px + b[k] * py + c[k].
    const Corner* v[3][2] = {{&c1, &c2}, {&c2, &c0}, {&c0, &c1}};
    // Edge k lies opposite corner k, so its value times inv is that corner's weight, and the three
    // weights add up to 1.
    float ea[3], eb[3], ec[3];
    for (int k = 0; k < 3; ++k) {
        const Corner& a = *v[k][0];
        const Corner& b = *v[k][1];
        ea[k] = -(b.y - a.y);
        eb[k] = b.x - a.x;
        ec[k] = (b.y - a.y) * a.x - (b.x - a.x) * a.y;
    }
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // The row's span: where every edge is >= 0.
        float lo = static_cast<float>(x0) + 0.5f, hi = static_cast<float>(x1) + 0.5f;
        bool empty = false;
        for (int k = 0; k < 3 && !empty; ++k) {
            // Solves ea * px + rest >= 0 for px: a positive ea gives a lower bound, a negative one
            // an upper bound, and with zero the whole row is in or out.
            const float rest = eb[k] * py + ec[k];
            if (ea[k] > 0) lo = std::max(lo, -rest / ea[k]);
            else if (ea[k] < 0) hi = std::min(hi, -rest / ea[k]);
            else if (rest < 0) empty = true;
        }
        if (empty || lo > hi) continue;
        // The span is rounded outward so that rounding errors in the divisions lose no edge pixel.
        // With lo = 3.7, xs is 3; its centre 3.5 lies outside and the edge test in the loop
        // rejects it.
        const int xs = std::max(x0, static_cast<int>(std::floor(lo - 0.5f)));
        const int xe = std::min(x1, static_cast<int>(std::ceil(hi - 0.5f)));
        if (flat && !fade.on) {
            // The common case, kept lean: one colour, its bytes worked out once.
            const float dIz = (ea[0] * c0.invZ + ea[1] * c1.invZ + ea[2] * c2.invZ) * inv;
            // 1 / depth is linear along a row, so it is worked out once at the first centre and
            // then stepped by dIz. The step sits in the loop header so that skipped pixels advance
            // it too.
            const float px0 = static_cast<float>(xs) + 0.5f;
            float iz = ((ea[0] * px0 + eb[0] * py + ec[0]) * c0.invZ + (ea[1] * px0 + eb[1] * py + ec[1]) * c1.invZ +
                        (ea[2] * px0 + eb[2] * py + ec[2]) * c2.invZ) *
                       inv;
            const float a = std::min(flatColor.a, 1.0f);
            if (a <= 0) continue;
            const std::uint8_t fr = Byte(flatColor.r), fg = Byte(flatColor.g), fb = Byte(flatColor.b);
            // The new colour's share is fixed for the triangle, so the loop adds only the kept
            // part of the old byte. Red 1 at alpha 0.25 over a byte of 100 gives 63.75 + 75 + 0.5,
            // stored as 139.
            const float sr = flatColor.r * a * 255, sg = flatColor.g * a * 255, sb = flatColor.b * a * 255, keep = 1 - a;
            size_t at = static_cast<size_t>(y) * w + xs;
            for (int x = xs; x <= xe; ++x, ++at, iz += dIz) {
                const float px = static_cast<float>(x) + 0.5f;
                if (ea[0] * px + eb[0] * py + ec[0] < 0 || ea[1] * px + eb[1] * py + ec[1] < 0 ||
                    ea[2] * px + eb[2] * py + ec[2] < 0)
                    continue;
                // Equal depth fails too, so where two surfaces coincide the opaque one already
                // there stays.
                if (iz <= depth[at]) continue;
                std::uint8_t* p = &image.rgba[at * 4];
                if (!blended) {
                    p[kR] = fr, p[kG] = fg, p[kB] = fb, p[3] = 255;
                    depth[at] = iz;
                } else {
                    p[kR] = static_cast<std::uint8_t>(std::min(255.0f, sr + p[kR] * keep + 0.5f));
                    p[kG] = static_cast<std::uint8_t>(std::min(255.0f, sg + p[kG] * keep + 0.5f));
                    p[kB] = static_cast<std::uint8_t>(std::min(255.0f, sb + p[kB] * keep + 0.5f));
                    p[3] = static_cast<std::uint8_t>(std::min(255.0f, a * 255 + p[3] * keep + 0.5f));
                }
            }
            continue;
        }
        for (int x = xs; x <= xe; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            float w0 = ea[0] * px + eb[0] * py + ec[0], w1 = ea[1] * px + eb[1] * py + ec[1],
                  w2 = ea[2] * px + eb[2] * py + ec[2];
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            w0 *= inv, w1 *= inv, w2 *= inv;
            const float invZ = w0 * c0.invZ + w1 * c1.invZ + w2 * c2.invZ;
            const size_t at = static_cast<size_t>(y) * w + x;
            if (invZ <= depth[at]) continue;
            Color c = flatColor;
            const float z = flat && !fade.on ? 0.0f : 1.0f / invZ;
            if (!flat) {
                auto mix = [&](float a0, float a1, float a2) { return (w0 * a0 + w1 * a1 + w2 * a2) * z; };
                c = {mix(c0.color.r, c1.color.r, c2.color.r), mix(c0.color.g, c1.color.g, c2.color.g),
                     mix(c0.color.b, c1.color.b, c2.color.b), mix(c0.color.a, c1.color.a, c2.color.a)};
                if (tex) {
                    float u = mix(c0.uv.x, c1.uv.x, c2.uv.x), vv = mix(c0.uv.y, c1.uv.y, c2.uv.y);
                    // Takes the nearest texel without wrapping: on a texture 8 wide, u = 0.5 picks
                    // column 4 and u = 1 stays on column 7.
                    int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex->width)), 0, tex->width - 1);
                    // UV v grows upward; the image's rows go down.
                    int ty = std::clamp(static_cast<int>((1 - vv) * static_cast<float>(tex->height)), 0,
                                        tex->height - 1);
                    const std::uint8_t* t = &tex->rgba[(static_cast<size_t>(ty) * tex->width + tx) * 4];
                    c = {c.r * t[0] / 255.0f, c.g * t[1] / 255.0f, c.b * t[2] / 255.0f, c.a * t[3] / 255.0f};
                }
            }
            c.a *= fade.Alpha(z);
            // Skipping comes before any write, so a texel of zero alpha leaves a hole in an opaque
            // draw, in the depth as well; a partly clear texel there is written solid.
            if (c.a <= 0) continue;
            std::uint8_t* p = &image.rgba[at * 4];
            if (!blended) {
                p[kR] = Byte(c.r), p[kG] = Byte(c.g), p[kB] = Byte(c.b), p[3] = 255;
                depth[at] = invZ;
                continue;
            }
            // Only the new colour is multiplied by its alpha, because the stored one is already
            // premultiplied.
            const float a = std::min(c.a, 1.0f), keep = 1 - a;
            p[kR] = Byte(c.r * a + p[kR] / 255.0f * keep);
            p[kG] = Byte(c.g * a + p[kG] / 255.0f * keep);
            p[kB] = Byte(c.b * a + p[kB] / 255.0f * keep);
            p[3] = Byte(a + p[3] / 255.0f * keep);
        }
    }
}

}  // namespace

void SceneRaster::Begin(int width, int height, Color background) {
    // Zero or negative sizes become one pixel, so the buffers are never empty after this.
    image_.width = std::max(1, width);
    image_.height = std::max(1, height);
    const size_t n = static_cast<size_t>(image_.width) * image_.height;
    image_.rgba.resize(n * 4);
    std::uint8_t bg[4];
    const float a = std::clamp(background.a, 0.0f, 1.0f);
    bg[kR] = Byte(background.r * a), bg[kG] = Byte(background.g * a), bg[kB] = Byte(background.b * a), bg[3] = Byte(a);
    for (size_t i = 0; i < n; ++i) std::copy(bg, bg + 4, &image_.rgba[i * 4]);
    // Zero stands for infinitely far, so the first surface in front of the camera passes the depth
    // test.
    depth_.assign(n, 0.0f);
}

// x and y must lie inside the picture that Begin set up.
float SceneRaster::DepthAt(int x, int y) const {
    const float inv = depth_[static_cast<size_t>(y) * image_.width + x];
    return inv > 0 ? 1.0f / inv : std::numeric_limits<float>::infinity();
}

void SceneRaster::Draw(const DrawList& list, const Camera& camera, const SceneRasterOptions& options) {
    std::vector<ViewTriangle> tris = BuildViewTriangles(list, camera);
    const Matrix4x4 proj = camera.projectionMatrix();
    const float w = static_cast<float>(image_.width), h = static_cast<float>(image_.height);
    Vector4 fv = Shader::GetGlobalVector(kDepthFadeRieles);
    Fade highway{fv.x, fv.y, fv.y > fv.x};

    // Points into tris, so tris must not change until prepare has copied the corners.
    struct Prepared {
        const ViewTriangle* tri;
        bool blended;
    };
    std::vector<Prepared> opaque, blended;
    for (const ViewTriangle& t : tris) {
        const DrawEntry& e = list.entries()[t.entry];
        // One corner below full alpha makes the whole triangle see-through. The texture's alpha
        // plays no part in the choice.
        bool seeThrough = e.shader == kHighwayShader || t.v[0].color.a < 1 || t.v[1].color.a < 1 || t.v[2].color.a < 1;
        (seeThrough ? blended : opaque).push_back({&t, seeThrough});
    }
    // Near to far for the opaque ones, so what lies behind fails the depth test
    // before it is shaded; far to near for the see-through ones, so each layer
    // mixes over what lies behind it;
    // the farthest point orders them, so a long flat rail goes under the notes on it.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Prepared& a, const Prepared& b) { return a.tri->depth > b.tri->depth; });
    // Both sorts are stable, so triangles of equal depth keep their draw order.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Prepared& a, const Prepared& b) { return a.tri->depth < b.tri->depth; });

    // What the bands need, worked out beforehand on the calling thread. The adjust and texture
    // callbacks therefore never run on a worker, but the images they return must stay alive until
    // the workers are joined.
    struct Ready {
        Corner c[3];
        bool blended;
        Fade fade;
        const RasterImage* tex;
    };
    std::vector<Ready> ready;
    ready.reserve(opaque.size() + blended.size());
    auto prepare = [&](const Prepared& p) {
        const DrawEntry& e = list.entries()[p.tri->entry];
        const RasterImage* tex = nullptr;
        if (!e.texture.empty() && options.texture) {
            tex = options.texture(e.texture);
            // An image without a size or with too few bytes counts as unknown, since sampling
            // would read past its data.
            if (tex && (tex->width <= 0 || tex->height <= 0 ||
                        tex->rgba.size() < static_cast<size_t>(tex->width) * tex->height * 4))
                tex = nullptr;
        }
        Corner c[3];
        for (int i = 0; i < 3; ++i) {
            const ViewVertex& v = p.tri->v[i];
            Vector4 clip = proj.Multiply({v.view.x, v.view.y, v.view.z, 1});
            // Near clipping leaves no vertex closer than the near plane, so a positive
            // nearClipPlane keeps this division away from zero.
            float iz = 1.0f / v.view.z;
            Color col = options.adjust ? options.adjust(v.color) : v.color;
            // After the division by w the visible range is -1..1. On a picture 200 wide, x = 0
            // lands at 100; y is flipped because rows go down, so y = 1 lands at the top.
            c[i] = {(clip.x / clip.w + 1) * 0.5f * w, (1 - (clip.y / clip.w + 1) * 0.5f) * h, iz,
                    {col.r * iz, col.g * iz, col.b * iz, col.a * iz}, {v.uv.x * iz, v.uv.y * iz}, col};
        }
        ready.push_back({{c[0], c[1], c[2]}, p.blended, e.shader == kHighwayShader ? highway : Fade{}, tex});
    };
    for (const Prepared& p : opaque) prepare(p);
    for (const Prepared& p : blended) prepare(p);

    // Bands of rows on their own threads: each walks every triangle in the same
    // order over its own rows, so the picture is the same as one thread's.
    auto band = [&](int from, int to) {
        for (const Ready& r : ready)
            FillTriangle(r.c[0], r.c[1], r.c[2], r.blended, r.fade, r.tex, image_, depth_, from, to);
    };
    const int rows = image_.height;
    const int bands = rows >= 256 && ready.size() >= 64 ? kBands : 1;
    std::vector<std::thread> workers;
    // Each band ends where the next begins, so rounding leaves no gap: 270 rows split at 67, 135
    // and 202. Band 0 runs on the calling thread.
    for (int b = 1; b < bands; ++b) workers.emplace_back(band, rows * b / bands, rows * (b + 1) / bands);
    band(0, rows / bands);
    // The workers hold references to ready and the buffers, so they must all end before Draw
    // returns.
    for (std::thread& t : workers) t.join();
}

}  // namespace platform

#include "platform/render/SceneRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/ScreenGeometry.h"

namespace platform {

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Corner {
    float x, y;     // pixels, y down
    float invZ;     // 1 / camera depth: what interpolates linearly on screen
    Color color;    // divided by the depth, likewise
    Vector2 uv;     // the same
};

struct Fade {
    float nearZ = 0, farZ = 0;
    bool on = false;
    float Alpha(float z) const {
        if (!on) return 1;
        return 1 - std::clamp((z - nearZ) / (farZ - nearZ), 0.0f, 1.0f);
    }
};

float Edge(const Corner& a, const Corner& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// One triangle into the buffers: pixel centres inside it, perspective-correct
// colour and UVs, depth-tested; opaque pixels write the depth, blended ones mix.
void FillTriangle(Corner c0, Corner c1, Corner c2, bool blended, const Fade& fade, const RasterImage* tex,
                  RasterImage& image, std::vector<float>& depth) {
    float area = Edge(c0, c1, c2.x, c2.y);
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0) {
        std::swap(c1, c2);
        area = -area;
    }
    const int w = image.width, h = image.height;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({c0.x, c1.x, c2.x}))));
    int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({c0.x, c1.x, c2.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({c0.y, c1.y, c2.y}))));
    int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({c0.y, c1.y, c2.y}))));
    if (x0 > x1 || y0 > y1) return;
    const float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            float w0 = Edge(c1, c2, px, py), w1 = Edge(c2, c0, px, py), w2 = Edge(c0, c1, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            w0 *= inv, w1 *= inv, w2 *= inv;
            const float invZ = w0 * c0.invZ + w1 * c1.invZ + w2 * c2.invZ;
            if (invZ <= 0) continue;
            const float z = 1.0f / invZ;
            const size_t at = static_cast<size_t>(y) * w + x;
            if (z >= depth[at]) continue;
            auto mix = [&](float a0, float a1, float a2) { return (w0 * a0 + w1 * a1 + w2 * a2) * z; };
            Color c{mix(c0.color.r, c1.color.r, c2.color.r), mix(c0.color.g, c1.color.g, c2.color.g),
                    mix(c0.color.b, c1.color.b, c2.color.b), mix(c0.color.a, c1.color.a, c2.color.a)};
            if (tex) {
                float u = mix(c0.uv.x, c1.uv.x, c2.uv.x), v = mix(c0.uv.y, c1.uv.y, c2.uv.y);
                int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex->width)), 0, tex->width - 1);
                // UV v grows upward; the image's rows go down.
                int ty = std::clamp(static_cast<int>((1 - v) * static_cast<float>(tex->height)), 0, tex->height - 1);
                const std::uint8_t* t = &tex->rgba[(static_cast<size_t>(ty) * tex->width + tx) * 4];
                c = {c.r * t[0] / 255.0f, c.g * t[1] / 255.0f, c.b * t[2] / 255.0f, c.a * t[3] / 255.0f};
            }
            c.a *= fade.Alpha(z);
            std::uint8_t* p = &image.rgba[at * 4];
            if (!blended) {
                if (c.a <= 0) continue;
                p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b);
                depth[at] = z;
                continue;
            }
            if (c.a <= 0) continue;
            const float a = std::min(c.a, 1.0f), keep = 1 - a;
            p[0] = Byte(c.r * a + p[0] / 255.0f * keep);
            p[1] = Byte(c.g * a + p[1] / 255.0f * keep);
            p[2] = Byte(c.b * a + p[2] / 255.0f * keep);
        }
    }
}

}  // namespace

void SceneRaster::Begin(int width, int height, Color background) {
    image_.width = std::max(1, width);
    image_.height = std::max(1, height);
    const size_t n = static_cast<size_t>(image_.width) * image_.height;
    image_.rgba.resize(n * 4);
    const std::uint8_t bg[4] = {Byte(background.r), Byte(background.g), Byte(background.b), 255};
    for (size_t i = 0; i < n; ++i) std::copy(bg, bg + 4, &image_.rgba[i * 4]);
    depth_.assign(n, 1e30f);
}

void SceneRaster::Draw(const DrawList& list, const Camera& camera, const SceneRasterOptions& options) {
    std::vector<ViewTriangle> tris = BuildViewTriangles(list, camera);
    const Matrix4x4 proj = camera.projectionMatrix();
    const float w = static_cast<float>(image_.width), h = static_cast<float>(image_.height);
    Vector4 fv = Shader::GetGlobalVector(kDepthFadeRieles);
    Fade highway{fv.x, fv.y, fv.y > fv.x};

    struct Prepared {
        const ViewTriangle* tri;
        bool blended;
    };
    std::vector<Prepared> opaque, blended;
    for (const ViewTriangle& t : tris) {
        const DrawEntry& e = list.entries()[t.entry];
        bool seeThrough = e.shader == kHighwayShader || t.v[0].color.a < 1 || t.v[1].color.a < 1 || t.v[2].color.a < 1;
        (seeThrough ? blended : opaque).push_back({&t, seeThrough});
    }
    // Far to near, so each see-through layer mixes over what lies behind it;
    // the farthest point orders them, so a long flat rail goes under the notes on it.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Prepared& a, const Prepared& b) { return a.tri->depth > b.tri->depth; });

    auto draw = [&](const Prepared& p) {
        const DrawEntry& e = list.entries()[p.tri->entry];
        const RasterImage* tex = nullptr;
        if (!e.texture.empty() && options.texture) {
            tex = options.texture(e.texture);
            if (tex && (tex->width <= 0 || tex->height <= 0 ||
                        tex->rgba.size() < static_cast<size_t>(tex->width) * tex->height * 4))
                tex = nullptr;
        }
        Corner c[3];
        for (int i = 0; i < 3; ++i) {
            const ViewVertex& v = p.tri->v[i];
            Vector4 clip = proj.Multiply({v.view.x, v.view.y, v.view.z, 1});
            float iz = 1.0f / v.view.z;
            Color col = options.adjust ? options.adjust(v.color) : v.color;
            c[i] = {(clip.x / clip.w + 1) * 0.5f * w, (1 - (clip.y / clip.w + 1) * 0.5f) * h, iz,
                    {col.r * iz, col.g * iz, col.b * iz, col.a * iz}, {v.uv.x * iz, v.uv.y * iz}};
        }
        FillTriangle(c[0], c[1], c[2], p.blended, e.shader == kHighwayShader ? highway : Fade{}, tex, image_, depth_);
    };
    for (const Prepared& p : opaque) draw(p);
    for (const Prepared& p : blended) draw(p);
}

}  // namespace platform

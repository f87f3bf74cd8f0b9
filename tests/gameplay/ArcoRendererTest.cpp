// The arc mesh: its layout, its angles and its colours, read from the draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gameplay/ArcoRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/front/headless/HeadlessRunner.h"
#include "platform/render/Graphics.h"

namespace {

using game::ArcoRenderer;
using platform::Vector3;

// Each test sets up an arc, runs a frame and compares the resulting mesh with positions and counts
// worked out by hand. With n segments the mesh has four strips of 2(n + 1) vertices and then two
// end caps of four, 8n + 16 in all, and the index formulas in the tests rest on that order. The
// fixture owns the engine and expects a single arc in the draw list at a time.
constexpr float kPi = 3.14159265358979323846f;

struct ArcoTest : ::testing::Test {
    // Declared before the runner, which is built on it and must be destroyed first.
    platform::Engine engine;
    platform::HeadlessRunner runner{engine};
    ArcoRenderer* Make(std::function<void(ArcoRenderer&)> init = {}) {
        return platform::GameObject::Create("Arco")->AddComponentWith<ArcoRenderer>([&](ArcoRenderer& a) {
            if (init) init(a);
        });
    }
    // Reads the last frame drawn, so run one after a change. With an empty list at(0) throws,
    // which fails the test instead of reading past the end.
    const platform::MeshData& Drawn() {
        const auto& e = platform::DrawList::LastFrame().entries();
        EXPECT_EQ(e.size(), 1u);
        return *e.at(0).mesh;
    }
};

float Angle(Vector3 v) { return std::atan2(v.y, v.x); }
float Radius(Vector3 v) { return std::hypot(v.x, v.y); }

TEST_F(ArcoTest, SizesFollowTheSegmentCount) {
    struct Case {
        int segmentos;
        size_t vertices, indices;
    };
    // 24 segments give 8 x 24 + 16 = 208 vertices and 24 x 24 + 12 = 588 indices: six per quad on
    // four strips, plus twelve for the caps. Counts below 1 are drawn as one segment, hence 24 and
    // 36.
    for (Case c : {Case{24, 208, 588}, Case{0, 24, 36}, Case{-3, 24, 36}, Case{5, 56, 132}}) {
        ArcoRenderer* a = Make([&](ArcoRenderer& r) { r.cantSegmentos = c.segmentos; });
        runner.RunFrames(1);
        const platform::MeshData& m = Drawn();
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.segmentos;
        EXPECT_EQ(m.triangles.size(), c.indices) << c.segmentos;
        for (int i : m.triangles) EXPECT_LT(static_cast<size_t>(i), m.vertices.size());
        EXPECT_EQ(m.normals.size(), m.vertices.size());
        // The arc must be gone before the next case, or Drawn would find two entries; the extra
        // frame lets the removal take effect.
        platform::Destroy(a->gameObject());
        runner.RunFrames(1);
    }
}

TEST_F(ArcoTest, DefaultHalfRingLayout) {
    ArcoRenderer* a = Make();
    runner.RunFrames(1);
    // Make sets nothing here, so this has to match the component's own default count.
    const int n = 24;
    const auto& v = a->vertices;
    // Strips: top (inner, outer), bottom (outer, inner), inner wall, outer wall.
    for (int j = 0; j <= n; ++j) {
        float th = kPi * static_cast<float>(j) / n;
        // Each strip starts 2n + 2 vertices after the one before: 0, 50, 100 and 150 for n = 24.
        struct Expect {
            int index;
            float r, z;
        } expect[] = {{2 * j, 0.5f, 0.125f},         {2 * j + 1, 1, 0.125f},
                      {2 * n + 2 + 2 * j, 1, -0.125f}, {2 * n + 3 + 2 * j, 0.5f, -0.125f},
                      {4 * n + 4 + 2 * j, 0.5f, -0.125f}, {4 * n + 5 + 2 * j, 0.5f, 0.125f},
                      {6 * n + 6 + 2 * j, 1, 0.125f},  {6 * n + 7 + 2 * j, 1, -0.125f}};
        for (Expect e : expect) {
            Vector3 p = v[static_cast<size_t>(e.index)];
            EXPECT_NEAR(Radius(p), e.r, 1e-5f) << e.index;
            EXPECT_NEAR(p.z, e.z, 1e-6f) << e.index;
            // Cosines are compared because atan2 may give either pi or -pi at the last step, where
            // y is almost zero.
            EXPECT_NEAR(std::cos(Angle(p)), std::cos(th), 1e-5f) << e.index;
        }
    }
    // End caps at 0 and 180 degrees.
    EXPECT_NEAR(v[8 * n + 8].x, 0.5f, 1e-6f);
    EXPECT_NEAR(v[8 * n + 15].x, -1.0f, 1e-6f);
    EXPECT_NEAR(v[8 * n + 15].z, -0.125f, 1e-6f);
    // The last twelve indices close the ends.
    const auto& tri = Drawn().triangles;
    std::vector<int> ends(tri.end() - 12, tri.end());
    int c = 8 * n + 8;
    // The second cap lists its corners in the reverse order of the first, since the two ends face
    // opposite ways.
    EXPECT_EQ(ends, (std::vector<int>{c + 2, c + 1, c, c + 1, c + 2, c + 3, c + 4, c + 5, c + 6, c + 7, c + 6, c + 5}));
    // Bounds: the half ring above the x axis.
    platform::Bounds b = a->malla->bounds();
    EXPECT_NEAR(b.min().x, -1, 1e-5f);
    EXPECT_NEAR(b.max().x, 1, 1e-5f);
    EXPECT_NEAR(b.min().y, 0, 1e-5f);
    // Step 12 of 24 falls on 90 degrees and reaches the full radius; an odd count such as 23 would
    // peak at about 0.998 and fail.
    EXPECT_NEAR(b.max().y, 1, 1e-3f);
}

TEST_F(ArcoTest, AnglesRunAsGivenAndChangesShowAtOnce) {
    ArcoRenderer* a = Make([](ArcoRenderer& r) {
        // Four steps of -45 degrees run 270, 225, 180, so the middle is step 2, whose inner vertex
        // has index 2 x 2 = 4.
        r.cantSegmentos = 4;
        r.anguloInicial = 270;
        r.anguloFinal = 90;
    });
    runner.RunFrames(1);
    // Backwards through 180: the middle of the arc is at -x.
    EXPECT_NEAR(a->vertices[4].x, -0.5f, 1e-5f);
    EXPECT_NEAR(a->vertices[4].y, 0, 1e-5f);
    // A full ring: the two end caps coincide.
    a->anguloInicial = 0;
    a->anguloFinal = 360;
    a->radioMayor = 2;
    runner.RunFrames(1);
    const auto& v = Drawn().vertices;
    const size_t c = 8 * 4 + 8;
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[c + k].x, v[c + 4 + k].x, 1e-5f);
        EXPECT_NEAR(v[c + k].y, v[c + 4 + k].y, 1e-5f);
    }
    EXPECT_NEAR(v[c + 1].x, 2, 1e-6f);  // the new radius, this frame
}

TEST_F(ArcoTest, ASegmentCountChangedInPlayRebuildsTheMesh) {
    ArcoRenderer* a = Make([](ArcoRenderer& r) {
        r.colorearVertices = true;
        r.color = {1, 0, 0, 1};
    });
    runner.RunFrames(1);
    // Fewer, more, then below 1: each frame draws the layout of its own count.
    for (int n : {4, 30, 0}) {
        SCOPED_TRACE(n);
        a->cantSegmentos = n;
        runner.RunFrames(1);
        int m = std::max(n, 1);
        const platform::MeshData& d = Drawn();
        ASSERT_EQ(d.vertices.size(), static_cast<size_t>(8 * m + 16));
        ASSERT_EQ(d.triangles.size(), static_cast<size_t>(24 * m + 12));
        // Shows that the indices were rebuilt along with the vertices: going from 24 segments to 4
        // leaves 48 vertices, and old indices up to 207 would point past them.
        EXPECT_EQ(*std::max_element(d.triangles.begin(), d.triangles.end()), 8 * m + 15);
        EXPECT_EQ(d.normals.size(), d.vertices.size());
        EXPECT_EQ(d.colors.size(), d.vertices.size());
        // The far end cap sits at the end angle, 180 degrees.
        EXPECT_NEAR(d.vertices[static_cast<size_t>(8 * m + 13)].x, -1, 1e-5f);
    }
}

TEST_F(ArcoTest, VertexColoursFollowTheColourAndTheSwitch) {
    ArcoRenderer* a = Make([](ArcoRenderer& r) {
        r.colorearVertices = true;
        r.color = {1, 0, 0, 1};
    });
    runner.RunFrames(1);
    // One colour per vertex; asserted, as the next line reads entry 100.
    ASSERT_EQ(Drawn().colors.size(), 208u);
    EXPECT_EQ(Drawn().colors[100], (platform::Color{1, 0, 0, 1}));
    a->color = {0, 1, 0, 1};  // shows at once
    runner.RunFrames(1);
    EXPECT_EQ(Drawn().colors[100], (platform::Color{0, 1, 0, 1}));
    a->colorearVertices = false;
    runner.RunFrames(1);
    EXPECT_TRUE(Drawn().colors.empty());
}

}  // namespace

/*
 * Queues draws, turns the current DrawList into camera-space triangles with BuildViewTriangles and
 * checks what is culled, how the near plane cuts and which colours come out. The first option
 * switches back-face culling, the second shading. Draws pile up in the list, so a test that builds
 * a second scene clears it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/ScreenGeometry.h"

using namespace platform;

namespace {

class ScreenGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->fieldOfView = 90;
    }
    // Unshaded, so colours compare exactly.
    std::vector<ViewTriangle> Build(ScreenGeometryOptions o = {true, false}) {
        return BuildViewTriangles(DrawList::Current(), *cam, o);
    }
    Engine engine;
    Camera* cam = nullptr;
    Mesh quad = Mesh::Quad();
};

TEST_F(ScreenGeometryTest, QuadLandsInCameraSpaceWithItsColour) {
    Material m;
    m.SetColor(kBaseColor, {1, 0.5f, 0, 1});
    // The quad reaches 0.5 to each side, so a scale of 2 puts its corners at 1 and -1, all at
    // depth 10.
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 10}, Quaternion::Identity(), {2, 2, 2}), &m);
    auto t = Build();
    ASSERT_EQ(t.size(), 2u);
    for (const ViewTriangle& tri : t) {
        EXPECT_FLOAT_EQ(tri.depth, 10);
        for (const ViewVertex& v : tri.v) {
            EXPECT_NEAR(std::fabs(v.view.x), 1, 1e-5);
            EXPECT_NEAR(std::fabs(v.view.y), 1, 1e-5);
            EXPECT_NEAR(v.view.z, 10, 1e-5);
            EXPECT_EQ(v.color, (Color{1, 0.5f, 0, 1}));
        }
    }
}

TEST_F(ScreenGeometryTest, BackFacesAndOtherLayersAreDropped) {
    // Half a turn about y shows the camera the quad's back: nothing is left with culling on, and
    // both triangles return with it off.
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Euler({0, 180, 0}), Vector3::One()), nullptr);
    EXPECT_TRUE(Build().empty());
    EXPECT_EQ(Build({false, false}).size(), 2u);
    // A mirroring scale turns the winding round but not the side that is in front.
    DrawList::Current().Clear();
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), {-1, 1, 1}), nullptr);
    EXPECT_EQ(Build().size(), 2u);

    DrawList::Current().Clear();
    // The mask has every bit set except that of layer 3, the layer the quad is drawn on.
    cam->cullingMask = ~(1 << 3);
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), Vector3::One()), nullptr, nullptr, 3);
    EXPECT_TRUE(Build().empty());
}

TEST_F(ScreenGeometryTest, GroundCrossingTheNearPlaneIsClipped) {
    // A floor from 10 behind the camera to 10 ahead, 2 below it: only the part in
    // front of the near plane is kept, cut exactly at it.
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, -2, 0}, Quaternion::Euler({90, 0, 0}), {20, 20, 1}), nullptr);
    auto t = Build();
    ASSERT_FALSE(t.empty());
    // Starts above any vertex depth here. Ending on the near plane shows that crossing triangles
    // were cut there and not dropped whole.
    float nearest = 1e9f;
    for (const ViewTriangle& tri : t)
        for (const ViewVertex& v : tri.v) {
            EXPECT_GE(v.view.z, cam->nearClipPlane - 1e-5f);
            EXPECT_NEAR(v.view.y, -2, 1e-4);
            nearest = std::min(nearest, v.view.z);
        }
    EXPECT_NEAR(nearest, cam->nearClipPlane, 1e-4);
}

TEST_F(ScreenGeometryTest, VertexColoursTintTheBaseColour) {
    // Vertex colours multiply the base channel by channel, alpha included: {0, 1, 0, 1} times
    // {0.5, 0.5, 0.5, 1} gives {0, 0.5, 0, 1}.
    quad.SetColors({{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 0.5f}, {1, 1, 1, 1}});
    Material m;
    m.SetColor(kBaseColor, {0.5f, 0.5f, 0.5f, 1});
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), Vector3::One()), &m);
    auto t = Build();
    ASSERT_EQ(t.size(), 2u);
    // Triangle (0, 3, 1) comes first.
    EXPECT_EQ(t[0].v[2].color, (Color{0, 0.5f, 0, 1}));
    // The second triangle ends on vertex 2, whose alpha of 0.5 must survive the multiplication.
    EXPECT_EQ(t[1].v[2].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // With shading the colour only darkens.
    auto shaded = BuildViewTriangles(DrawList::Current(), *cam);
    // This vertex is white, so 0.5 is its unshaded red and thus the ceiling; the lower bound keeps
    // the shade from going nearly black.
    EXPECT_LE(shaded[0].v[0].color.r, 0.5f);
    EXPECT_GT(shaded[0].v[0].color.r, 0.2f);
}

}  // namespace

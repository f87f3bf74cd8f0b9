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
    std::vector<ScreenVertex> Build(ScreenGeometryOptions o = {true, false}) {
        return BuildScreenGeometry(DrawList::Current(), *cam, o);
    }
    Engine engine;
    Camera* cam = nullptr;
    Mesh quad = Mesh::Quad();
};

TEST_F(ScreenGeometryTest, QuadLandsWhereTheCameraProjectsIt) {
    Material m;
    m.SetColor(kBaseColor, {1, 0.5f, 0, 1});
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 10}, Quaternion::Identity(), {2, 2, 2}), &m);
    auto v = Build();
    ASSERT_EQ(v.size(), 6u);
    float half = 720.0f / 2 / 10;  // y: 1 unit at depth 10 with a 90 degree view
    float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const ScreenVertex& s : v) {
        lo = std::min(lo, s.position.x), hi = std::max(hi, s.position.x);
        bottom = std::min(bottom, s.position.y), top = std::max(top, s.position.y);
        EXPECT_EQ(s.color, (Color{1, 0.5f, 0, 1}));
    }
    EXPECT_NEAR(bottom, 360 - half, 1e-3);
    EXPECT_NEAR(top, 360 + half, 1e-3);
    EXPECT_NEAR(lo, 640 - half, 1e-3);  // square pixels: the same size across
    EXPECT_NEAR(hi, 640 + half, 1e-3);
}

TEST_F(ScreenGeometryTest, BackFacesAndOtherLayersAreDropped) {
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Euler({0, 180, 0}), Vector3::One()), nullptr);
    EXPECT_TRUE(Build().empty());
    EXPECT_EQ(Build({false, false}).size(), 6u);
    // A mirroring scale turns the winding round but not the side that is in front.
    DrawList::Current().Clear();
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), {-1, 1, 1}), nullptr);
    EXPECT_EQ(Build().size(), 6u);

    DrawList::Current().Clear();
    cam->cullingMask = ~(1 << 3);
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), Vector3::One()), nullptr, nullptr, 3);
    EXPECT_TRUE(Build().empty());
}

TEST_F(ScreenGeometryTest, FarTrianglesComeFirstWhateverTheDrawOrder) {
    Material red, blue;
    red.SetColor(kBaseColor, {1, 0, 0, 1});
    blue.SetColor(kBaseColor, {0, 0, 1, 1});
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 3}, Quaternion::Identity(), Vector3::One()), &red);
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 9}, Quaternion::Identity(), Vector3::One()), &blue);
    auto v = Build();
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].color, blue.color());
    for (int i = 6; i < 12; ++i) EXPECT_EQ(v[i].color, red.color());
}

TEST_F(ScreenGeometryTest, GroundCrossingTheNearPlaneIsClipped) {
    // A floor from 10 behind the camera to 10 ahead, 2 below it: only the part in
    // front may reach the screen, all of it below the horizon.
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, -2, 0}, Quaternion::Euler({90, 0, 0}), {20, 20, 1}), nullptr);
    auto v = Build();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.size() % 3, 0u);
    float top = -1e9f;
    for (const ScreenVertex& s : v) {
        ASSERT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y));
        top = std::max(top, s.position.y);
    }
    EXPECT_LT(top, 360);
    // At the near plane the floor is 2 / 0.3 half-heights below the middle.
    float bottom = 1e9f;
    for (const ScreenVertex& s : v) bottom = std::min(bottom, s.position.y);
    EXPECT_NEAR(bottom, 360 - 360 * 2 / 0.3f, 1);
}

TEST_F(ScreenGeometryTest, VertexColoursTintTheBaseColour) {
    quad.SetColors({{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 0.5f}, {1, 1, 1, 1}});
    Material m;
    m.SetColor(kBaseColor, {0.5f, 0.5f, 0.5f, 1});
    Graphics::DrawMesh(quad, Matrix4x4::TRS({0, 0, 5}, Quaternion::Identity(), Vector3::One()), &m);
    auto v = Build();
    ASSERT_EQ(v.size(), 6u);
    // Triangle (0, 3, 1) comes first.
    EXPECT_EQ(v[2].color, (Color{0, 0.5f, 0, 1}));
    EXPECT_EQ(v[5].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // With shading the colour only darkens.
    auto shaded = BuildScreenGeometry(DrawList::Current(), *cam);
    EXPECT_LE(shaded[0].color.r, 0.5f);
    EXPECT_GT(shaded[0].color.r, 0.2f);
}

}  // namespace

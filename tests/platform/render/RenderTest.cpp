/*
 * Exercises the drawing state around a running Engine and the geometry types that need none. Draws
 * queue in the current DrawList until Engine::Step closes the frame and hands them over as
 * LastFrame, while shader globals, quality, post-processing and screen size return to their
 * defaults with a new Engine. Tests that touch this state therefore build an Engine first. The
 * camera tests project points to the screen and bring them back, and the plane and mesh tests
 * check raycasts, bounds, winding and index validation on plain values.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Quality.h"

using namespace platform;

namespace {

// Compares axis by axis, so a failure shows which component is off. The default eps leaves room
// for the float error that rotation and projection add up; exact shapes pass a tighter one.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(DrawListTest, BlockOverridesMaterialAndFrameClosesInDrawPhase) {
    Engine engine;
    Mesh quad = Mesh::Quad();
    Material mat("Notes");
    mat.SetColor(kBaseColor, {0, 0, 1, 1});
    mat.SetTexture(kBaseMap, "note.png");
    MaterialPropertyBlock locked;
    locked.SetColor(kBaseColor, Color::Black());

    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Identity(), {2, 2, 2});
    // The three draws cover a block over a material, a material alone and neither. The entries
    // checked below come back in this order.
    Graphics::DrawMesh(quad, m, &mat, &locked, 5);
    Graphics::DrawMesh(quad, Matrix4x4::Identity(), &mat);
    Graphics::DrawMesh(quad, Matrix4x4::Identity(), nullptr);
    // A mesh rewritten after its draw leaves the drawn copy alone.
    quad.SetVertices({});
    ASSERT_EQ(DrawList::Current().size(), 3u);

    engine.Step(1.0 / 60);
    // Step has closed the frame: the three entries have left Current and are found in LastFrame.
    EXPECT_TRUE(DrawList::Current().empty());
    const auto& e = DrawList::LastFrame().entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].color, Color::Black());
    // The block sets the base colour only, so the texture and the name still come from the
    // material.
    EXPECT_EQ(e[0].texture, "note.png");
    EXPECT_EQ(e[0].material, "Notes");
    EXPECT_EQ(e[0].layer, 5);
    // Matrices are indexed column first: m[3] is the translation {1, 2, 3}, so [3][1] is its y, 2.
    EXPECT_EQ(e[0].matrix.m[3][1], 2.0f);
    EXPECT_EQ(e[0].mesh->vertices.size(), 4u);
    EXPECT_EQ(e[1].color, (Color{0, 0, 1, 1}));
    // With no material an entry falls back to white and an empty texture name.
    EXPECT_EQ(e[2].color, Color::White());
    EXPECT_EQ(e[2].texture, "");

    // A frame without draws leaves an empty list behind.
    engine.Step(1.0 / 60);
    EXPECT_TRUE(DrawList::LastFrame().empty());
}

TEST(DrawListTest, UnchangedMeshSharesOneSnapshot) {
    Engine engine;
    Mesh box = Mesh::Box();
    Graphics::DrawMesh(box, Matrix4x4::Identity(), nullptr);
    Graphics::DrawMesh(box, Matrix4x4::Identity(), nullptr);
    // A change between draws makes the next draw take a new snapshot, while the first two entries
    // go on sharing the one without colours. The box has four vertices for each of its six faces,
    // hence 24 colours.
    box.SetColors(std::vector<Color>(box.vertexCount(), Color::Black()));
    Graphics::DrawMesh(box, Matrix4x4::Identity(), nullptr);
    const auto& e = DrawList::Current().entries();
    EXPECT_EQ(e[0].mesh, e[1].mesh);
    EXPECT_NE(e[1].mesh, e[2].mesh);
    EXPECT_TRUE(e[1].mesh->colors.empty());
    EXPECT_EQ(e[2].mesh->colors.size(), 24u);
}

TEST(RenderStateTest, GlobalsAndSettingsReturnToDefaultsWithTheEngine) {
    {
        Engine engine;
        Shader::SetGlobalVector("_DepthFadeRieles", {3, 9, 0, 0});
        EXPECT_EQ(Shader::GetGlobalVector("_DepthFadeRieles"), (Vector4{3, 9, 0, 0}));
        // Levels outside the range are clamped to its ends instead of being refused: 7 ends at
        // kQualityUltra, -1 at kQualityLow.
        QualitySettings::SetQualityLevel(7);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), kQualityUltra);
        QualitySettings::SetQualityLevel(-1);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), kQualityLow);
        // These values need only differ from the defaults of 0 and 1280 x 720 that the second
        // Engine is checked for.
        PostProcessProfile::Main().saturation = -100;
        Screen::SetSize(640, 480);
    }
    // The first Engine is gone by now, as its scope has closed. Quality was left at kQualityLow,
    // so reading kQualityHigh shows a real reset and not a leftover.
    Engine engine;
    EXPECT_EQ(Shader::GetGlobalVector("_DepthFadeRieles"), Vector4{});
    EXPECT_EQ(QualitySettings::GetQualityLevel(), kQualityHigh);
    EXPECT_EQ(PostProcessProfile::Main().saturation, 0);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
}

// Holds a camera 6 up and 8 back, pitched 30 degrees down. SetUp runs after the members are
// constructed, so the Engine exists before the GameObject is created. cam is a plain pointer that
// the fixture never deletes.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* o = GameObject::Create("Main Camera");
        o->transform().localPosition = {0, 6, -8};
        o->transform().localRotation = Quaternion::Euler({30, 0, 0});
        cam = o->AddComponent<Camera>();
    }
    Engine engine;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenRayComesBackThroughTheProjectedPoint) {
    Plane ground({0, 1, 0}, {0, 0, 0});
    // Each point lies on the ground and ahead of the camera, even the one at z = -1: it is 7 ahead
    // and 6 below, which gives a depth of 7 * cos 30 + 6 * sin 30, about 9.06.
    for (Vector3 p : {Vector3{0, 0, 2}, Vector3{1.5f, 0, 4}, Vector3{-3, 0, 10}, Vector3{0.2f, 0, -1}}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        EXPECT_GT(s.z, 0);
        // Two ways back to p: the ray needs the ground plane to find its distance, while
        // ScreenToWorldPoint relies on the depth kept in s.z.
        Ray ray = cam->ScreenPointToRay(s);
        float enter = 0;
        ASSERT_TRUE(ground.Raycast(ray, enter));
        ExpectNear(ray.GetPoint(enter), p);
        ExpectNear(cam->ScreenToWorldPoint(s), p);
    }
}

TEST_F(CameraTest, ScreenAxesAndDepth) {
    // Straight ahead at distance 10 lands in the middle, at depth 10.
    Vector3 ahead = cam->transform().position() + cam->transform().forward() * 10;
    // {640, 360} is the centre of the default 1280 x 720 screen, so this also depends on the size
    // the Engine starts with.
    ExpectNear(cam->WorldToScreenPoint(ahead), {640, 360, 10});
    // Up and right in the camera's frame go up and right on screen (y up).
    Vector3 s = cam->WorldToScreenPoint(ahead + cam->transform().up() + cam->transform().right());
    EXPECT_GT(s.x, 640);
    EXPECT_GT(s.y, 360);
    // The top edge of the view is half the field of view above the axis.
    float h = 10 * std::tan(30 * kDeg2Rad);
    // The view is 60 degrees high by default, so h = 10 * tan 30, about 5.77, reaches the top edge
    // at depth 10.
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead + cam->transform().up() * h).y, 720, 0.5f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
    GameObject* other = GameObject::Create("Side");
    auto* side = other->AddComponent<Camera>();
    // The tag outranks creation order: cam came first, yet without its tag it gives way to side.
    // Once side is disabled, main falls back to the enabled camera even though that one is
    // untagged.
    cam->tag = "Untagged";
    EXPECT_EQ(Camera::main(), side);
    side->SetEnabled(false);
    EXPECT_EQ(Camera::main(), cam);
}

TEST(PlaneTest, RaysThatDoNotMeetThePlane) {
    // {0, 2, 0} becomes {0, 1, 0}, so this is the plane y = 1 and the rays below start 2 above it.
    // Without the normalising, distances would come out scaled.
    Plane ground({0, 2, 0}, {0, 1, 0});  // normal is normalised
    float enter = 5;
    // A false result still writes enter: 0 for a parallel ray, replacing the 5, and the negative
    // distance 1 - 3 = -2 when the plane lies behind the origin. Callers must test the result, not
    // enter.
    EXPECT_FALSE(ground.Raycast(Ray({0, 3, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0);
    EXPECT_FALSE(ground.Raycast(Ray({0, 3, 0}, {0, 1, 0}), enter));
    EXPECT_FLOAT_EQ(enter, -2);
    EXPECT_TRUE(ground.Raycast(Ray({0, 3, 0}, {0, -1, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 2);
}

TEST(MeshTest, BoundsOfTheUnitShapes) {
    struct Case {
        Mesh mesh;
        Vector3 min, max;
    };
    // The body covers z from 0 to 1 and the cap z from -0.5 to 0, so the two meet at z = 0 without
    // overlapping.
    Case cases[] = {
        {Mesh::Quad(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {Mesh::Box(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Mesh::NoteBody(), {-0.5f, 0, 0}, {0.5f, 1, 1}},
        {Mesh::NoteCap(), {-0.5f, 0, -0.5f}, {0.5f, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh.name);
        ExpectNear(c.mesh.bounds().min(), c.min, 1e-5f);
        ExpectNear(c.mesh.bounds().max(), c.max, 1e-5f);
        EXPECT_EQ(c.mesh.triangles().size() % 3, 0u);
    }
    Mesh m;
    m.SetVertices({{1, 2, 3}, {-1, 0, 5}});
    m.RecalculateBounds();
    // The corners are {-1, 0, 3} and {1, 2, 5}; their midpoint is {0, 1, 4} and their difference
    // {2, 2, 2}.
    ExpectNear(m.bounds().center, {0, 1, 4});
    ExpectNear(m.bounds().size(), {2, 2, 2});
    m.Clear();
    // With no vertices left the bounds must shrink to zero size instead of keeping the old box.
    m.RecalculateBounds();
    ExpectNear(m.bounds().size(), {0, 0, 0});
}

TEST(MeshTest, FrontFacesPointOutward) {
    // Recalculated normals follow the winding; on every shape they must point
    // away from its inside, or the window would cull the wrong faces.
    for (Mesh mesh : {Mesh::Box(), Mesh::NoteBody(), Mesh::NoteCap(6)}) {
        SCOPED_TRACE(mesh.name);
        Vector3 inside = mesh.bounds().center;
        if (mesh.name == "NoteCap") inside = {0, 0.5f, -0.2f};
        const auto& v = mesh.vertices();
        const auto& t = mesh.triangles();
        for (size_t i = 0; i < t.size(); i += 3) {
            Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
            // The cross product follows the winding. A positive dot product with the line from the
            // inside to the triangle's centroid means it faces outward; a triangle without area
            // would give 0 and fail.
            Vector3 n = Vector3::Cross(b - a, c - a);
            EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - inside), 0) << "triangle " << i / 3;
        }
        // Taken as a copy, because RecalculateNormals overwrites the mesh's own normals before the
        // comparison.
        std::vector<Vector3> given = mesh.normals();
        mesh.RecalculateNormals();
        if (mesh.name != "NoteCap")  // the cap's rim shares vertices between faces
            for (size_t i = 0; i < given.size(); ++i) ExpectNear(mesh.normals()[i], given[i], 1e-5f);
    }
}

TEST(MeshTest, TrianglesNeverPointPastTheVertices) {
    LogCapture log;
    Mesh m = Mesh::Quad();
    // The quad has vertices 0 to 3, so index 4 is refused, and so is a list that is not a multiple
    // of three. Each refusal logs one error and keeps the six old indices.
    EXPECT_FALSE(m.SetTriangles({0, 1, 4}));
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    EXPECT_EQ(m.triangles().size(), 6u);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // Fewer vertices than the triangles use are refused too: normals and
    // every draw index the vertices by the triangles.
    EXPECT_FALSE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(m.vertexCount(), 4);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    m.RecalculateNormals();
    EXPECT_EQ(m.normals().size(), 4u);
    // More are fine, and so are fewer once the triangles allow them.
    EXPECT_TRUE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}));
    EXPECT_TRUE(m.SetTriangles({0, 1, 2}));
    EXPECT_TRUE(m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    // Clear drops the triangles too, so an empty vertex list is valid again. The count staying at
    // 3 shows that no accepted call logged an error.
    m.Clear();
    EXPECT_TRUE(m.SetVertices({}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

}  // namespace

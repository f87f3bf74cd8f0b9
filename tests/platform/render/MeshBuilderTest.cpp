// Solids built in code face outward (the window keeps the side facing the
// camera, so an inward face would make a garment vanish), carry their colours
// and bounds, and the library finds meshes by name.
#include <gtest/gtest.h>

#include "platform/render/MeshBuilder.h"

namespace {

using platform::Color;
using platform::MeshBuilder;
using platform::Vector3;

// Every triangle of the mesh faces away from `centre`.
void FacesOutward(const platform::Mesh& m, Vector3 centre) {
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    ASSERT_FALSE(t.empty());
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])], c = v[static_cast<size_t>(t[i + 2])];
        Vector3 n = Vector3::Cross(b - a, c - a);
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - centre), 0) << "triangle " << i / 3;
    }
}

TEST(MeshBuilderTest, BoxesSpheresAndCapsulesFaceOutwardInTheirColours) {
    const Color rojo{1, 0, 0, 1};
    struct Case {
        const char* name;
        MeshBuilder b;
        Vector3 centre;
    };
    Case cases[] = {
        {"box", MeshBuilder().Box({1, 2, 3}, {0.5f, 1, 2}, rojo, platform::Quaternion::Euler({0, 30, 10})), {1, 2, 3}},
        {"sphere", MeshBuilder().Sphere({0, 1, 0}, {0.2f, 0.3f, 0.2f}, rojo), {0, 1, 0}},
        {"capsule", MeshBuilder().Capsule({0, 0, 0}, {0.3f, 1, 0.1f}, 0.1f, rojo), {0.15f, 0.5f, 0.05f}},
        {"upright capsule", MeshBuilder().Capsule({0, 0, 0}, {0, 1, 0}, 0.1f, rojo), {0, 0.5f, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Mesh m = c.b.Build(c.name);
        EXPECT_EQ(m.name, c.name);
        FacesOutward(m, c.centre);
        ASSERT_EQ(m.colors().size(), m.vertices().size());
        for (const Color& col : m.colors()) EXPECT_EQ(col, rojo);
        EXPECT_TRUE(m.bounds().Contains(c.centre));
    }
    // Two solids in one mesh keep each its own colour.
    platform::Mesh dos = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}, rojo).Box({3, 0, 0}, {1, 1, 1}, Color::White()).Build("dos");
    EXPECT_EQ(dos.colors().front(), rojo);
    EXPECT_EQ(dos.colors().back(), Color::White());
    EXPECT_NEAR(dos.bounds().size().x, 4, 1e-5f);
}

TEST(MeshBuilderTest, TheLibraryFindsAMeshByNameAndTheLastOfANameWins) {
    platform::MeshLibrary::Register(MeshBuilder().Box({}, {1, 1, 1}, Color::White()).BuildShared("zq_test_malla"));
    auto segunda = MeshBuilder().Sphere({}, {1, 1, 1}, Color::White()).BuildShared("zq_test_malla");
    platform::MeshLibrary::Register(segunda);
    EXPECT_EQ(platform::MeshLibrary::Find("zq_test_malla"), segunda);
    EXPECT_EQ(platform::MeshLibrary::Find("zq_test_nothing"), nullptr);
    platform::MeshLibrary::Register(nullptr);  // ignored
}

}  // namespace

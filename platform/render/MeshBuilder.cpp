/*
 * Gathers coloured solids into lists of triangles, turns them into one mesh, and keeps a shared
 * table of meshes by name. Box, Sphere and Capsule all go through Triangle, which adds three new
 * vertices and three colours at a time, so both lists stay the same length and each run of three
 * is one triangle. Build relies on that order: its indices simply count up. No vertex is shared
 * between triangles, which lets each have its own flat normal.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>
#include <map>
#include <numbers>

namespace platform {

namespace {

std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Library() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    return meshes;
}

}  // namespace

void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 inside, Color color) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    // Runs from the inner point to the triangle's centre. A normal against it means the corners
    // wind the wrong way, and swapping two reverses it. Callers may therefore pass corners in
    // either order, as long as the inner point lies behind the face.
    Vector3 out = (a + b + c) / 3.0f - inside;
    if (Vector3::Dot(n, out) < 0) std::swap(b, c);
    vertices_.insert(vertices_.end(), {a, b, c});
    colors_.insert(colors_.end(), {color, color, color});
}

MeshBuilder& MeshBuilder::Box(Vector3 center, Vector3 size, Color color, Quaternion rotation) {
    const Vector3 h = size * 0.5f;
    Vector3 p[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 is (+x, -y, +z) before the
        // rotation.
        Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        p[i] = center + rotation * local;
    }
    // Each face as two triangles of its four corners.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // The corners go round the face's edge, so the cut from first to third is a diagonal: {0, 1,
    // 3, 2} is split from 0 to 3.
    for (const auto& f : kFaces) {
        Triangle(p[f[0]], p[f[1]], p[f[2]], center, color);
        Triangle(p[f[0]], p[f[2]], p[f[3]], center, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Sphere(Vector3 center, Vector3 radii, Color color, int slices, int stacks) {
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    const float pi = std::numbers::pi_v<float>;
    auto at = [&](int i, int j) {
        float theta = pi * static_cast<float>(j) / static_cast<float>(stacks);  // from the top pole
        float phi = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
        return center + Vector3{radii.x * std::sin(theta) * std::cos(phi), radii.y * std::cos(theta),
                                radii.z * std::sin(theta) * std::sin(phi)};
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            Vector3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // At the poles two corners of the cell meet, so the first and last rows give one
            // triangle per slice. With 10 slices and 6 stacks that makes 100 triangles.
            if (j > 0) Triangle(a, b, c, center, color);
            if (j + 1 < stacks) Triangle(a, c, d, center, color);
        }
    return *this;
}

MeshBuilder& MeshBuilder::Capsule(Vector3 a, Vector3 b, float radius, Color color, int slices) {
    slices = std::max(slices, 3);
    Vector3 axis = b - a;
    float length = axis.Magnitude();
    // Ends that coincide have no direction; Up stands in and the result is a ball.
    Vector3 dir = length > 1e-6f ? axis / length : Vector3::Up();
    // Two axes across the rod.
    Vector3 side = std::abs(dir.y) < 0.9f ? Vector3::Cross(dir, Vector3::Up()).Normalized()
                                          : Vector3::Cross(dir, Vector3::Right()).Normalized();
    // Already of unit length, as dir and side are perpendicular unit vectors. For side, the
    // reference axis changes near the vertical, where a cross product with Up would shrink toward
    // zero.
    Vector3 other = Vector3::Cross(dir, side);
    const float pi = std::numbers::pi_v<float>;
    // Rings from a's cap over the side to b's cap; each ring faces out from
    // its own point of the axis, so the caps stay convex.
    constexpr int kCap = 2;
    struct Ring {
        Vector3 centre;
        float r;
    };
    std::vector<Ring> rings;
    for (int k = 0; k <= kCap; ++k) {
        // t falls from 90 degrees to 0: the first ring is a point at a - dir * radius, the second
        // has about 0.71 of the radius, the third the full radius at a.
        float t = pi * 0.5f * static_cast<float>(kCap - k) / kCap;
        rings.push_back({a - dir * (radius * std::sin(t)), radius * std::cos(t)});
    }
    for (int k = 0; k <= kCap; ++k) {
        float t = pi * 0.5f * static_cast<float>(k) / kCap;
        rings.push_back({b + dir * (radius * std::sin(t)), radius * std::cos(t)});
    }
    auto point = [&](const Ring& r, int i) {
        float phi = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
        return r.centre + (side * std::cos(phi) + other * std::sin(phi)) * r.r;
    };
    const Vector3 mid = (a + b) * 0.5f;
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        for (int i = 0; i < slices; ++i) {
            Vector3 p0 = point(rings[k], i), p1 = point(rings[k], i + 1);
            Vector3 q0 = point(rings[k + 1], i), q1 = point(rings[k + 1], i + 1);
            // The cosine at a tip may miss 0 slightly in float, hence the small threshold.
            if (rings[k].r > 1e-6f) Triangle(p0, p1, q1, mid, color);
            if (rings[k + 1].r > 1e-6f) Triangle(p0, q1, q0, mid, color);
        }
    return *this;
}

Mesh MeshBuilder::Build(const std::string& name) const {
    Mesh m;
    m.name = name;
    m.SetVertices(vertices_);
    std::vector<int> tris(vertices_.size());
    for (size_t i = 0; i < tris.size(); ++i) tris[i] = static_cast<int>(i);
    m.SetTriangles(std::move(tris));
    m.SetColors(colors_);
    std::vector<Vector3> normals(vertices_.size());
    for (size_t i = 0; i + 2 < vertices_.size(); i += 3) {
        Vector3 n = Vector3::Cross(vertices_[i + 1] - vertices_[i], vertices_[i + 2] - vertices_[i]).Normalized();
        normals[i] = normals[i + 1] = normals[i + 2] = n;
    }
    m.SetNormals(std::move(normals));
    m.RecalculateBounds();
    return m;
}

void MeshLibrary::Register(std::shared_ptr<Mesh> mesh) {
    if (!mesh) return;
    // The key is a copy of the name, so renaming the mesh later doesn't move its entry.
    Library()[mesh->name] = std::move(mesh);
}

std::shared_ptr<Mesh> MeshLibrary::Find(const std::string& name) {
    auto& lib = Library();
    auto it = lib.find(name);
    return it == lib.end() ? nullptr : it->second;
}

void MeshLibrary::Clear() { Library().clear(); }

}  // namespace platform

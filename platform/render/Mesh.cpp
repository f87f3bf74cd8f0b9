/*
 * Keeps mesh data consistent, freezes copies of it for drawing and builds the unit shapes.
 * Vertices and triangles are checked against each other when either is set. The data setters mark
 * the mesh dirty through Touch, and the next Snapshot then makes a new frozen copy while older
 * holders keep theirs. The shapes collect their parts in a plain MeshData first, and FromData
 * passes it through the setters.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace platform {

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Mesh::SetVertices(std::vector<Vector3> v) {
    // Every reader indexes the vertices by the triangles without a check.
    int used = 0;
    // The highest index plus one is the smallest count accepted: {0, 3, 1} needs 4 vertices. With
    // no triangles it stays 0 and any array passes.
    for (int i : data_.triangles) used = std::max(used, i + 1);
    if (static_cast<int>(v.size()) < used) {
        Log::Error("Mesh '{0}': {1} vertices, but the triangles use {2}", name, v.size(), used);
        return false;
    }
    data_.vertices = std::move(v);
    Touch();
    return true;
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
    data_.uv = std::move(uv);
    Touch();
}

bool Mesh::SetTriangles(std::vector<int> indices) {
    int n = vertexCount();
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh '{0}': triangle index count {1} is not a multiple of 3", name, indices.size());
        return false;
    }
    // All indices are checked before anything is stored, so a refused list leaves the mesh as it
    // was. Without vertices n is 0 and only an empty list passes.
    for (int i : indices)
        if (i < 0 || i >= n) {
            Log::Error("Mesh '{0}': triangle index {1} out of range (vertices: {2})", name, i, n);
            return false;
        }
    data_.triangles = std::move(indices);
    Touch();
    return true;
}

void Mesh::SetColors(std::vector<Color> colors) {
    data_.colors = std::move(colors);
    Touch();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    data_.normals = std::move(normals);
    Touch();
}

void Mesh::Clear() {
    data_ = MeshData{};
    bounds_ = Bounds{};
    Touch();
}

// The setters don't update the bounds, so this has to run after the vertices change. It needs no
// Touch, as snapshots don't hold bounds.
void Mesh::RecalculateBounds() {
    if (data_.vertices.empty()) {
        bounds_ = Bounds{};
        return;
    }
    Vector3 lo = data_.vertices[0], hi = lo;
    for (const Vector3& v : data_.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(data_.vertices.size());
    const auto& v = data_.vertices;
    const auto& t = data_.triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        // Left unnormalised: its length is twice the triangle's area, so larger faces pull a
        // shared normal further.
        Vector3 face = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) n[t[i + k]] += face;
    }
    for (Vector3& x : n) x = x.Normalized();
    data_.normals = std::move(n);
    Touch();
}

void Mesh::Upload() {
    frozen_ = std::make_shared<const MeshData>(data_);
    dirty_ = false;
}

std::shared_ptr<const MeshData> Mesh::Snapshot() const {
    // Upload writes only mutable members, which makes the cast legal even for a const mesh.
    if (dirty_ || !frozen_) const_cast<Mesh*>(this)->Upload();
    return frozen_;
}

// --- unit shapes -------------------------------------------------------------

namespace {

// One rectangle of a shape: centre, outward normal, up direction and size; the
// right direction follows so that the front face sees clockwise vertices.
void AddFace(MeshData& d, Vector3 c, Vector3 n, Vector3 up, float width, float height) {
    // For n = (0, 0, -1) and up = (0, 1, 0) this points along +x. The first triangle below then
    // runs bottom left, top right, bottom right, and its cross product points along n.
    Vector3 r = Vector3::Cross(n, up) * (width * 0.5f);
    Vector3 u = up * (height * 0.5f);
    int base = static_cast<int>(d.vertices.size());
    d.vertices.insert(d.vertices.end(), {c - r - u, c + r - u, c - r + u, c + r + u});
    d.uv.insert(d.uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    d.normals.insert(d.normals.end(), {n, n, n, n});
    d.triangles.insert(d.triangles.end(), {base, base + 3, base + 1, base + 3, base, base + 2});
}

Mesh FromData(const char* name, MeshData d) {
    Mesh m;
    m.name = name;
    // Vertices go first because SetTriangles checks its indices against them.
    m.SetVertices(std::move(d.vertices));
    m.SetUVs(std::move(d.uv));
    m.SetNormals(std::move(d.normals));
    m.SetTriangles(std::move(d.triangles));
    m.RecalculateBounds();
    return m;
}

MeshData BoxData(Vector3 c) {
    MeshData d;
    const Vector3 up = Vector3::Up(), fwd = Vector3::Forward();
    AddFace(d, c + Vector3{0, 0, -0.5f}, {0, 0, -1}, up, 1, 1);
    AddFace(d, c + Vector3{0, 0, 0.5f}, {0, 0, 1}, up, 1, 1);
    AddFace(d, c + Vector3{-0.5f, 0, 0}, {-1, 0, 0}, up, 1, 1);
    AddFace(d, c + Vector3{0.5f, 0, 0}, {1, 0, 0}, up, 1, 1);
    // Up is parallel to these two normals and its cross product with them would be zero, so
    // forward takes its place.
    AddFace(d, c + Vector3{0, 0.5f, 0}, {0, 1, 0}, fwd, 1, 1);
    AddFace(d, c + Vector3{0, -0.5f, 0}, {0, -1, 0}, fwd, 1, 1);
    return d;
}

}  // namespace

Mesh Mesh::Quad() {
    MeshData d;
    AddFace(d, {0, 0, 0}, {0, 0, -1}, Vector3::Up(), 1, 1);
    return FromData("Quad", std::move(d));
}

Mesh Mesh::Box() { return FromData("Box", BoxData({0, 0, 0})); }

Mesh Mesh::NoteBody() { return FromData("NoteBody", BoxData({0, 0.5f, 0.5f})); }

Mesh Mesh::NoteCap(int segments) {
    if (segments < 1) segments = 1;
    MeshData d;
    // Goes round the half circle from x = 0.5 at i = 0, through z = -0.5 halfway, to x = -0.5 at i
    // = segments.
    auto rim = [&](int i, float y) {
        float a = kPi * static_cast<float>(i) / static_cast<float>(segments);
        return Vector3{0.5f * std::cos(a), y, -0.5f * std::sin(a)};
    };
    auto add = [&](Vector3 p, Vector3 n) {
        d.vertices.push_back(p);
        d.normals.push_back(n);
        d.uv.push_back({p.x + 0.5f, -p.z * 2.0f});
        return static_cast<int>(d.vertices.size()) - 1;
    };
    // Top and bottom fans.
    for (int face = 0; face < 2; ++face) {
        float y = face == 0 ? 1.0f : 0.0f;
        Vector3 n = face == 0 ? Vector3::Up() : Vector3{0, -1, 0};
        int centre = add({0, y, 0}, n);
        int first = static_cast<int>(d.vertices.size());
        for (int i = 0; i <= segments; ++i) add(rim(i, y), n);
        for (int i = 0; i < segments; ++i) {
            int a = first + i, b = first + i + 1;
            // Seen from below, the arc runs the other way round, so the bottom fan swaps two
            // corners to face down.
            if (face == 0)
                d.triangles.insert(d.triangles.end(), {centre, a, b});
            else
                d.triangles.insert(d.triangles.end(), {centre, b, a});
        }
    }
    // Round wall, shared vertices along the arc so it shades smoothly.
    int wall = static_cast<int>(d.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        Vector3 lo = rim(i, 0);
        Vector3 n = Vector3{lo.x, 0, lo.z}.Normalized();
        add(lo, n);
        add(rim(i, 1), n);
    }
    for (int i = 0; i < segments; ++i) {
        // Each step along the arc added a bottom and a top vertex, hence the stride of 2. With 12
        // segments the two fans take 28 vertices, so the first wall panel uses 28 to 31.
        int a0 = wall + 2 * i, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        d.triangles.insert(d.triangles.end(), {a0, a1, b0, b0, a1, b1});
    }
    // Flat side, facing +z.
    AddFace(d, {0, 0.5f, 0}, Vector3::Forward(), Vector3::Up(), 1, 1);
    return FromData("NoteCap", std::move(d));
}

}  // namespace platform

#pragma once
// Meshes built in code. Setters mark the mesh dirty; a draw takes an immutable
// snapshot of the data (made again only after a change), so a mesh rewritten
// every frame never changes what an earlier, not yet drawn frame holds.
//
// Conventions: left-handed space (x right, y up, z forward); a triangle's front
// face is the one that sees its vertices clockwise, and its normal is
// Cross(b - a, c - a).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

struct Bounds {
    Vector3 center{};
    Vector3 extents{};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
};

// What one draw keeps of a mesh.
struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    std::vector<Color> colors;
    std::vector<Vector3> normals;
};

class Mesh {
public:
    std::string name;

    const std::vector<Vector3>& vertices() const { return data_.vertices; }
    const std::vector<Vector2>& uv() const { return data_.uv; }
    const std::vector<int>& triangles() const { return data_.triangles; }
    const std::vector<Color>& colors() const { return data_.colors; }
    const std::vector<Vector3>& normals() const { return data_.normals; }
    int vertexCount() const { return static_cast<int>(data_.vertices.size()); }
    const Bounds& bounds() const { return bounds_; }

    // Fewer vertices than the triangles use are refused with a logged error
    // (the vertices stay): set the triangles first, or Clear.
    bool SetVertices(std::vector<Vector3> v);
    void SetUVs(std::vector<Vector2> uv);
    // Indices past the vertices are refused with a logged error; the triangles stay.
    bool SetTriangles(std::vector<int> indices);
    // Empty clears the colours; otherwise one per vertex.
    void SetColors(std::vector<Color> colors);
    void SetNormals(std::vector<Vector3> normals);
    void Clear();

    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of its faces' normals.
    void RecalculateNormals();

    // Freezes the current data for drawing; later draws reuse it until a change.
    void Upload();
    bool dirty() const { return dirty_; }
    // The frozen data, uploading first when the mesh changed.
    std::shared_ptr<const MeshData> Snapshot() const;

    // Unit shapes, centred on the origin unless said otherwise.
    // Quad: x and y from -0.5 to 0.5 at z = 0, facing -z (toward a default camera).
    static Mesh Quad();
    // Box: a unit cube with per-face normals, faces pointing outward.
    static Mesh Box();
    // Note cap: half a disc of diameter 1 (x from -0.5 to 0.5) extruded from y = 0
    // to 1, its flat side on z = 0 and its round side toward -z.
    static Mesh NoteCap(int segments = 12);
    // Note body: x from -0.5 to 0.5, y from 0 to 1, z from 0 to 1.
    static Mesh NoteBody();

private:
    void Touch() { dirty_ = true; }
    MeshData data_;
    Bounds bounds_{};
    mutable bool dirty_ = true;
    mutable std::shared_ptr<const MeshData> frozen_;
};

}  // namespace platform

/*
 * Builds lit, clipped camera-space triangles from a draw list. BuildViewTriangles moves each drawn
 * mesh's vertices into camera space once, drops triangles by depth and facing, gives the rest one
 * light factor each and passes them to ClipNear, which appends the pieces beyond the near plane.
 * Each piece carries its entry index, so the caller can find the draw's material again.
 */
#include "platform/render/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using ClipVertex = ViewVertex;
using Triangle = ViewTriangle;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Alpha stays as it is, so shading cannot turn a solid surface see-through.
Color Scale(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Needs a and b on opposite sides of nearZ, which also keeps the divisor from being zero. Depths 1
// and 3 with nearZ 2 give t = 0.5.
ClipVertex Between(const ClipVertex& a, const ClipVertex& b, float nearZ) {
    float t = (nearZ - a.view.z) / (b.view.z - a.view.z);
    return {Vector3::Lerp(a.view, b.view, t), Color::Lerp(a.color, b.color, t),
            {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t}};
}

// Keeps the part of a triangle at z >= nearZ, as zero, one or two triangles.
void ClipNear(const ClipVertex (&in)[3], float nearZ, size_t entry, std::vector<Triangle>& out) {
    // Cutting off one corner leaves four points and cutting off two leaves three, so four slots
    // are enough.
    ClipVertex poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % 3];
        bool aIn = a.view.z >= nearZ, bIn = b.view.z >= nearZ;
        if (aIn) poly[n++] = a;
        if (aIn != bIn) poly[n++] = Between(a, b, nearZ);
    }
    // Fans out from the first point, which keeps the winding: four points give triangles 0-1-2 and
    // 0-2-3, and an empty polygon gives none.
    for (int i = 1; i + 1 < n; ++i) {
        Triangle t{0, {poly[0], poly[i], poly[i + 1]}, entry};
        // The farthest point orders them: a long flat rail then goes under the
        // small notes lying on it, which a mean depth would not give.
        t.depth = std::max({t.v[0].view.z, t.v[1].view.z, t.v[2].view.z});
        out.push_back(t);
    }
}

float Determinant3(const Matrix4x4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

}  // namespace

std::vector<ViewTriangle> BuildViewTriangles(const DrawList& list, const Camera& camera,
                                             ScreenGeometryOptions options) {
    const Matrix4x4 view = camera.worldToCameraMatrix();
    const float nearZ = camera.nearClipPlane, farZ = camera.farClipPlane;
    const Vector3 light = Vector3{-0.4f, 0.8f, -0.45f}.Normalized();

    std::vector<Triangle> tris;
    std::vector<Vector3> viewPos;
    for (size_t entry = 0; entry < list.entries().size(); ++entry) {
        const DrawEntry& e = list.entries()[entry];
        if (!e.mesh || !camera.DrawsLayer(e.layer)) continue;
        const MeshData& mesh = *e.mesh;
        const Matrix4x4 modelView = view * e.matrix;
        // A mirroring matrix turns the winding round.
        const bool mirrored = Determinant3(e.matrix) < 0;
        viewPos.resize(mesh.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) viewPos[i] = modelView.MultiplyPoint3x4(mesh.vertices[i]);
        // Colours and UVs count only when there is one for each vertex; otherwise the lookups by
        // vertex index could run past their end.
        const bool hasColors = mesh.colors.size() == mesh.vertices.size();
        const bool hasUv = mesh.uv.size() == mesh.vertices.size();
        for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            int ia = mesh.triangles[i], ib = mesh.triangles[i + 1], ic = mesh.triangles[i + 2];
            Vector3 a = viewPos[ia], b = viewPos[ib], c = viewPos[ic];
            // Only a triangle wholly past the far plane is dropped; one that reaches across it is
            // kept whole.
            if (a.z > farZ && b.z > farZ && c.z > farZ) continue;
            if (a.z < nearZ && b.z < nearZ && c.z < nearZ) continue;
            Vector3 n = Vector3::Cross(b - a, c - a);
            if (mirrored) n = -n;
            // The eye is the origin of camera space, so a is also the direction of sight. A normal
            // along it or square to it shows no front.
            if (options.cullBackFaces && Vector3::Dot(n, a) >= 0) continue;
            float shade = 1;
            if (options.shade) {
                Vector3 wa = e.matrix.MultiplyPoint3x4(mesh.vertices[ia]);
                Vector3 wn = Vector3::Cross(e.matrix.MultiplyPoint3x4(mesh.vertices[ib]) - wa,
                                            e.matrix.MultiplyPoint3x4(mesh.vertices[ic]) - wa)
                                 .Normalized();
                if (mirrored) wn = -wn;
                // Runs from 0.55 for faces turned away from the light to 1 for faces straight
                // towards it. The normal is taken in world space, so moving the camera does not
                // change the shading.
                shade = 0.55f + 0.45f * std::max(0.0f, Vector3::Dot(wn, light));
            }
            auto colorOf = [&](int idx) {
                return Scale(hasColors ? Mul(e.color, mesh.colors[idx]) : e.color, shade);
            };
            auto uvOf = [&](int idx) { return hasUv ? mesh.uv[idx] : Vector2{}; };
            ClipVertex in[3] = {{a, colorOf(ia), uvOf(ia)}, {b, colorOf(ib), uvOf(ib)}, {c, colorOf(ic), uvOf(ic)}};
            ClipNear(in, nearZ, entry, tris);
        }
    }
    return tris;
}

}  // namespace platform

/*
 * Builds and draws a closed arc solid from four strips (top, bottom, inner wall, outer wall) and
 * two end caps. Each frame Dibujar validates the sizes, converts the angles to radians, creates
 * the mesh if it was dropped, then rewrites positions and colours before uploading and drawing.
 * The vertices array and the mesh must agree on the segment count, so a change of count discards
 * both.
 */
#include "gameplay/ArcoRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Graphics.h"

namespace game {

using platform::Vector3;

namespace {
constexpr float kGradosARadianes = 3.14159265358979323846f / 180.0f;
Vector3 Polar(float r, float theta, float z) { return {r * std::cos(theta), r * std::sin(theta), z}; }
}  // namespace

std::vector<Vector3> ArcoRenderer::GenerarVertices() const {
    std::vector<Vector3> v(static_cast<size_t>(VerticesParaMalla()));
    ActualizarVertices(v);
    return v;
}

// Needs cantSegmentos of at least 1, since j / n divides by it, and angIni and angFin already in
// radians. With 24 segments each strip holds 50 vertices, the caps start at 200 and the total is
// 208.
void ArcoRenderer::ActualizarVertices(std::vector<Vector3>& v) const {
    const int n = cantSegmentos;
    if (static_cast<int>(v.size()) != VerticesParaMalla()) v.resize(static_cast<size_t>(VerticesParaMalla()));
    const float h = alto / 2, ri = radioMenor, ro = radioMayor;
    const int strip = 2 * n + 2;
    for (int j = 0; j <= n; ++j) {
        float k = std::clamp(static_cast<float>(j) / static_cast<float>(n), 0.0f, 1.0f);
        float th = angIni + k * (angFin - angIni);
        auto at = [&](int s, int i) -> Vector3& { return v[static_cast<size_t>(s * strip + 2 * j + i)]; };
        at(0, 0) = Polar(ri, th, h);  // top
        at(0, 1) = Polar(ro, th, h);
        // Bottom and outer wall list their radius or height pair the other way round from their
        // opposite face, so one index pattern in Triangulos makes all four strips face outward.
        at(1, 0) = Polar(ro, th, -h);  // bottom
        at(1, 1) = Polar(ri, th, -h);
        at(2, 0) = Polar(ri, th, -h);  // inner wall
        at(2, 1) = Polar(ri, th, h);
        at(3, 0) = Polar(ro, th, h);  // outer wall
        at(3, 1) = Polar(ro, th, -h);
    }
    // The caps repeat corner positions instead of sharing strip vertices, which keeps the normals
    // of the flat ends separate from those of the curved faces.
    const size_t c = static_cast<size_t>(8 * n + 8);
    v[c + 0] = Polar(ri, angIni, h);
    v[c + 1] = Polar(ro, angIni, h);
    v[c + 2] = Polar(ri, angIni, -h);
    v[c + 3] = Polar(ro, angIni, -h);
    v[c + 4] = Polar(ri, angFin, h);
    v[c + 5] = Polar(ro, angFin, h);
    v[c + 6] = Polar(ri, angFin, -h);
    v[c + 7] = Polar(ro, angFin, -h);
}

std::vector<int> ArcoRenderer::Triangulos() const {
    const int n = cantSegmentos;
    std::vector<int> tri;
    tri.reserve(static_cast<size_t>(TriangulosParaMalla()));
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < n; ++j) {
            int o = s * (2 * n + 2) + 2 * j;
            tri.insert(tri.end(), {o, o + 1, o + 2, o + 3, o + 2, o + 1});
        }
    const int c = 8 * n + 8;
    // The two caps are wound in opposite directions because they face away from each other.
    tri.insert(tri.end(), {c + 2, c + 1, c + 0, c + 1, c + 2, c + 3, c + 4, c + 5, c + 6, c + 7, c + 6, c + 5});
    return tri;
}

std::unique_ptr<platform::Mesh> ArcoRenderer::GenerarMalla() {
    if (vertices.empty()) vertices = GenerarVertices();
    auto mesh = std::make_unique<platform::Mesh>();
    mesh->name = "Arco";
    ActualizarMalla(*mesh);
    mesh->SetTriangles(Triangulos());
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    return mesh;
}

void ArcoRenderer::ActualizarMalla(platform::Mesh& mesh) {
    mesh.SetVertices(vertices);
    bool tieneColores = !mesh.colors().empty();
    if (colorearVertices) {
        // A new colour shows at once, not only after the colours were cleared.
        if (!tieneColores || !coloresPuestos_ || !(colorPuesto_ == color)) {
            mesh.SetColors(std::vector<platform::Color>(vertices.size(), color));
            coloresPuestos_ = true;
            colorPuesto_ = color;
        }
    } else if (tieneColores) {
        mesh.SetColors({});
        coloresPuestos_ = false;
    }
    // GenerarMalla calls this before setting the triangles and computes bounds and normals itself
    // afterwards.
    if (mesh.triangles().empty()) return;  // still being built
    mesh.RecalculateBounds();
    mesh.RecalculateNormals();
}

void ArcoRenderer::ActualizarColores() {
    if (!malla) return;
    // Emptying the colours makes the next ActualizarMalla paint them again if colorearVertices is
    // on.
    malla->SetColors({});
    coloresPuestos_ = false;
}

void ArcoRenderer::Validar() {
    cantSegmentos = std::max(cantSegmentos, 1);
    if (!vertices.empty() && static_cast<int>(vertices.size()) != VerticesParaMalla()) vertices.clear();
    // TriangulosParaMalla counts indices, three per triangle: one segment gives 36, or 12
    // triangles.
    if (malla && static_cast<int>(malla->triangles().size()) != TriangulosParaMalla()) malla.reset();
}

void ArcoRenderer::Dibujar() {
    // The segment count may have changed since the last frame: arrays of the old
    // layout are built again rather than rewritten with the new one.
    Validar();
    angIni = anguloInicial * kGradosARadianes;
    angFin = anguloFinal * kGradosARadianes;
    if (vertices.empty()) malla.reset();
    if (!malla) malla = GenerarMalla();
    ActualizarVertices(vertices);
    ActualizarMalla(*malla);
    malla->Upload();
    platform::Graphics::DrawMesh(*malla, transform().LocalToWorldMatrix(), material.get());
}

}  // namespace game

#pragma once
// Turns a frame's draw list into camera-space triangles for the scene's
// rasteriser: every mesh triangle goes through its entry's matrix and the
// camera, back faces are dropped and what crosses the near plane is clipped.
// Colours are the entry's base colour x the vertex colour, shaded by one fixed
// light so solid shapes read as solid.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace platform {

struct ScreenGeometryOptions {
    bool cullBackFaces = true;
    bool shade = true;
};

// Three vertices per triangle, in camera space, clipped at the near plane,
// culled and shaded, in the order they were drawn.
struct ViewVertex {
    Vector3 view;  // camera space
    Color color;
    Vector2 uv;
};
struct ViewTriangle {
    float depth;  // of its farthest point
    ViewVertex v[3];
    size_t entry;  // index in the draw list
};
std::vector<ViewTriangle> BuildViewTriangles(const DrawList& list, const Camera& camera,
                                             ScreenGeometryOptions options = {});

}  // namespace platform

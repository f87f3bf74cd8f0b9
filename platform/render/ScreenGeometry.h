#pragma once
// Turns a frame's draw list into flat screen triangles for a 2D rasteriser:
// every mesh triangle goes through its entry's matrix and the camera, back
// faces are dropped, what crosses the near plane is clipped, and the result is
// sorted far to near by each triangle's farthest point (painter's order;
// triangles at equal depth keep the order they were drawn in). Colours are the entry's base colour x the vertex colour,
// shaded by one fixed light so solid shapes read as solid.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace platform {

struct ScreenVertex {
    Vector2 position;  // screen pixels, y up from the bottom
    Color color;
};

struct ScreenGeometryOptions {
    bool cullBackFaces = true;
    bool shade = true;
};

// Three vertices per triangle, in drawing order.
std::vector<ScreenVertex> BuildScreenGeometry(const DrawList& list, const Camera& camera,
                                              ScreenGeometryOptions options = {});

// The same triangles before projection and sorting: camera space, clipped at
// the near plane, culled and shaded, in the order they were drawn.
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

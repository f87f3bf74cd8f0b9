#pragma once
// Low-poly solids put together in code: boxes, spheres and capsules, each in
// its own colour (as vertex colours), gathered into one mesh. Every face is
// turned outward from its own solid's centre, so the window's back-face test
// keeps the side that faces the camera.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Mesh.h"

namespace platform {

class MeshBuilder {
public:
    // A box of `size` centred on `center`, turned by `rotation`.
    MeshBuilder& Box(Vector3 center, Vector3 size, Color color, Quaternion rotation = Quaternion::Identity());
    // An ellipsoid with the given radii; `slices` round the y axis, `stacks` pole to pole.
    MeshBuilder& Sphere(Vector3 center, Vector3 radii, Color color, int slices = 10, int stacks = 6);
    // A rounded rod of `radius` from `a` to `b`.
    MeshBuilder& Capsule(Vector3 a, Vector3 b, float radius, Color color, int slices = 8);

    bool empty() const { return vertices_.empty(); }
    // The mesh with colours, smooth-free normals per face and bounds.
    Mesh Build(const std::string& name) const;
    std::shared_ptr<Mesh> BuildShared(const std::string& name) const {
        return std::make_shared<Mesh>(Build(name));
    }

private:
    // Adds a triangle, turned so that its normal points away from `inside`.
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 inside, Color color);
    std::vector<Vector3> vertices_;
    std::vector<Color> colors_;
};

// Meshes by asset name, so content can name a mesh (an outfit item's "mesh")
// and the scene finds the one built for it.
class MeshLibrary {
public:
    // Keeps the mesh under its own name; a second mesh of the same name replaces the first.
    static void Register(std::shared_ptr<Mesh> mesh);
    // Null for an unknown name.
    static std::shared_ptr<Mesh> Find(const std::string& name);
    static void Clear();
};

}  // namespace platform

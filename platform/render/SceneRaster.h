#pragma once
// Draws a frame's meshes into a colour and a depth buffer, as a GPU would:
// opaque triangles first, each pixel kept only where it is nearer than what is
// there (so meshes that overlap or cut through each other show right whatever
// order they were drawn in); then the see-through ones far to near over them,
// tested against that depth but not writing it.
//
// Shaders the window knows (a material's `shader`):
//   "highway"   rails, buttons and notes: see-through, and fading to nothing
//               between the camera depths x and y of the global vector
//               "_DepthFadeRieles" (no fade while y <= x)
//   any other   opaque unless its colour's alpha is below 1
// A texture ("_BaseMap") is sampled at the mesh's UVs when the lookup knows it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace platform {

inline constexpr const char* kHighwayShader = "highway";
inline constexpr const char* kDepthFadeRieles = "_DepthFadeRieles";

// 8 bits a channel, rows top first: straight R, G, B, A for textures; the
// drawn picture (SceneRaster::image) has its bytes B, G, R, A, the order of a
// little-endian 32-bit ARGB word that window textures take without converting.
struct RasterImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct SceneRasterOptions {
    // Applied to every colour before it is drawn (the post-processing's colour part).
    std::function<Color(Color)> adjust;
    // A texture by name, or null when unknown (the draw is then untextured).
    std::function<const RasterImage*(const std::string&)> texture;
};

class SceneRaster {
public:
    // Clears to `background` at this size. With a clear background the
    // picture keeps what covers each pixel in its alpha, its colours
    // premultiplied by it, for laying over a backdrop.
    void Begin(int width, int height, Color background);
    void Draw(const DrawList& list, const Camera& camera, const SceneRasterOptions& options = {});

    const RasterImage& image() const { return image_; }  // bytes B, G, R, A
    // Camera depth of the nearest opaque surface at a pixel (top-left origin);
    // infinity where there is none.
    float DepthAt(int x, int y) const;

private:
    RasterImage image_;
    std::vector<float> depth_;  // 1 / camera depth: 0 where nothing is
};

}  // namespace platform

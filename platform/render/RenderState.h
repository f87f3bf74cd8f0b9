#pragma once
// Shared state of the render module, bound to the running engine: the first use
// under a new engine registers the draw-phase hook that closes each frame's
// draw list, and a shutdown hook that returns everything to its defaults.
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Quality.h"

namespace platform::detail {

struct RenderState {
    DrawList current;
    DrawList last;
    PropertySet globals;
    int screenWidth = 1280, screenHeight = 720;
    int quality = kQualityHigh;
    PostProcessProfile post;
};

RenderState& Render();

}  // namespace platform::detail

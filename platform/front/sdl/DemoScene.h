#pragma once
// A small scene for checking the window by eye: a turning box, a few coloured
// quads, a four-rail strip of note shapes and some text.
#include "platform/engine/Engine.h"

namespace platform {

inline constexpr const char* kDemoScene = "DemoScene";
void RegisterDemoScene(Engine& engine);

}  // namespace platform

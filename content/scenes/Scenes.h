#pragma once
#include "platform/engine/Engine.h"

namespace game {
// Registers every scene of the game by name.
void RegisterScenes(platform::Engine& engine);
// The first scene of every run, and of every restart.
inline constexpr const char* kFirstScene = "LoadScene";
}  // namespace game

#pragma once
// "LoadScene": the long-lived managers (once per run) and the boot screen.
#include "platform/engine/GameObject.h"

namespace game {

// The persistent services under their root; nothing when they already exist.
void BuildPersistentServices();
void BuildLoadScene();

}  // namespace game

#pragma once
// The note highway. The highway work draws it; the level shows and hides it by
// enabling this component.
#include "platform/engine/GameObject.h"

namespace game {

class GameRielesRenderer : public platform::Component {};

}  // namespace game

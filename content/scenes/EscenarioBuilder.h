#pragma once
// The song scene's stage around the highway: the floor whose shader follows
// the graphics quality, the tubes that light up pair by pair and freeze with
// the song, the arcs, the combo columns, the avatar with its shield bubble,
// hit feedback and floor glow, the damage light, the bonus congratulation, the
// camera shake, the post-processing and the currency flights of the results.
#include "platform/engine/GameObject.h"

namespace game {

class MngGameplay;

void CrearEscenario(MngGameplay* gameplay, platform::GameObject* camara);

}  // namespace game

#pragma once
// The song scene's feedback at the hit line: the note particle effects, the
// grade labels over the buttons and the combo aura as particle groups.
namespace game {

class GameRielesRenderer;
class MngGameplay;
class UIGameplay;

void CrearEfectosDeNotas(MngGameplay* gameplay, GameRielesRenderer* autopista, UIGameplay* hud);

}  // namespace game

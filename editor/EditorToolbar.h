#pragma once
// The editor's toolbar on the HUD's edit panel: clear, undo, share, erase mode,
// jumps and the song slider. The HUD wires its buttons to these; the Space key
// toggles erase mode.
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace game {

class MngGameplay;

class EditorToolbar : public platform::Component {
public:
    platform::Ref<MngGameplay> gameplay;
    double tiempoSaltadoAdelante = 0.8;
    double tiempoSaltadoAtras = 1.0;

    MngGameplay* Gameplay() const;

    void LimpiarCancion();
    void DeshacerCambiosNivel();
    void CompartirCancion();
    void AlternarBorrarNotas();
    void SaltoAdelante();
    void SaltoAtras();
    // The slider's value, 0 to 1 over the song.
    void SaltoTemporal(float nuevo);

protected:
    void Awake() override { wantsLateUpdate_ = false; }
    void Update() override;
};

}  // namespace game

#pragma once
// The in-level HUD. The HUD work fills in the panels; here the calls the level
// controller makes, keeping only what a test needs to see.
#include "platform/engine/GameObject.h"

namespace game {

class UIGameplay : public platform::Component {
public:
    void StartGame() { objetivoMostrado = true; }
    void ActiveShields() { escudosMostrados = true; }
    void CheckShieldsStatus() { ++escudosApagados; }
    void DesactivarBtnPausa() { botonPausa = false; }
    void ActivarBtnPausa() { botonPausa = true; }
    void SwitchUI() {}
    void DesactivarVortaku() {}
    void MarcarObjetivoCompletado() { objetivoCompletado = true; }
    void MarcarObjetivoFallado() { objetivoFallado = true; }
    void ActualizarComboMayor(int combo) { comboMayor = combo; }
    void ActualizarNotasPerdidas(int perdidas) { notasPerdidas = perdidas; }
    void RestartObjetivo() { objetivoFallado = false; }
    void NavegarAtras() {}
    void Replay() {}
    void UpdateOtherPlayerScoreLastTime() {}

    bool objetivoMostrado = false, escudosMostrados = false, botonPausa = true;
    bool objetivoCompletado = false, objetivoFallado = false;
    int escudosApagados = 0, comboMayor = 0, notasPerdidas = 0;
};

}  // namespace game

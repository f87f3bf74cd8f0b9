#pragma once
// The in-level HUD. The HUD work fills in the panels; here the calls the level
// controller makes, keeping only what a test needs to see.
#include <string>

#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "platform/engine/GameObject.h"
#include "services/TransicionManager.h"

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
    // Leave for the menu, or start the current song's scene again (the current
    // play decides the level and mode).
    void NavegarAtras() { TransicionManager::IniciarTransicion(escenaMenu, 0, false); }
    void Replay() {
        if (SongData* song = GlobalData::CurrentSong()) TransicionManager::IniciarTransicion(song->strSceneForSong, 0, false);
    }
    void UpdateOtherPlayerScoreLastTime() {}

    std::string escenaMenu = "MenuScene";
    bool objetivoMostrado = false, escudosMostrados = false, botonPausa = true;
    bool objetivoCompletado = false, objetivoFallado = false;
    int escudosApagados = 0, comboMayor = 0, notasPerdidas = 0;
};

}  // namespace game

#include "editor/EditorToolbar.h"

#include "gameplay/MngGameplay.h"
#include "platform/input/Input.h"
#include "services/AudioManager.h"

namespace game {

namespace {
void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
}
}  // namespace

MngGameplay* EditorToolbar::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

void EditorToolbar::LimpiarCancion() {
    Click();
    MngGameplay* g = Gameplay();
    if (g && MngGameplay::Editando()) g->LimpiarNivel();
}

void EditorToolbar::DeshacerCambiosNivel() {
    Click();
    MngGameplay* g = Gameplay();
    if (g && MngGameplay::Editando()) g->DeshacerCambiosNivel();
}

void EditorToolbar::CompartirCancion() {
    MngGameplay* g = Gameplay();
    if (g && MngGameplay::Editando() && g->GetLevelData()) g->GetLevelData()->CompartirPorEnlace();
}

void EditorToolbar::AlternarBorrarNotas() {
    Click();
    if (MngGameplay* g = Gameplay()) g->BorrandoNotas(!g->BorrandoNotas());
}

void EditorToolbar::SaltoAdelante() {
    Click();
    if (MngGameplay* g = Gameplay()) g->Tiempo(g->Tiempo() + tiempoSaltadoAdelante);
}

void EditorToolbar::SaltoAtras() {
    Click();
    if (MngGameplay* g = Gameplay()) g->Tiempo(g->Tiempo() - tiempoSaltadoAtras);
}

void EditorToolbar::SaltoTemporal(float nuevo) {
    if (MngGameplay* g = Gameplay()) g->TiempoNormalizado(nuevo);
}

void EditorToolbar::Update() {
    if (!MngGameplay::Editando() || !platform::Input::GetKeyDown(platform::KeyCode::Space)) return;
    if (MngGameplay* g = Gameplay()) g->BorrandoNotas(!g->BorrandoNotas());
}

}  // namespace game

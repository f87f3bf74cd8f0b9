/*
 * Turns toolbar buttons, the song slider and the Space key into calls on MngGameplay. The toolbar
 * keeps no state of the song itself: each action looks up the gameplay again and does nothing
 * without one.
 */
#include "editor/EditorToolbar.h"

#include "gameplay/MngGameplay.h"
#include "gameplay/UIGameplay.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "services/AudioManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {
void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
}
}  // namespace

// Prefers the wired gameplay to the singleton, and may return null.
MngGameplay* EditorToolbar::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

void EditorToolbar::LimpiarCancion() {
    Click();
    MngGameplay* g = Gameplay();
    // Clearing works only while editing, so a press during normal play changes nothing but makes
    // its click.
    if (g && MngGameplay::Editando()) g->LimpiarNivel();
}

void EditorToolbar::DeshacerCambiosNivel() {
    Click();
    MngGameplay* g = Gameplay();
    if (g && MngGameplay::Editando()) g->DeshacerCambiosNivel();
}

void EditorToolbar::CompartirCancion() {
    MngGameplay* g = Gameplay();
    // The level data may be absent, so it is tested before sharing.
    if (g && MngGameplay::Editando() && g->GetLevelData()) g->GetLevelData()->CompartirPorEnlace();
}

void EditorToolbar::AlternarBorrarNotas() {
    Click();
    if (MngGameplay* g = Gameplay()) g->BorrandoNotas(!g->BorrandoNotas());
}

void EditorToolbar::SaltoAdelante() {
    Click();
    // With the default step, a jump at 10 s asks for 10.8 s; the jump back asks for 9 s.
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
    // A space typed into the level's name, or pressed over the save dialog or a
    // notice, is not for the song: turning erase mode off would play it.
    if (platform::InputField::Focused()) return;
    if (PopupsManager* p = PopupsManager::Instance(); p && p->PopUpOpened()) return;
    MngGameplay* g = Gameplay();
    if (!g) return;
    if (UIGameplay* ui = g->UiGameplay(); ui && ui->PausaMostrandose()) return;
    // Reached only with no field focused, no popup open and the pause dialog hidden; it flips the
    // same mode as the button, without the click.
    g->BorrandoNotas(!g->BorrandoNotas());
}

}  // namespace game

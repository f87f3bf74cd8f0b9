/*
 * Takes the level name from the pause dialog's field and passes it to MngGameplay, which does the
 * saving and leaving. Both save buttons go through NombreAceptado first, so a refused name leaves
 * the banner and the level untouched.
 */
#include "editor/EditorSaveDialog.h"

#include "backend/AdManager.h"
#include "core/state/GlobalData.h"
#include "editor/LevelNameValidator.h"
#include "gameplay/MngGameplay.h"
#include "services/AudioManager.h"

namespace game {

namespace {
void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::SettingsButton);
}
void QuitarBanner() {
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
}
}  // namespace

// The wired gameplay wins over the singleton; the result can still be null, so callers test it.
MngGameplay* EditorSaveDialog::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

// Without gameplay textInput keeps its value, and that is what the field shows.
void EditorSaveDialog::Prellenar() {
    if (MngGameplay* g = Gameplay()) textInput = g->customLevelName;
    if (platform::InputField* f = campo.Get()) f->SetTextWithoutNotify(textInput);
}

bool EditorSaveDialog::NombreAceptado() {
    // Reads the field at the moment of the press, so textInput holds the latest text even when it
    // is refused.
    if (platform::InputField* f = campo.Get()) textInput = f->text();
    // A pasted name can hold what the field's check would have dropped, and a
    // name of spaces is no name.
    if (LevelNameValidator::NombreValido(textInput)) return true;
    MngGameplay::Aviso("editor_create_name");
    return false;
}

bool EditorSaveDialog::JugarNivel() {
    Click();
    MngGameplay* g = Gameplay();
    // Gameplay is tested first, so without it no name notice appears.
    if (!g || !NombreAceptado()) return false;
    QuitarBanner();
    return g->SaveAndPlay(textInput);
}

bool EditorSaveDialog::GuardarNivel() {
    Click();
    MngGameplay* g = Gameplay();
    if (!g || !NombreAceptado()) return false;
    QuitarBanner();
    return g->SaveAndBack(textInput);
}

void EditorSaveDialog::SalirSinGuardar() {
    QuitarBanner();
    Click();
    if (MngGameplay* g = Gameplay()) g->DontSaveAndBack();
}

// Needs an author name, as the level list's edit button does.
bool EditorSaveDialog::EditarNivel() {
    Click();
    if (GlobalData::AuthorName().empty()) {
        MngGameplay::Aviso("editor_create_author");
        return false;
    }
    MngGameplay* g = Gameplay();
    return g && g->EditLevel();
}

}  // namespace game

/*
 * Runs the steps for creating a level: author name, song, then number of rails, after which the
 * song's scene opens in editing mode. The song step makes an empty chart and leaves it in
 * GlobalData, where the rails step picks it up, so the rails step depends on the song step having
 * run. The author step moves on to the song step only after the name is accepted and a short delay
 * has passed in Update.
 */
#include "editor/PopUpCrearNivel.h"

#include <memory>

#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "core/content/LevelData.h"
#include "core/content/MngFiles.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

using platform::Ref;

namespace {

void Sonido() {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
}

void Aviso(const std::string& key) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key));
}

}  // namespace

// The object is switched on before its animation is triggered; an empty trigger name means the
// step has no animation to start.
void PasoCrearNivel::Show() {
    gameObject()->SetActive(true);
    if (platform::Animator* a = animator.Get(); a && !strTrigger.empty()) a->SetTrigger(strTrigger);
}

// ---- song ----

bool PopUpCrearCancion::ElegirCancion(const std::string& songName) {
    // Both checks that can fail come before any global state is touched, so a false result leaves
    // the current level and mode alone.
    SongData* song = GlobalData::GetSong(songName);
    if (!song) {
        platform::Log::Error("El asistente de niveles no conoce la cancion {0}", songName);
        return false;
    }
    std::string fileName = MngFiles::GenerarNombreDeArchivo();
    if (fileName.empty()) {
        // Every level file name is taken: no chart, so nothing can overwrite a level.
        Aviso("editor_no_free_name");
        return false;
    }
    // Shared ownership lets the chart outlive this call: GlobalData keeps it for the rails step.
    auto chart = std::make_shared<LevelData>(LevelData::CrearVacio(song));
    chart->strAuthor = GlobalData::AuthorName();
    // The level starts without a name; the save dialog refuses an empty one, so it is given there.
    chart->strName = "";
    chart->strFileName = fileName;
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Editando;
    GlobalData::ModoDeNivel(LevelMode::Custom);
    GlobalData::NivelDeUsuario(chart);
    Sonido();
    Hide();
    if (PopUpCrearRieles* next = popUpCrearRieles.Get()) next->Show();
    return true;
}

// ---- rails ----

bool PopUpCrearRieles::ElegirCancion(int rieles) {
    // Finishes the chart left by the song step and opens the editor. It returns false, changing
    // nothing, when that chart, its song or the custom mode is not in place.
    Sonido();
    LevelData* chart = GlobalData::NivelDeUsuario();
    SongData* song = GlobalData::CurrentSong();
    if (!chart || !song || GlobalData::ModoDeNivel() != LevelMode::Custom) {
        platform::Log::Error("El asistente de niveles no tiene un nivel nuevo que abrir");
        return false;
    }
    // Written into the shared chart itself, so it must be done before the scene change starts. The
    // number is stored as given.
    chart->cantRielesBase = rieles;
    AnalyticsManager::AddEventWithParameters("NivelCustomCreado", "LevelID", chart->SongId());
    TransicionManager::IniciarTransicion(
        song->strSceneForSong.empty() ? song->name : song->strSceneForSong, 0, false);
    return true;
}

// ---- author ----

void PopUpCrearAutor::Awake() {
    // An account without a display name may carry the name it had before accounts.
    if (platform::InputField* campo = inputText.Get();
        campo && GlobalData::AuthorName().empty() && !GlobalData::legacyAuthorName.empty())
        campo->SetTextWithoutNotify(GlobalData::legacyAuthorName);
    if (platform::Button* b = botonAceptar.Get())
        b->onClick.AddListener([self = Ref<PopUpCrearAutor>(this)] {
            if (PopUpCrearAutor* s = self.Get()) s->ElegirAutor();
        });
    // The placeholder is cleared while the field is selected and comes back when it is left.
    if (platform::InputField* campo = inputText.Get()) {
        campo->onSelect.AddListener([self = Ref<PopUpCrearAutor>(this)](const std::string&) {
            if (PopUpCrearAutor* s = self.Get()) s->OnSelectTextBox();
        });
        campo->onDeselect.AddListener([self = Ref<PopUpCrearAutor>(this)](const std::string&) {
            if (PopUpCrearAutor* s = self.Get()) s->OnDeselectTextBox();
        });
    }
    ChangeText();
}

void PopUpCrearAutor::Show() {
    PasoCrearNivel::Show();
    // Clears an error left from an earlier showing.
    if (platform::Text* e = errorText.Get()) e->gameObject()->SetActive(false);
}

void PopUpCrearAutor::ChangeText() {
    if (platform::Text* t = placeHolderText.Get()) t->text = LanguageManager::Trad("settings_name");
}

void PopUpCrearAutor::OnSelectTextBox() {
    if (platform::Text* t = placeHolderText.Get()) t->text = "";
    if (platform::Text* e = errorText.Get()) e->gameObject()->SetActive(false);
}

void PopUpCrearAutor::OnDeselectTextBox() {
    ChangeText();
}

// Asks for confirmation before the name is used; refusing closes the step. The name is copied into
// the callback, so later typing in the field cannot change what was confirmed.
void PopUpCrearAutor::ElegirAutor() {
    std::string name = inputText ? inputText->text() : std::string();
    PopupsManager* popups = PopupsManager::Instance();
    if (name.empty()) {
        Aviso("empty_username");
        return;
    }
    if (!popups) return;
    popups->OpenPopUpConfirm(
        LanguageManager::Trad("confirm_username"),
        [self = Ref<PopUpCrearAutor>(this), name] {
            if (PopUpCrearAutor* s = self.Get()) s->Aceptado(name);
        },
        [self = Ref<PopUpCrearAutor>(this)] {
            if (PopUpCrearAutor* s = self.Get()) s->Hide();
        });
}

// With actualizarNombre set, the outcome arrives through one of the two callbacks and no name is
// stored here. Without it, the name is stored at once and success is called directly.
void PopUpCrearAutor::Aceptado(const std::string& name) {
    // Success only starts the countdown that Update runs; failure closes the step. Both test the
    // Ref, as the answer may come after the popup is gone.
    Respuesta success = [self = Ref<PopUpCrearAutor>(this)] {
        if (PopUpCrearAutor* s = self.Get()) s->esperaCancion_ = kDemoraPasoCancion;
    };
    Respuesta fail = [self = Ref<PopUpCrearAutor>(this)] {
        if (PopUpCrearAutor* s = self.Get()) s->Hide();
    };
    if (actualizarNombre) {
        actualizarNombre(name, success, fail);
        return;
    }
    // Without a back end to ask, the name holds for this device.
    if (BackendManager* b = BackendManager::Instance) b->titleDisplayName = name;
    GlobalData::AuthorName(name);
    success();
}

// A negative esperaCancion_ means nothing is pending. A wait of 0.5 s at 0.2 s a frame goes 0.3,
// 0.1, -0.1, and the song step opens on the third frame.
void PopUpCrearAutor::Update() {
    if (esperaCancion_ < 0) return;
    esperaCancion_ -= platform::Time::deltaTime();
    if (esperaCancion_ > 0) return;
    // Back to idle so the step opens once; a countdown ending at exactly 0 would otherwise fire
    // again at the next update.
    esperaCancion_ = -1;
    if (PopUpCrearCancion* next = popUpCrearCancion.Get()) next->Show();
    Hide();
}

}  // namespace game

/*
 * Builds the list of player-made levels from disk and carries out what is tapped on each one. The
 * screen reads each listed file into an item, which keeps its own copy of the chart for display,
 * renaming and file name. Playing, editing and sharing don't use that copy: they read the file
 * again and work on a fresh chart, so changes made for a share link never reach the item. Play and
 * edit then hand the fresh chart to the global state before the scene transition starts. Deletion
 * runs from the item through a confirm dialog to the screen, which drops the item only once its
 * file is gone.
 */
#include "editor/ControlNivelesUsuario.h"

#include <utility>

#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "core/content/MngFiles.h"
#include "core/content/MngFormats.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "editor/PopUpCrearNivel.h"
#include "gameplay/MngGameplay.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

using platform::Ref;

namespace {

// Takes a translation key, not a finished text. With no popup manager the notice is dropped, so
// callers must not rely on it having been seen.
void Aviso(const std::string& key) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key));
}

// The "LevelID" parameter is filled from the chart's SongId(), not from its file name.
void Evento(const std::string& action, const LevelData& chart) {
    AnalyticsManager::AddEventWithParameters(action, "LevelID", chart.SongId());
}

}  // namespace

// ---- an item ----

std::string BotonDeNivelDeUsuario::SinMarcas(const std::string& text) {
    // A zero-width space after "<" keeps a tag from being read as one.
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is fine for UTF-8, since the byte of "<" never occurs inside a longer
    // character. Each "<" gains three bytes: "<b>" grows from 3 bytes to 6, so the reserved size
    // is only a starting point.
    for (char c : text) {
        out += c;
        if (c == '<') out += "\xE2\x80\x8B";
    }
    return out;
}

void BotonDeNivelDeUsuario::PlayBtnSound() {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::SettingsButton);
}

platform::GameObject* BotonDeNivelDeUsuario::Parent() const {
    return gameObject()->parent();
}

void BotonDeNivelDeUsuario::Awake() {
    // Listeners hold a Ref instead of a bare pointer and look it up at the click, so a click that
    // outlives the item does nothing. Buttons the scene left unset are skipped.
    auto wire = [this](const Ref<platform::Button>& b,
                       std::function<void(BotonDeNivelDeUsuario&)> action) {
        if (platform::Button* button = b.Get())
            button->onClick.AddListener(
                [self = Ref<BotonDeNivelDeUsuario>(this), action = std::move(action)] {
                    if (BotonDeNivelDeUsuario* s = self.Get()) action(*s);
                });
    };
    // Finds a button's label among its children, but only when none was assigned, so a label set
    // in the scene wins.
    auto label = [](const Ref<platform::Button>& b, Ref<platform::Text>& into) {
        if (!into && b) into = b->GetComponentInChildren<platform::Text>(true);
    };
    label(botonJugar, textoJugar);
    label(botonEditar, textoEditar);
    label(botonCompartir, textoCompartir);
    wire(botonJugar, [](BotonDeNivelDeUsuario& s) { s.Jugar(); });
    wire(botonEditar, [](BotonDeNivelDeUsuario& s) { s.Editar(); });
    wire(botonCompartir, [](BotonDeNivelDeUsuario& s) { s.Compartir(); });
    wire(botonArchivo, [](BotonDeNivelDeUsuario& s) { s.CompartirArchivo(); });
    wire(botonBorrar, [](BotonDeNivelDeUsuario& s) { s.ShowPopupDelete(); });
    if (platform::InputField* campo = tituloRenderer.Get())
        campo->onEndEdit.AddListener(
            [self = Ref<BotonDeNivelDeUsuario>(this)](const std::string& text) {
                if (BotonDeNivelDeUsuario* s = self.Get()) s->SaveNewName(text);
            });
}

// Replaces the held chart whole: a pointer taken earlier from the levelData() getter is no longer
// valid after this call.
void BotonDeNivelDeUsuario::levelData(LevelData chart) {
    metaData = std::make_unique<LevelData>(std::move(chart));
    if (platform::InputField* campo = tituloRenderer.Get())
        campo->SetTextWithoutNotify(metaData->strName);
    const SongData* song = metaData->Song();
    // Author and song name are neutralised because the format adds real tags around them. With the
    // default format, "abc" and "xyz" give "abc <color=#777>(xyz)</color>"; an unknown song shows
    // as "?".
    if (platform::Text* t = subdataRenderer.Get())
        t->text = platform::Format(formatoSubData, SinMarcas(metaData->strAuthor),
                                   song ? SinMarcas(song->strSongName) : std::string("?"));
    if (platform::Text* t = cantRielesRenderer.Get())
        t->text = platform::Format("Rieles <color=#A4A4A4>{0}</color>", metaData->cantRielesBase);
}

void BotonDeNivelDeUsuario::UpdateRielesText() {
    if (!metaData) return;
    if (platform::Text* t = cantRielesRenderer.Get())
        t->text = LanguageManager::Trad("editor_rails") +
                  platform::Format(" <color=#A4A4A4>{0}</color>", metaData->cantRielesBase);
}

// Rewrites the translated labels in the current language. The title and the author line come from
// the chart and are left as they are.
void BotonDeNivelDeUsuario::ChangeText() {
    UpdateRielesText();
    if (platform::Text* t = placeholderRenderer.Get())
        t->text = LanguageManager::Trad("editor_name");
    if (platform::Text* t = textoJugar.Get()) t->text = LanguageManager::Trad("editor_play");
    if (platform::Text* t = textoEditar.Get()) t->text = LanguageManager::Trad("editor_edit");
    if (platform::Text* t = textoCompartir.Get()) t->text = LanguageManager::Trad("editor_share");
}

std::unique_ptr<LevelData> BotonDeNivelDeUsuario::LeerDelArchivo() {
    std::optional<LevelData> read =
        metaData ? MngFiles::CargarLevelDataDeDisco(metaData->strFileName) : std::nullopt;
    // A chart that reads well but whose song cannot be found is refused too, since the callers
    // need the song. An item without data ends here as well, with the same notice.
    if (!read || !read->Song()) {
        Aviso("editor_load_error");
        return nullptr;
    }
    // The name is set by hand after reading, as in LoadLevels, so the fresh chart points at the
    // same file as the item.
    read->strFileName = metaData->strFileName;
    return std::make_unique<LevelData>(std::move(*read));
}

void BotonDeNivelDeUsuario::Abrir(bool editar) {
    std::unique_ptr<LevelData> chart = LeerDelArchivo();
    // Nothing global has changed yet, so a failed read leaves the game mode and the current level
    // as they were.
    if (!chart) return;
    MngGameplay::elegirModoDeJuego =
        editar ? MngGameplay::ModoDeJuego::Editando : MngGameplay::ModoDeJuego::Jugando;
    Evento("NivelCustomJugado", *chart);
    // Ownership of the chart moves to the global state here, so the event above has to come first;
    // after this line chart is empty.
    GlobalData::NivelDeUsuario(std::shared_ptr<LevelData>(std::move(chart)));
    GlobalData::ModoDeNivel(LevelMode::Custom);
    // metaData is not null here, because LeerDelArchivo returns a chart only when the item has
    // one.
    const SongData* song = editar ? GlobalData::CurrentSong() : metaData->Song();
    if (!song) song = GlobalData::CurrentSong();
    // A song without a scene of its own opens the scene that bears the song's name.
    TransicionManager::IniciarTransicion(
        song->strSceneForSong.empty() ? song->name : song->strSceneForSong, 0, false);
}

void BotonDeNivelDeUsuario::Jugar() {
    PlayBtnSound();
    Abrir(false);
}

void BotonDeNivelDeUsuario::Editar() {
    PlayBtnSound();
    // Editing needs an author name, while playing does not; the check comes before the file is
    // read.
    if (GlobalData::AuthorName().empty()) {
        Aviso("editor_create_author");
        return;
    }
    Abrir(true);
}

std::string BotonDeNivelDeUsuario::Compartir() {
    PlayBtnSound();
    if (!metaData) return {};
    Evento("NivelCustomCompartido", *metaData);
    std::unique_ptr<LevelData> chart = LeerDelArchivo();
    if (!chart) return {};
    // Changes the notes of the fresh copy only: neither the file nor the item's chart is touched
    // by it.
    chart->RepartirNotasEnRielesYEliminarColisiones(-1);
    chart->CompartirPorEnlace();
    std::optional<std::string> link = MngFormats::LevelDataUri(*chart);
    if (!link) {
        Aviso("editor_load_error");
        return {};
    }
    // The link is returned even when the item has no text to show it in.
    if (platform::Text* t = enlaceRenderer.Get()) {
        t->text = *link;
        t->gameObject()->SetActive(true);
    }
    return *link;
}

void BotonDeNivelDeUsuario::CompartirArchivo() {
    if (metaData) Evento("NivelCustomCompartido", *metaData);
}

void BotonDeNivelDeUsuario::ShowPopupDelete() {
    PlayBtnSound();
    if (!metaData) return;
    // The file name is fixed when the question is asked, and DeleteSong uses this stored name.
    levelToDelete = metaData->strFileName;
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) return;
    popups->OpenPopUpConfirm(
        LanguageManager::Trad("editor_delete_song") + " " + SinMarcas(metaData->strName) + "?",
        [self = Ref<BotonDeNivelDeUsuario>(this)] {
            // The answer comes later, when the item may already be gone; the Ref is then empty and
            // nothing is deleted.
            if (BotonDeNivelDeUsuario* s = self.Get()) s->DeleteSong();
        });
}

bool BotonDeNivelDeUsuario::DeleteSong() {
    // A file still on disk keeps its item: it would be listed again at the next visit.
    if (!MngFiles::EliminarNivelDeDisco(levelToDelete)) {
        Aviso("editor_delete_error");
        return false;
    }
    // The controller takes the item out of its list as well; an item without one can only hide
    // itself.
    if (ControlNivelesUsuario* c = myController.Get())
        c->Quitar(this);
    else
        gameObject()->SetActive(false);
    return true;
}

void BotonDeNivelDeUsuario::SaveNewName(const std::string& name) {
    if (!metaData) return;
    // Puts the stored name back in the field without notifying, so the correction is not taken for
    // another edit.
    auto restore = [this] {
        if (platform::InputField* campo = tituloRenderer.Get())
            campo->SetTextWithoutNotify(metaData->strName);
    };
    if (name.empty()) {
        Aviso("editor_level_name");
        restore();
        return;
    }
    // Leaving the field without a change writes nothing to disk.
    if (name == metaData->strName) return;
    // The new name must be in the chart before saving, because the chart writes itself; the old
    // one is kept for the way back.
    std::string before = metaData->strName;
    metaData->strName = name;
    if (!metaData->GuardarEnDisco()) {
        // The file keeps the old name, so the item does too.
        metaData->strName = before;
        restore();
        Aviso("editor_save_error");
    }
}

// ---- the screen ----

void ControlNivelesUsuario::Awake() {
    DesactivarPopUps();
    LoadLevels();
}

void ControlNivelesUsuario::Update() {
    // The back key closes the wizard and goes no further; an open dialog takes it first.
    if (!popupsMostrados || !platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
    if (PopupsManager* p = PopupsManager::Instance(); p && p->PopUpOpened()) return;
    // The press is taken only after both checks have passed, so one meant for an open dialog is
    // left for it.
    if (platform::Input::TakeBackKeyDown()) DesactivarPopUps();
}

void ControlNivelesUsuario::DesactivarPopUps() {
    popupsMostrados = false;
    // Steps are tested before their object is asked for, and unset ones give null entries that the
    // loop skips.
    for (platform::GameObject* o :
         {contenedorPopUps.Get(), popUpCrearAutor ? popUpCrearAutor->gameObject() : nullptr,
          popUpCrearCancion ? popUpCrearCancion->gameObject() : nullptr,
          popUpCrearRieles ? popUpCrearRieles->gameObject() : nullptr})
        if (o) o->SetActive(false);
}

void ControlNivelesUsuario::LoadLevels() {
    BotonDeNivelDeUsuario* plantilla = botonTemplate.Get();
    bool templateUsed = false;
    for (const std::string& name : MngFiles::ListaDeNivelesEnDisco()) {
        // A file that is not a chart is skipped (the reader warns and keeps it aside), never
        // deleted.
        std::optional<LevelData> chart = MngFiles::CargarLevelDataDeDisco(name);
        if (!chart) {
            platform::Log::Warning("La lista de niveles creados omite {0}: no se pudo leer", name);
            continue;
        }
        BotonDeNivelDeUsuario* item = nullptr;
        // The first readable chart fills the template itself and later ones get clones under the
        // same parent. With files a, b and c where b is unreadable, a takes the template, c a
        // clone, and b only a warning.
        if (plantilla && !templateUsed) {
            item = plantilla;
            templateUsed = true;
        } else if (plantilla && clonar) {
            item = clonar(plantilla->Parent());
        }
        // Without a template or a way to clone, no later file could get an item either, so the
        // loop ends. A template alone shows one level.
        if (!item) break;
        chart->strFileName = name;
        item->levelData(std::move(*chart));
        item->myController = this;
        botones.emplace_back(item);
    }
    // With no readable level the template would stand as an empty item, so it is hidden.
    if (plantilla && !templateUsed) plantilla->gameObject()->SetActive(false);
    if (platform::Button* b = crearNivel.Get())
        b->onClick.AddListener([self = Ref<ControlNivelesUsuario>(this)] {
            if (ControlNivelesUsuario* s = self.Get()) s->AbrirPopUpCrear();
        });
}

void ControlNivelesUsuario::AbrirPopUpCrear() {
    BotonDeNivelDeUsuario::PlayBtnSound();
    if (platform::GameObject* c = contenedorPopUps.Get()) c->SetActive(true);
    // Set before the account is checked, so the back key can close the container whichever branch
    // follows.
    popupsMostrados = true;
    BackendManager* backend = BackendManager::Instance;
    if (backend && backend->LoggedWithMail()) {
        // An account that already has a display name skips the author step and starts at the song.
        if (!backend->titleDisplayName.empty()) {
            if (PopUpCrearCancion* paso = popUpCrearCancion.Get()) paso->Show();
        } else if (PopUpCrearAutor* paso = popUpCrearAutor.Get()) {
            paso->Show();
        }
        return;
    }
    // The road goes on in the settings, where the account is made; the wizard,
    // with no step to show, closes rather than stay over the screen empty.
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("create_account_editor"), [self = Ref<ControlNivelesUsuario>(this)] {
            if (ControlNivelesUsuario* s = self.Get()) s->DesactivarPopUps();
            if (PopupsManager* popups = PopupsManager::Instance()) popups->OpenPopUpOptions();
        });
}

void ControlNivelesUsuario::CerrarPopUps() {
    BotonDeNivelDeUsuario::PlayBtnSound();
    DesactivarPopUps();
}

void ControlNivelesUsuario::Quitar(BotonDeNivelDeUsuario* item) {
    // Also clears entries whose item no longer exists. The list is cleaned before the object is
    // destroyed, while the pointer can still be compared.
    std::erase_if(botones,
                  [item](const Ref<BotonDeNivelDeUsuario>& b) { return !b || b.Get() == item; });
    // The template stays as the scene's model, hidden.
    if (item == botonTemplate.Get())
        item->gameObject()->SetActive(false);
    else
        platform::Destroy(item->gameObject());
}

}  // namespace game

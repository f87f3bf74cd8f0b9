/*
 * Fills the pause popup with the song title and translated labels, and wires its buttons to the
 * settings managers and the editor's save dialog. Start binds the listeners once, while each
 * opening chooses the visible buttons from the level mode and the editing state. The settings keep
 * no copy here: every toggle changes its manager and then rebuilds the labels from the managers'
 * current values. A banner ad is requested on opening and destroyed when the popup closes or is
 * disabled.
 */
#include "gameplay/UiPopPause.h"

#include "backend/AdManager.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "editor/EditorSaveDialog.h"
#include "gameplay/MngGameplay.h"
#include "platform/engine/Format.h"
#include "services/AnchoRielesManager.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PostProcessManager.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"

namespace game {

namespace {

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

void PonerTexto(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* text = t.Get()) text->text = s;
}

void MostrarBoton(const platform::Ref<platform::Button>& b, bool visible) {
    if (platform::Button* button = b.Get())
        if (platform::GameObject* o = button->gameObject()) o->SetActive(visible);
}

std::string SiNo(bool on) { return LanguageManager::Trad(on ? "settings_on" : "settings_off"); }

}  // namespace

void UiPopPause::Start() {
    std::string linea;
    SongData* song = GlobalData::CurrentSong();
    std::string nombre = song ? song->strSongName : std::string();
    // The campaign index starts at zero, so index 4 is shown as level 5. Other modes show the song
    // name alone, which is empty when no song is set.
    if (GlobalData::ModoDeNivel() == LevelMode::Campaign)
        linea = LanguageManager::Trad("level") + " " + std::to_string(GlobalData::NivelDeCampaniaActualIndex() + 1) +
                ": " + nombre;
    else
        linea = nombre;
    PonerTexto(textNivelCancion, linea);
    PonerTexto(textTitle, LanguageManager::Trad("pause"));
    PonerTexto(placeholderText, LanguageManager::Trad("editor_name"));
    PonerTexto(editarText, LanguageManager::Trad("pause_edit"));
    PonerTexto(saveAndPlayText, LanguageManager::Trad("editor_save_play"));
    PonerTexto(saveAndExitText, LanguageManager::Trad("editor_save_exit"));
    PonerTexto(exitText, LanguageManager::Trad("editor_exit"));
    if (!botonesAtados_) {
        // Listeners add up on a button, so binding twice would run a toggle twice per tap and
        // leave the setting unchanged.
        botonesAtados_ = true;
        auto atar = [](const Ref<platform::Button>& b, std::function<void()> f) {
            if (platform::Button* button = b.Get()) button->onClick.AddListener(std::move(f));
        };
        atar(btnSound, [this] { ToggleSounds(); });
        atar(btnVibration, [this] { ToggleVibration(); });
        atar(btnQuality, [this] { ToggleQuality(); });
        atar(btnAncho, [this] { ToggleAncho(); });
        // The dialog is a separate object, so its handlers hold a reference and check it at each
        // tap, while the popup's own toggles capture `this`.
        Ref<EditorSaveDialog> d = dialogoEditor;
        atar(btnSaveAndPlay, [d] { if (EditorSaveDialog* x = d.Get()) x->JugarNivel(); });
        atar(btnSaveAndExit, [d] { if (EditorSaveDialog* x = d.Get()) x->GuardarNivel(); });
        atar(btnExit, [d] { if (EditorSaveDialog* x = d.Get()) x->SalirSinGuardar(); });
        atar(botonEditar, [d] { if (EditorSaveDialog* x = d.Get()) x->EditarNivel(); });
        if (platform::InputField* f = textInput.Get()) {
            f->onSelect.AddListener([this](const std::string&) { OnSelect(); });
            f->onDeselect.AddListener([this](const std::string&) { OnDeselect(); });
        }
    }
    if (EditorSaveDialog* d = dialogoEditor.Get()) {
        // The dialog needs the input field before Prellenar can work with it; OnDeselect then sets
        // the placeholder to match the resulting text.
        d->campo = textInput;
        d->Prellenar();
    }
    OnDeselect();
    // The event is static and outlives this popup, so the id is kept for OnDestroy to remove a
    // listener that captures `this`.
    idiomaId_ = LanguageManager::onChangeLanguage.AddListener([this] { ChangeText(); });
    ChangeText();
}

void UiPopPause::OnDestroy() {
    if (idiomaId_) LanguageManager::onChangeLanguage.RemoveListener(idiomaId_);
    if (AdManager* ads = AdManager::Instance(); ads && isOpened) ads->DestroyBanner();
}

void UiPopPause::OnDisable() {
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
}

void UiPopPause::OpenPopup() {
    PopupBase::OpenPopup();
    // A challenge stage is not replayed from here.
    bool desafio = GlobalData::ModoDeNivel() == LevelMode::Challenge;
    // In a challenge the centred menu button replaces the pair of menu and replay.
    MostrarBoton(btnMenuCentrado, desafio);
    MostrarBoton(btnMenu, !desafio);
    MostrarBoton(btnReplay, !desafio);
    bool custom = GlobalData::ModoDeNivel() == LevelMode::Custom;
    bool editando = MngGameplay::Editando();
    if (platform::GameObject* o = cancionText.Get()) o->SetActive(custom && editando);
    // Only a player-made level played in play mode goes back to the editor.
    MostrarBoton(botonEditar, custom && !editando);
    if (custom && editando) {
        MngGameplay* g = MngGameplay::Singleton();
        // A missing level or note list counts as 0 notes. The same text goes to both labels, the
        // shadow and the fill, so they stay aligned.
        size_t n = g && g->notas ? g->notas->size() : 0;
        std::string cuenta = platform::Format(formatoNotasCount, n, LevelData::MAX_NOTAS_CUSTOM);
        PonerTexto(textCantNotasSombra, cuenta);
        PonerTexto(textCantNotasFill, cuenta);
    }
    ChangeText();
    if (AdManager* ads = AdManager::Instance()) ads->RequestBanner(BannerPosition::Bottom);
}

void UiPopPause::ClosePopup() {
    // A popup already closed returns here, so the base class does not close it a second time.
    if (!isOpened) return;
    PopupBase::ClosePopup();
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
}

void UiPopPause::ChangeText() {
    // Without their managers the labels fall back to sound on, vibration off and width x1, so the
    // popup can be filled even where those services do not exist.
    AudioManager* audio = AudioManager::Instance();
    PonerTexto(soundButtonText,
               LanguageManager::Trad("settings_sfx") + ": " + SiNo(audio ? audio->GetSfxState() : true));
    TzVibrationManager* v = TzVibrationManager::Instance();
    PonerTexto(vibrationButtonText,
               LanguageManager::Trad("settings_vibration") + ": " + SiNo(v ? v->VibrationOn() : false));
    PonerTexto(qualityButtonText, LanguageManager::Trad("settings_quality") + ": " +
                                      LanguageManager::Trad(QualityManager::TextKey(QualityManager::currentSettings)));
    AnchoRielesManager* ancho = AnchoRielesManager::Instance();
    PonerTexto(anchoText, LanguageManager::Trad("width_button") + ": x" + (ancho ? ancho->GetCurrent() : "1"));
}

void UiPopPause::OnSelect() {
    if (platform::Graphic* g = placeHolder.Get()) g->SetEnabled(false);
}

void UiPopPause::OnDeselect() {
    platform::InputField* f = textInput.Get();
    // The placeholder returns only over an empty field; with text left in it, it would be drawn on
    // top of what the player typed. A missing field counts as empty.
    if (platform::Graphic* g = placeHolder.Get()) g->SetEnabled(!f || f->text().empty());
}

void UiPopPause::ToggleSounds() {
    // Requested before the switch, while the previous sound setting still holds.
    Sonar(AudioId::SettingsButton);
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSfxState(audio->GetSfxState() ? 0 : 1);
    ChangeText();
}

void UiPopPause::ToggleVibration() {
    Sonar(AudioId::SettingsButton);
    if (TzVibrationManager* v = TzVibrationManager::Instance()) v->VibrationOn(!v->VibrationOn());
    ChangeText();
}

void UiPopPause::ToggleQuality() {
    Sonar(AudioId::SettingsButton);
    // Without a manager the static setting is still advanced, so the label and the next tap
    // continue from the new quality.
    GraphicsQuality next = QualityManager::NextQuality(QualityManager::currentSettings);
    if (QualityManager* q = QualityManager::Instance())
        q->SetGraphicsSettings(next);
    else
        QualityManager::currentSettings = next;
    ChangeText();
    // Runs after the quality has changed, so the post-processing check sees the new setting.
    if (PostProcessManager* pp = PostProcessManager::Instance()) pp->CheckPostProcessState();
}

void UiPopPause::ToggleAncho() {
    if (AnchoRielesManager* ancho = AnchoRielesManager::Instance()) ancho->OnToggle();
    ChangeText();
    // The width is toggled first and then applied to the running level, so the change shows
    // without a restart.
    if (MngGameplay* g = MngGameplay::Singleton()) g->SetAnchoRieles();
}

}  // namespace game

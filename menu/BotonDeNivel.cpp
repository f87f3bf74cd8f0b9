/*
 * Fills a card from a campaign level and starts the song scene when asked. SetLevel stores the
 * level's pointer and passes its stars and lock through the same setters that other code can call,
 * each of which updates the widgets and, where there is one, the animator. EstadoActual decides
 * separately whether the card is seen, tapped and full size. Widgets that are not set are skipped,
 * so a card may carry only some of them.
 */
#include "menu/BotonDeNivel.h"

#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "menu/AnimZunMenu.h"
#include "platform/engine/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/TransicionManager.h"
#include "services/TzVibrationManager.h"

namespace game {
namespace {

constexpr float kStartDelay = 2.0f;

// Gives nullptr for an index outside the list, so a difficulty of 4 with four names is treated as
// having no name.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// The component is cached once found, but its controller is tested on each call: without one the
// slot acts as if it had no animator, and it starts to animate when a controller appears.
platform::Animator* BotonDeNivel::GetAnimator() {
    if (!animator) animator.Reset(GetComponent<platform::Animator>());
    platform::Animator* a = animator.Get();
    return a && a->controller() ? a : nullptr;
}

BotonDeNivel::Estado BotonDeNivel::EstadoActual() const { return estado_; }

void BotonDeNivel::EstadoActual(Estado value) {
    estado_ = value;
    if (platform::Animator* a = GetAnimator()) a->SetInteger(intEstado, static_cast<int>(value));
    // A hidden slot is neither seen nor tapped, with or without its animator.
    auto* group = GetComponent<platform::CanvasGroup>();
    // The group is added on first use, so a slot needs none in its scene.
    if (!group) group = gameObject()->AddComponent<platform::CanvasGroup>();
    bool shown = value != Estado::Oculto;
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = group->blocksRaycasts = shown;
    // Only the focused card has full size; hidden ones take the same 0.8 as unfocused ones.
    gameObject()->transform().localScale = value == Estado::Enfocado ? platform::Vector3{1, 1, 1}
                                                                      : platform::Vector3{0.8f, 0.8f, 1};
}

void BotonDeNivel::Estrellas(int value) {
    estrellas = value;
    if (platform::Animator* a = GetAnimator(); a && !intEstrellas.empty()) a->SetInteger(intEstrellas, value);
    // The images change only when both sprites are named. A value of 2 over three images then
    // lights the first two and dims the third.
    if (spriteEstrellaActiva.empty() || spriteEstrellaInactiva.empty() || estrellasUI.empty()) return;
    for (size_t i = 0; i < estrellasUI.size(); ++i)
        if (platform::Image* img = estrellasUI[i].Get())
            img->sprite = static_cast<int>(i) < value ? spriteEstrellaActiva : spriteEstrellaInactiva;
}

void BotonDeNivel::Jugable(bool value) {
    jugable = value;
    // A locked card is tinted with the lock graphic's own colour, or a dark grey when there is no
    // lock graphic.
    platform::Color candado = bloqueadoRenderer ? bloqueadoRenderer->color : platform::Color{0.4f, 0.4f, 0.4f, 1};
    if (platform::Text* t = numeroRenderer.Get()) t->gameObject()->SetActive(value);
    if (platform::Graphic* g = bloqueadoRenderer.Get()) g->gameObject()->SetActive(!value);
    for (const auto& star : estrellasUI)
        if (platform::Image* img = star.Get()) img->gameObject()->SetActive(value);
    platform::Color tinte = value ? platform::Color::White() : candado;
    if (platform::Image* img = imgPlay.Get()) img->color = tinte;
    if (platform::Text* t = tituloRenderer.Get()) t->color = tinte;
    if (platform::Image* img = imgCofre.Get()) img->color = tinte;
    if (platform::Text* t = textoCofre.Get()) t->color = value ? colorTextCofre : candado;
    // Only a locked card changes the difficulty colour here; a playable one keeps what SetLevel
    // gave it.
    if (!value)
        if (platform::Text* t = dificultadRenderer.Get()) t->color = candado;
    if (platform::Animator* a = GetAnimator(); a && !boolJugable.empty()) a->SetBool(boolJugable, value);
}

void BotonDeNivel::IndiceDeMentirita(int value) {
    _indiceDeMentirita = value;
    // The stored index counts from 0 and the card shows it from 1. Widening before the addition
    // keeps the largest int from overflowing.
    if (platform::Text* t = numeroRenderer.Get()) t->text = std::to_string(static_cast<long long>(value) + 1);
}

platform::Vector2 BotonDeNivel::Posicion() const {
    return platform::RectTransform::Of(gameObject())->anchoredPosition;
}

void BotonDeNivel::Posicion(platform::Vector2 value) {
    platform::RectTransform::Of(gameObject())->anchoredPosition = value;
}

void BotonDeNivel::SetDificultadText() {
    if (!nivel) return;
    const std::string* name = At(difNames, nivel->dificultad);
    // A difficulty without a name leaves just the translated "play_dif" and a space.
    std::string text = LanguageManager::Trad("play_dif") + " " + (name ? LanguageManager::Trad(*name) : "");
    if (platform::Text* t = dificultadRenderer.Get()) t->text = text;
    if (platform::Text* t = sombraDificultadRenderer.Get()) t->text = text;
}

// A null level leaves the slot showing what it had.
void BotonDeNivel::SetLevel(CampaniaData::NivelDeCampania* level) {
    if (!level) return;
    nivel = level;
    if (platform::Text* t = tituloRenderer.Get()) t->text = level->NombreDeCancion();
    SetDificultadText();
    if (platform::Text* t = dificultadRenderer.Get())
        if (const platform::Color* c = At(difColors, level->dificultad)) t->color = *c;
    Estrellas(level->Estrellas());
    // Must follow the difficulty colour above, which a locked level replaces with the lock's
    // colour.
    Jugable(level->jugable);
    // The chest image shows for a level with prizes even after the chest was opened; contCofre
    // below also needs it unopened.
    if (platform::Image* img = imgCofre.Get()) img->gameObject()->SetActive(level->HasPremios());
    if (platform::GameObject* o = newLevel.Get()) o->SetActive(level->nuevoNivel);
    if (platform::GameObject* o = contCofre.Get()) o->SetActive(level->HasPremios() && !level->Resultados().chestOpened);
}

// Runs again on a language change. The song title does not go through the translator, so it is
// left alone.
void BotonDeNivel::ChangeText() {
    if (platform::Text* t = textoCofre.Get()) t->text = LanguageManager::Trad("play_extra");
    SetDificultadText();
}

// The card's own level is only tested for null. The scene comes from GlobalData::CurrentSong(),
// read after the user level is cleared and the campaign mode is set, so both must stay above that
// call.
void BotonDeNivel::IniciarNivel() {
    if (!nivel) return;
    GlobalData::NivelDeUsuario(nullptr);
    GlobalData::ModoDeNivel(LevelMode::Campaign);
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
    if (AnimZunMenu* avatar = animZunMenu.Get()) avatar->AnimarDisparo();
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::PlayDisparo);
    if (TzVibrationManager* h = TzVibrationManager::Instance()) h->Haptic(platform::HapticKind::Selection);
    SongData* song = GlobalData::CurrentSong();
    std::string scene = song ? song->strSceneForSong : std::string();
    platform::Log::Message("Nivel que voy a abrir: " + scene);
    // By now the mode is set and the shot has been played; without a song only the transition is
    // left out.
    if (!song) {
        platform::Log::Error("BotonDeNivel: el nivel enfocado no tiene cancion");
        return;
    }
    TransicionManager::IniciarTransicion(scene, kStartDelay, false);
}

}  // namespace game

/*
 * Drives the in-level screen: score, combo, bonus and star widgets, the pause popup, the editor's
 * buttons, and the way out of the level. Start fits the layout to the screen, sets up the panels
 * for the level mode, binds the buttons and subscribes to the events of the controller
 * (MngGameplay) and the score keeper (MngVidaYPuntos); OnDestroy undoes those subscriptions. After
 * that, the keeper's events push new values into the widgets, while LateUpdate polls the
 * controller for song progress and editor state. Back, replay and next funnel into Salir, which
 * lets one exit through, passes it by the ads client and ends in TerminarSalida, where the scene
 * changes. Scene references are checked before use, so an unset widget is skipped.
 */
#include "gameplay/UIGameplay.h"

#include "online/RoomServiceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "backend/AdManager.h"
#include "backend/BackendManager.h"
#include "core/content/CampaniaData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/PowerupManager.h"
#include "editor/EditorToolbar.h"
#include "gameplay/ActivadorDeParticulas.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "menu/ZunMeshReferences.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/input/Input.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/PostProcessManager.h"
#include "services/QualityManager.h"
#include "services/TransicionManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using platform::Animator;
using platform::GameObject;

namespace {

void Mostrar(const platform::Ref<GameObject>& go, bool visible) {
    if (GameObject* o = go.Get()) o->SetActive(visible);
}

// An aura that is a particle group plays and stops its systems with its object.
void MostrarAura(const platform::Ref<GameObject>& go, bool visible) {
    GameObject* o = go.Get();
    if (!o) return;
    if (ActivadorDeParticulas* a = o->GetComponent<ActivadorDeParticulas>())
        visible ? a->ActivarParticulas() : a->DesactivarParticulas();
    else
        o->SetActive(visible);
}

// Takes a reference to one component but switches its whole object, so whatever else sits on that
// object or below it goes with it.
template <class T>
void MostrarDe(const platform::Ref<T>& c, bool visible) {
    if (T* t = c.Get())
        if (GameObject* o = t->gameObject()) o->SetActive(visible);
}

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

void PonerTexto(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* text = t.Get()) text->text = s;
}

// std::stoi takes leading zeros as decimal, so "001235" reads as 1235. Empty, non-numeric or
// out-of-range text makes it throw, and the result is then 0, the same as for an unset label.
int LeerEntero(const platform::Ref<platform::Text>& t) {
    platform::Text* text = t.Get();
    if (!text) return 0;
    try {
        return std::stoi(text->text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

// ---- links and values ----

MngGameplay* UIGameplay::Gameplay() const {
    // A reference set in the scene wins. The singleton is asked again on each call and not stored,
    // so the answer can change between calls.
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

MngVidaYPuntos* UIGameplay::VidaYPuntos() {
    // The scene search runs only while the reference is empty. Its result is kept, so later calls
    // are cheap; with no engine or no keeper in the scene this returns null and callers must
    // check.
    if (!vidaYPuntos)
        if (auto* e = platform::Engine::CurrentOrNull()) vidaYPuntos = e->FindObjectOfType<MngVidaYPuntos>();
    return vidaYPuntos.Get();
}

float UIGameplay::VidaNormalizada() const {
    platform::Slider* s = sliderVida.Get();
    // Without a slider the life reads as full.
    return s ? s->value() : 1.f;
}

void UIGameplay::VidaNormalizada(float value) {
    if (platform::Slider* s = sliderVida.Get()) s->SetValue(value);
}

std::string UIGameplay::FormatearPuntos(float value, const std::string& format) {
    // A custom format of zeros: the whole number, padded to the count of zeros.
    double rounded = std::round(static_cast<double>(value));
    // With the format "000000", 1234.6 rounds to 1235, has four digits and gets two zeros in
    // front: "001235". The sign is added after padding, so -7 with "000" gives "-007". A number
    // longer than the format is not cut.
    long long whole = static_cast<long long>(rounded);
    size_t digits = static_cast<size_t>(std::count(format.begin(), format.end(), '0'));
    std::string s = std::to_string(whole < 0 ? -whole : whole);
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return whole < 0 ? "-" + s : s;
}

// The label is the store: this parses the text back, so the result is the rounded figure on screen
// and not the exact float that was set.
float UIGameplay::Puntos() const { return static_cast<float>(LeerEntero(textPuntos)); }

void UIGameplay::Puntos(float value) {
    std::string s = FormatearPuntos(value, formatPuntos);
    // Online the score goes to the first player's versus label and bar, and the method returns
    // before touching textPuntos, which Start hides in that mode.
    if (GlobalData::ModoDeNivel() == LevelMode::Online) {
        PonerTexto(player1Score, s);
        if (platform::Image* bar = player1ScoreBar.Get()) {
            MngVidaYPuntos* keeper = VidaYPuntos();
            float max = keeper ? keeper->puntajeMaximo : 0.f;
            // The bar is a fraction of the keeper's maximum: 2500 of 10000 fills 0.25. A missing
            // keeper or a maximum of 0 gives an empty bar instead of a division by zero.
            bar->fillAmount = max > 0 ? value / max : 0.f;
        }
        return;
    }
    PonerTexto(textPuntos, s);
}

int UIGameplay::Combo() const { return LeerEntero(textCombo); }

void UIGameplay::Combo(int value) { PonerTexto(textCombo, std::to_string(value)); }

Animator* UIGameplay::TextComboAnimator() {
    // Looked up on first use and kept, since the combo handler asks for it on each change.
    if (!textComboAnimator_)
        if (platform::Text* t = textCombo.Get()) textComboAnimator_ = t->GetComponent<Animator>();
    return textComboAnimator_.Get();
}

Animator* UIGameplay::TextBonusAnimator() {
    if (!textBonusAnimator_)
        if (platform::Text* t = textBonus.Get()) textBonusAnimator_ = t->GetComponent<Animator>();
    return textBonusAnimator_.Get();
}

// ---- start ----

UIGameplay::AjusteDeAspecto UIGameplay::CalcularAjusteDeAspecto(float ancho, float alto) {
    // r is height over width, and 1 when the width is not positive. m falls from 1 at r = 1.35 to
    // 0 at r = 1.75 and is clamped outside that span. At r = 1.55, m is 0.5 and the second value
    // is 40 - 4.5 = 35.5; the narrowest screens get 40, the widest 31.
    float r = ancho > 0 ? alto / ancho : 1.f;
    float m = std::clamp((r - 1.35f) / -0.4f + 1.f, 0.f, 1.f);
    return {m, 40.f - 9.f * m, r >= 1.8f, r >= 1.f};
}

void UIGameplay::Start() {
    platform::Vector2 screen = platform::Canvas::ScreenSize();
    AjusteDeAspecto ajuste = CalcularAjusteDeAspecto(screen.x, screen.y);
    if (platform::Canvas* c = canvas.Get()) c->matchWidthOrHeight = ajuste.match;
    if (MngGameplay* g = Gameplay(); g && ajuste.ajustarCamara)
        if (platform::Camera* cam = g->mainCamera.Get()) {
            // A 24 mm sensor height turns the focal length into a field of view.
            constexpr float kPi = 3.14159265f;
            // Half the sensor height over the focal length is the tangent of half the angle, and
            // the last factor turns radians into degrees. A focal length of 40 gives about 33.4
            // degrees, and 31 about 42.3, so a shorter one sees more.
            cam->fieldOfView = 2.f * std::atan(12.f / ajuste.focal) * 180.f / kPi;
        }
    if (ajuste.subirPuntaje)
        if (GameObject* score = contScore.Get())
            if (auto* rt = score->GetComponent<platform::RectTransform>()) {
                // Both anchors get the same height, so the score block is pinned at 92% of its
                // parent and does not stretch with it.
                rt->anchorMin.y = 0.92f;
                rt->anchorMax.y = 0.92f;
            }

    PonerTexto(textComboLabel, LanguageManager::Trad("ui_combo"));
    PonerTexto(textBonusLabel, LanguageManager::Trad("ui_bonus"));
    PonerTexto(textObjetivoTitle, LanguageManager::Trad("ui_objective"));
    PonerTexto(textLimpiarCancion, LanguageManager::Trad("editor_delete"));
    PonerTexto(textDescartarCambios, LanguageManager::Trad("editor_undo"));
    PonerTexto(textBorrarNotas, LanguageManager::Trad("editor_erase"));
    PonerTexto(textCompartirCancion, LanguageManager::Trad("editor_share"));
    // Gives the widgets the lowest tier's colour until the first bonus change arrives.
    ColorearInterfaz(0);

    LevelMode mode = GlobalData::ModoDeNivel();
    Mostrar(versusContainer, mode == LevelMode::Online);
    switch (mode) {
        case LevelMode::Campaign:
            MostrarObjetivoEnPanel();
            // The index counts from 0 and the label from 1, so index 4 is shown as level 5. The
            // challenge label below does the same.
            PonerTexto(textLevelName, LanguageManager::Trad("level") + " " +
                                          std::to_string(GlobalData::NivelDeCampaniaActualIndex() + 1));
            break;
        case LevelMode::Custom:
            if (LevelData* nivel = GlobalData::NivelDeUsuario()) PonerTexto(textLevelName, nivel->strName);
            break;
        case LevelMode::Online:
            // Online swaps the single-player widgets for the versus panel. The pause button goes
            // through DesactivarBtnPausa, not a plain hide, so that the Escape key and focus
            // changes are blocked too.
            MostrarDe(textLevelName, false);
            DesactivarBtnPausa();
            MostrarDe(textPuntos, false);
            MostrarDe(mainUserText, false);
            MostrarDe(sliderVida, false);
            Mostrar(contStars, false);
            if (platform::Image* b = player1ScoreBar.Get()) b->fillAmount = 0;
            if (platform::Image* b = player2ScoreBar.Get()) b->fillAmount = 0;
            // A back-end display name is shown as written, never as markup.
            if (platform::Text* t = player1Name.Get()) {
                t->supportRichText = false;
                if (BackendManager* b = BackendManager::Instance) t->text = b->titleDisplayName;
            }
            if (platform::Text* t = player2Name.Get()) t->supportRichText = false;
            IniciarOnline();
            break;
        case LevelMode::Challenge:
            if (GlobalData::CurrentObjective() != TypeOfObjective::None) MostrarObjetivoEnPanel();
            PonerTexto(textLevelName, LanguageManager::Trad("challenge") + " " +
                                          std::to_string(GlobalData::CurrentChallengeLevelIndex + 1));
            break;
    }

    // The objective panel stays hidden, even with its text filled in, until StartGame shows it and
    // plays its animation.
    Mostrar(contObjetivo, false);
    TypeOfObjective objetivo = GlobalData::CurrentObjective();
    // A volume of 0 makes StartGame skip the objective's sound.
    if (objetivo == TypeOfObjective::None) volumenObjetivo = 0;
    // These two objectives have a running figure to show; ActualizarNotasPerdidas and
    // ActualizarComboMayor write it.
    if (objetivo == TypeOfObjective::NotasPerdidas || objetivo == TypeOfObjective::ComboMayor)
        Mostrar(contObjExtra, true);

    // Binds a handler if the button is set, so the lists below can name buttons a scene leaves
    // out.
    auto atar = [](const platform::Ref<platform::Button>& b, std::function<void()> f) {
        if (platform::Button* button = b.Get()) button->onClick.AddListener(std::move(f));
    };
    atar(botonResumeFromPause, [this] { ResumeFromPause(); });
    for (auto& b : botonPlay) atar(b, [this] { Play(); });
    atar(botonPausa, [this] { Pausa(); });
    for (auto& b : botonVolver) atar(b, [this] { OnBtnNavegarAtrasClicked(); });
    for (auto& b : botonReplay) atar(b, [this] { OnBtnReplayClicked(); });
    for (auto& b : botonContinue) atar(b, [this] { OnBtnGoToNextLevelClicked(); });
    if (EditorToolbar* t = toolbar.Get()) {
        // The jump lengths are copied once, here; changing them on this component later does not
        // reach the toolbar.
        t->tiempoSaltadoAdelante = tiempoSaltadoAdelante;
        t->tiempoSaltadoAtras = tiempoSaltadoAtras;
        // The button handlers hold a reference and look the toolbar up at each tap, so a tap after
        // the toolbar is destroyed does nothing.
        platform::Ref<EditorToolbar> tb = t;
        atar(botonLimpiarCancion, [this] { LimpiarCancion(); });
        atar(botonDescartarCambios, [this] { DeshacerCambiosNivel(); });
        atar(botonCompartirCancion, [this] { CompartirCancion(); });
        atar(botonBorrarNotas, [tb] { if (EditorToolbar* x = tb.Get()) x->AlternarBorrarNotas(); });
        atar(botonSaltoAdelante, [tb] { if (EditorToolbar* x = tb.Get()) x->SaltoAdelante(); });
        atar(botonSaltoAtras, [tb] { if (EditorToolbar* x = tb.Get()) x->SaltoAtras(); });
        if (platform::Slider* s = sliderCancionEdit.Get())
            s->onValueChanged.AddListener([this](float v) { SaltoTemporal(v); });
    }
    // In this screen the save button only opens the pause popup. The check keeps a second tap from
    // pausing again and repeating the sounds.
    atar(botonGuardarEditando, [this] {
        if (!PausaMostrandose()) Pausa();
    });

    if (MngGameplay* g = Gameplay()) {
        // Remembers which controller was subscribed to. Gameplay() may answer with another one, or
        // none, by the time OnDestroy removes the listeners, and the ids are valid only for this
        // one.
        escuchado_ = g;
        ganarId_ = g->AlGanar.AddListener([this] { AlGanar(); });
        perderId_ = g->AlPerder.AddListener([this] { AlPerder(); });
    }
    if (MngVidaYPuntos* s = VidaYPuntos()) {
        escuchadoPuntos_ = s;
        vidaId_ = s->AlVariarVidaNormalizada.AddListener([this](float v) { AlVariarVidaNormalizada(v); });
        puntosId_ = s->AlVariarPuntaje.AddListener([this](float v) { AlVariarPuntos(v); });
        comboId_ = s->AlVariarCombo.AddListener([this](int v) { AlVariarCombo(v); });
        estrellasId_ = s->AlVariarEstrellas.AddListener([this](int e, float f) { AlVariarEstrellas(e, f); });
        bonusId_ = s->AlVariarBonus.AddListener([this](const ComboBonus* a, const ComboBonus* n) { AlVariarBonus(a, n); });
    }
    SwitchUI();
    DesactivarVortaku();
    // From here on OnApplicationPause and OnApplicationFocus may open the pause popup; events that
    // come before this point are ignored.
    iniciado_ = true;
}

void UIGameplay::MostrarObjetivoEnPanel() {
    TypeOfObjective objetivo = GlobalData::CurrentObjective();
    // The objective's enum value is the index into the description keys, so the table and the enum
    // must keep the same order. An empty key clears the label instead of asking for a translation.
    const std::string& key = CampaniaData::descObjectivos[static_cast<size_t>(objetivo)];
    PonerTexto(textObjetivo,
               key.empty() ? std::string() : LanguageManager::TradFormat(key, GlobalData::CurrentObjectiveAmount()));
}

void UIGameplay::OnDestroy() {
    // The handlers capture this object, so they must go before it does. A controller or keeper
    // destroyed earlier reads as null and is skipped.
    if (MngGameplay* g = escuchado_.Get()) {
        g->AlGanar.RemoveListener(ganarId_);
        g->AlPerder.RemoveListener(perderId_);
    }
    if (MngVidaYPuntos* s = escuchadoPuntos_.Get()) {
        s->AlVariarVidaNormalizada.RemoveListener(vidaId_);
        s->AlVariarPuntaje.RemoveListener(puntosId_);
        s->AlVariarCombo.RemoveListener(comboId_);
        s->AlVariarEstrellas.RemoveListener(estrellasId_);
        s->AlVariarBonus.RemoveListener(bonusId_);
    }
}

// ---- score keeper handlers ----

void UIGameplay::AlVariarCombo(int value) {
    Combo(value);
    if (Animator* a = TextComboAnimator()) a->SetTrigger(trigAnimAumenta);
}

std::vector<Animator*> UIGameplay::AnimatorsEstrellas() {
    // The search under the parent runs at most once: the flag stops it from repeating when nothing
    // was found. A list already filled in the scene is used as it is.
    if (animatorsEstrellas.empty() && !estrellasBuscadas_) {
        estrellasBuscadas_ = true;
        if (GameObject* padre = padreDeAnimatorsEstrellas.Get())
            for (Animator* a : padre->GetComponentsInChildren<Animator>(true)) animatorsEstrellas.emplace_back(a);
    }
    std::vector<Animator*> out;
    // Destroyed animators stay in the result as null, so that a position still matches its star
    // number; callers check each entry.
    for (auto& a : animatorsEstrellas) out.push_back(a.Get());
    return out;
}

void UIGameplay::AlVariarEstrellas(int estrella, float fill) {
    std::vector<Animator*> stars = AnimatorsEstrellas();
    if (estrella < 0 || estrella >= static_cast<int>(stars.size())) return;
    // Maps the fill onto the animator's range: 0 gives 0.15, 0.5 gives 0.475 and 1 gives 0.8.
    if (Animator* a = stars[static_cast<size_t>(estrella)]) a->SetFloat(floatEstadoEstrella, fill * 0.65f + 0.15f);
    if (static_cast<size_t>(estrella) < rellenosEstrellas.size())
        if (platform::Image* r = rellenosEstrellas[static_cast<size_t>(estrella)].Get()) r->fillAmount = fill;
}

void UIGameplay::ColorearInterfaz(int n) {
    // With no colours set the widgets keep their own, and the clamp below never sees an empty
    // range.
    if (coloresBonus.empty()) return;
    // Rules with more tiers than colours keep the last colour.
    platform::Color c = coloresBonus[static_cast<size_t>(std::clamp(n, 0, static_cast<int>(coloresBonus.size()) - 1))];
    for (platform::Image* i : {bgBonus.Get(), bgCombo.Get(), sliderVidaFill.Get(), bgObjetivo.Get(), logoZun.Get()})
        if (i) i->color = c;
}

void UIGameplay::AlVariarBonus(const ComboBonus* anterior, const ComboBonus* nuevo) {
    // The bonus label gates the whole handler: without it, the colours, the auras and the pet's
    // reactions are skipped as well.
    if (!textBonus) return;
    // No tier counts as a multiplier of 0, as the score keeper scores it.
    int antes = ComboBonus::ComoEntero(anterior);
    int ahora = ComboBonus::ComoEntero(nuevo);
    PonerTexto(textBonus, platform::Format(formatoBonus, ahora));
    // A multiplier of 2 takes colour 1. No tier gives -1, which ColorearInterfaz clamps to the
    // first colour.
    ColorearInterfaz(ahora - 1);
    if (Animator* a = TextBonusAnimator()) a->SetTrigger(trigAnimAumenta);
    // A rise celebrates and a drop clears; an equal value only replays the label's animation.
    // Falling from 3 to 2 turns the auras off and does not light the one for 2, which comes back
    // only on a later rise to it.
    if (ahora > antes) {
        InvocarVortaku(ahora);
    } else if (ahora < antes) {
        if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->MakeCurrentPetSad();
        DesactivarVortaku();
    }
}

void UIGameplay::InvocarVortaku(int bonus) {
    // Clears the previous tier first, so going from 2 to 3 leaves only the aura for 3 lit.
    DesactivarVortaku();
    ZunMeshReferences* rig = ZunMeshReferences::Singleton();
    if (rig) rig->SpinCurrentPet();
    // Low quality goes without auras and glow, but the pet has already spun.
    if (QualityManager::currentSettings == GraphicsQuality::Low) return;
    if (bonus == 4) {
        MostrarAura(efectoBonus4, true);
        MostrarAura(efectoVortakuCartel, true);
        if (rig) rig->ActiveGlow();
    } else if (bonus == 3) {
        MostrarAura(efectoBonus3, true);
    } else if (bonus == 2) {
        MostrarAura(efectoBonus2, true);
    }
}

void UIGameplay::DesactivarVortaku() {
    MostrarAura(efectoBonus2, false);
    MostrarAura(efectoBonus3, false);
    MostrarAura(efectoBonus4, false);
    MostrarAura(efectoVortakuCartel, false);
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->DeactiveGlow();
}

// ---- what the controller calls ----

void UIGameplay::StartGame() {
    // The sound depends on the volume that Start sets to 0 for levels without an objective.
    if (volumenObjetivo > 0) Sonar(AudioId::ObjetivoStart);
    Mostrar(contObjetivo, true);
    // Records the name of the last state asked for, and does so even when there is no animator to
    // play it.
    estadoObjetivo = "Start";
    if (Animator* a = objetivoAnim.Get()) a->Play("Start");
}

void UIGameplay::ActiveShields() {
    PowerupManager* p = PowerupManager::Instance();
    if (!p) return;
    // Lights the first icons up to the number equipped and hides the rest: with 2 equipped out of
    // 3 icons, 0 and 1 are on and 2 is off.
    for (int i = 0; i < static_cast<int>(shieldsAnimators.size()); ++i)
        if (Animator* a = shieldsAnimators[static_cast<size_t>(i)].Get())
            if (GameObject* o = a->gameObject()) o->SetActive(i < p->Equipados());
}

void UIGameplay::CheckShieldsStatus() {
    PowerupManager* p = PowerupManager::Instance();
    if (!p || p->Equipados() < 1) return;
    // Picks the last icon ActiveShields lights for this count: with 3 equipped, icon 2 turns off.
    // The count read here must therefore still include the shield that is going out.
    size_t i = static_cast<size_t>(p->Equipados() - 1);
    if (i < shieldsAnimators.size())
        if (Animator* a = shieldsAnimators[i].Get()) a->SetTrigger("turnOff");
    ++escudosApagados;
}

void UIGameplay::RestartObjetivo() {
    estadoObjetivo = "Restart";
    if (Animator* a = objetivoAnim.Get()) a->Play("Restart");
}

void UIGameplay::MarcarObjetivoCompletado() {
    if (GlobalData::CurrentObjective() == TypeOfObjective::ComboMayor) Sonar(AudioId::ObjetivoCompletado);
    estadoObjetivo = "Cumplido";
    if (Animator* a = objetivoAnim.Get()) a->Play("Cumplido");
}

void UIGameplay::MarcarObjetivoFallado() {
    estadoObjetivo = "Fallado";
    if (Animator* a = objetivoAnim.Get()) a->Play("Fallado");
}

void UIGameplay::ActualizarNotasPerdidas(int cuentaMiss) {
    // A repeated count returns early, so the text is translated and built only on a change. The
    // remembered number is shared with ActualizarComboMayor, which writes the same label.
    if (cuentaMiss < 0 || cuentaMiss == extraMostrado_) return;
    extraMostrado_ = cuentaMiss;
    PonerTexto(textObjExtra, LanguageManager::Trad("ui_missed_notes") + ": " + std::to_string(cuentaMiss));
}

void UIGameplay::ActualizarComboMayor(int combo) {
    if (combo < 0 || combo == extraMostrado_) return;
    extraMostrado_ = combo;
    PonerTexto(textObjExtra, LanguageManager::Trad("ui_max_combo") + ": " + std::to_string(combo));
}

void UIGameplay::SwitchUI() {
    // The mode is read at each call, so calling this again after the mode changes swaps the
    // playing and editing panels.
    bool editando = MngGameplay::Editando();
    Mostrar(uiEditando, editando);
    Mostrar(uiPausaEditando, editando);
    Mostrar(uiJugando, !editando);
    Mostrar(uiPausaJugando, !editando);
}

void UIGameplay::DesactivarBtnPausa() {
    // The flag, not the button object, is what Update and the application events consult, so
    // clearing it also stops Escape and a focus change from pausing.
    botonPausaVisible_ = false;
    MostrarDe(botonPausa, false);
}

void UIGameplay::ActivarBtnPausa() {
    // An open results popup keeps the pause button away.
    if (GameObject* win = popUpGano.Get(); win && win->activeSelf()) return;
    // Called 3 s after a rewind: the level may have been lost or won meanwhile.
    if (MngGameplay* g = Gameplay(); g && (g->perdiste || g->ganaste)) return;
    if (GlobalData::ModoDeNivel() == LevelMode::Online) return;  // online plays without pause
    botonPausaVisible_ = true;
    MostrarDe(botonPausa, true);
}

bool UIGameplay::BotonPausaMostrandose() const { return botonPausaVisible_; }


// ---- frames ----

void UIGameplay::Update() {
    // The order matters: the checks that only look come first, and TakeBackKeyDown, which claims
    // the press, comes last. A press ignored here because of a popup or a transition is thus not
    // used up.
    if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
    if (PopupsManager* p = PopupsManager::Instance(); p && p->PopUpOpened()) return;
    if (TransicionManager::Bloqueado()) return;
    if (!BotonPausaMostrandose()) return;
    // A dialog this press closed has taken it already.
    if (!platform::Input::TakeBackKeyDown()) return;
    // The same key opens and closes the pause.
    if (PausaMostrandose())
        Play();
    else
        Pausa();
}

void UIGameplay::LateUpdate() {
    MngGameplay* g = Gameplay();
    if (!g) return;
    float t = static_cast<float>(g->TiempoNormalizado());
    // Written without notifying: the edit slider's change event calls SaltoTemporal, so a plain
    // write would make the song seek to its own position each frame.
    for (platform::Slider* s : {sliderCancionEdit.Get(), sliderCancionPlay.Get()})
        if (s) s->SetValueWithoutNotify(t);
    if (!MngGameplay::Editando()) return;
    // The erase button mirrors the controller's state each frame, so it stays right whoever
    // switches the mode.
    bool borrando = g->BorrandoNotas();
    if (platform::Button* b = botonBorrarNotas.Get()) {
        if (Animator* a = b->GetComponent<Animator>()) a->SetBool(boolAnimatorToggle, borrando);
        if (auto* img = b->GetComponent<platform::Image>()) img->color = borrando ? colorBorrarEncendido : colorBorrarApagado;
    }
    std::string cuenta = TextoCantidadDeNotas();
    PonerTexto(textCantNotasSombra, cuenta);
    PonerTexto(textCantNotasFill, cuenta);
}

std::string UIGameplay::TextoCantidadDeNotas() const {
    MngGameplay* g = Gameplay();
    // No controller or no note list counts as 0 notes.
    size_t n = g && g->notas ? g->notas->size() : 0;
    return platform::Format(formatoNotasCount, n, LevelData::MAX_NOTAS_CUSTOM);
}

void UIGameplay::LimpiarCancion() {
    // The button is bound whenever a toolbar is set, in any mode, so the mode is checked at the
    // tap.
    if (!MngGameplay::Editando()) return;
    if (EditorToolbar* t = toolbar.Get()) t->LimpiarCancion();
    if (UiPopPause* p = popUpPausa.Get()) p->ClosePopup();
}

void UIGameplay::DeshacerCambiosNivel() {
    if (!MngGameplay::Editando()) return;
    if (EditorToolbar* t = toolbar.Get()) t->DeshacerCambiosNivel();
    if (UiPopPause* p = popUpPausa.Get()) p->ClosePopup();
}

// Prepares FadearIn, which animates from the current alpha: without this call first, opaque
// graphics would show no fade.
void UIGameplay::SettearAlphaZero() {
    for (const auto& i : imgsToFade)
        if (platform::Image* g = i.Get()) g->color.a = 0;
    for (const auto& t : textsToFade)
        if (platform::Text* g = t.Get()) g->color.a = 0;
}

void UIGameplay::FadearIn() {
    auto fundir = [](platform::Graphic* g) {
        // The tween runs over time and may outlive the graphic, so it holds a reference. Once the
        // graphic is gone, the getter answers 1, the target value, and the setter does nothing.
        platform::Ref<platform::Graphic> ref(g);
        platform::Tweens::To([ref] { return ref ? ref->color.a : 1.0f; },
                             [ref](float a) {
                                 if (platform::Graphic* x = ref.Get()) x->color.a = a;
                             },
                             1.0f, kFadearInSegundos);
    };
    for (const auto& i : imgsToFade)
        if (platform::Image* g = i.Get()) fundir(g);
    for (const auto& t : textsToFade)
        if (platform::Text* g = t.Get()) fundir(g);
}

void UIGameplay::CompartirCancion() {
    if (EditorToolbar* t = toolbar.Get(); t && MngGameplay::Editando()) t->CompartirCancion();
}

void UIGameplay::SaltoTemporal(float nuevo) {
    if (EditorToolbar* t = toolbar.Get()) t->SaltoTemporal(nuevo);
}

void UIGameplay::OnApplicationPause(bool) {
    // The argument is ignored, so leaving and returning are handled alike. Both this and the focus
    // event can come for one interruption; whichever is second finds the popup open and does
    // nothing.
    if (iniciado_ && BotonPausaMostrandose() && !PausaMostrandose()) Pausa();
}

void UIGameplay::OnApplicationFocus(bool) {
    if (iniciado_ && BotonPausaMostrandose() && !PausaMostrandose()) Pausa();
}

// ---- pause ----

bool UIGameplay::PausaMostrandose() const {
    UiPopPause* p = popUpPausa.Get();
    return p && p->isOpened;
}

void UIGameplay::Pausa() {
    // An online match cannot be paused, whichever path asks for it.
    if (GlobalData::ModoDeNivel() == LevelMode::Online) return;
    Sonar(AudioId::SettingsButton);
    Sonar(AudioId::PopPause);
    if (MngGameplay* g = Gameplay()) g->Pause();
    if (UiPopPause* p = popUpPausa.Get()) p->OpenPopup();
}

void UIGameplay::Play() {
    Sonar(AudioId::SettingsButton);
    if (MngGameplay* g = Gameplay()) g->Play();
    if (UiPopPause* p = popUpPausa.Get()) p->ClosePopup();
}

void UIGameplay::ResumeFromPause() {
    // Unlike Play, this takes down the ad banner and resumes through the controller's own
    // ResumeFromPause.
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
    Sonar(AudioId::SettingsButton);
    if (MngGameplay* g = Gameplay()) g->ResumeFromPause();
    if (UiPopPause* p = popUpPausa.Get()) p->ClosePopup();
}

// ---- end of the level ----

void UIGameplay::AlGanar() {
    // In the editor, reaching the end is not a win: the song goes back to the start and the pause
    // popup opens.
    if (MngGameplay::Editando()) {
        if (MngGameplay* g = Gameplay()) g->Tiempo(0);
        Pausa();
        return;
    }
    GameObject* win = popUpGano.Get();
    // Checked before anything is hidden, so without a results popup the playing screen stays as it
    // is.
    if (!win) return;
    MostrarDe(textLevelName, false);
    Mostrar(contObjetivo, false);
    Mostrar(contScore, false);
    // Also keeps Escape and focus changes from opening the pause over the results.
    DesactivarBtnPausa();
    DesactivarVortaku();
    win->SetActive(true);
    if (UISuperiorManager* top = UISuperiorManager::Instance()) top->Show();
    if (GlobalData::ModoDeNivel() == LevelMode::Online) UpdateOtherPlayerScoreLastTime();
    StopAllCoroutines();
}

void UIGameplay::AlPerder() {
    if (UIPopLose* lose = popUpPerdio.Get()) lose->OpenPopup();
    if (PostProcessManager* pp = PostProcessManager::Instance()) pp->SetDepthOfField(true);
}

// ---- leaving ----

void UIGameplay::OnBtnNavegarAtrasClicked() {
    Sonar(AudioId::SettingsButton);
    MngGameplay* g = Gameplay();
    // Leaving a challenge is confirmed only while it is still being played; once it is won or
    // lost, the exit is immediate.
    bool enJuego = g && !g->ganaste && !g->perdiste;
    if (GlobalData::ModoDeNivel() == LevelMode::Challenge && enJuego) {
        if (PopupsManager* p = PopupsManager::Instance()) {
            // The dialog may be answered after this screen is gone; the confirmation then neither
            // loses the challenge nor navigates.
            platform::Ref<UIGameplay> self = this;
            p->OpenPopUpConfirm(
                LanguageManager::Trad("pop_leave_challenge"),
                [self] {
                    if (UIGameplay* ui = self.Get()) {
                        // The loss is recorded before the exit starts. Cancelling runs an empty
                        // handler, so the level goes on.
                        GlobalData::LoseCurrentChallenge();
                        ui->NavegarAtras();
                    }
                },
                [] {});
            return;
        }
    }
    NavegarAtras();
}

void UIGameplay::OnBtnReplayClicked() {
    Sonar(AudioId::SettingsButton);
    Replay();
}

void UIGameplay::OnBtnGoToNextLevelClicked() {
    Sonar(AudioId::SettingsButton);
    GoToNextLevel();
}

void UIGameplay::NavegarAtras() { Salir(Salida::Atras); }
void UIGameplay::Replay() { Salir(Salida::Replay); }
void UIGameplay::GoToNextLevel() { Salir(Salida::Siguiente); }

bool UIGameplay::SaliendoDelNivel() const {
    platform::Image* quad = adBlockingQuad.Get();
    // Either sign is enough: the flag covers scenes with no quad, and an enabled quad counts as
    // leaving even if Salir did not enable it.
    return saliendo_ || (quad && quad->enabled());
}

void UIGameplay::Salir(Salida salida) {
    // The first exit wins: a double tap, or Back right after Replay, is dropped. "Next" from the
    // last level turns into Back, so with 30 levels index 29 returns to the menu; challenges are
    // exempt because their stages do not follow the campaign index.
    if (SaliendoDelNivel()) return;
    // The last level is the last display position: the carousel may show the
    // levels in another order than their list.
    if (salida == Salida::Siguiente && GlobalData::ModoDeNivel() != LevelMode::Challenge &&
        GlobalData::NivelDeCampaniaActualIndex() >= GlobalData::CampaniaCount() - 1)
        salida = Salida::Atras;
    // Set before the ads call, so taps that arrive while it is pending are refused.
    saliendo_ = true;
    platform::Image* quad = adBlockingQuad.Get();
    if (quad) quad->SetEnabled(true);
    UIPuntajeFinal* results = popupWin.Get();
    // When the results have triplicated set, the ads client is not consulted and the exit finishes
    // at once.
    if (results && results->triplicated) {
        TerminarSalida(salida);
        return;
    }
    if (UISuperiorManager* top = UISuperiorManager::Instance()) top->Hide();
    // Turns the quad opaque black, covering the level until the scene changes.
    if (quad) quad->color = platform::Color{0, 0, 0, 1};
    // The ads client has its say on the way out; it shows nothing and lets the leave go on.
    platform::Ref<UIGameplay> self = this;
    // May run at once or later, so it looks the screen up again and does nothing if it was
    // destroyed. Without an ads client it is called directly, so the exit does not depend on one.
    auto terminar = [self, salida] {
        if (UIGameplay* ui = self.Get()) ui->TerminarSalida(salida);
    };
    if (AdManager* ads = AdManager::Instance())
        ads->ShowInterstitial(terminar);
    else
        terminar();
}

void UIGameplay::TerminarSalida(Salida salida) {
    switch (salida) {
        case Salida::Atras:
            StopAllCoroutines();
            DesactivarVortaku();
            // Leaves the online room before the menu scene is requested.
            if (GlobalData::ModoDeNivel() == LevelMode::Online)
                if (RoomServiceManager* room = RoomServiceManager::Instance())
                    room->Disconnect({}, RoomServiceManager::DisconnectionReasons::DisconnectOnWinOrLose);
            TransicionManager::IniciarTransicion(escenaMenu, 0, false);
            break;
        case Salida::Replay:
            // Replaying loads the current song's scene again; with no current song no transition
            // starts.
            if (SongData* song = GlobalData::CurrentSong())
                TransicionManager::IniciarTransicion(song->strSceneForSong, 0, false);
            break;
        case Salida::Siguiente:
            // In a challenge the results already moved to the next stage.
            if (GlobalData::ModoDeNivel() == LevelMode::Challenge) {
                // The campaign index is left alone here, and the song is loaded as it stands.
                if (SongData* song = GlobalData::CurrentSong())
                    TransicionManager::IniciarTransicion(song->strSceneForSong, 0, false);
                break;
            }
            // The index moves first, because the song looked up below has to be the next level's.
            // Salir has already turned the last level into Back, so the new index stays within the
            // campaign.
            GlobalData::NivelDeCampaniaActualIndex(GlobalData::NivelDeCampaniaActualIndex() + 1);
            GlobalData::animarPasoAlSigNivel = false;
            if (SongData* song = GlobalData::CurrentSong())
                TransicionManager::IniciarTransicion(song->strSceneForSong, 0, false);
            break;
    }
}

}  // namespace game

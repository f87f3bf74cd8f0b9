/*
 * Handles a lost level by first deciding whether the loss can be undone, then either offering a
 * revive under a countdown or going straight to the closing buttons. The revive button, the
 * decline button and the countdown compete to settle the offer; resuelto_ is the latch that lets
 * the first one win, and estado_ tells which stage is showing. An accepted offer passes through a
 * reward video and a message before play resumes. Unset widgets and absent managers are skipped or
 * given a fallback.
 */
#include "gameplay/UIPopLose.h"

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "core/content/CampaniaData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "platform/anim/Animator.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

namespace {

void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

void PonerTexto(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* text = t.Get()) text->text = s;
}

void MostrarTexto(const platform::Ref<platform::Text>& t, bool visible) {
    if (platform::Text* text = t.Get())
        if (platform::GameObject* o = text->gameObject()) o->SetActive(visible);
}

// Does nothing without an Animator or when the state is unknown to it, so a popup lacking that
// animation still works.
void Reproducir(platform::Component* c, const std::string& state) {
    if (!c) return;
    if (auto* a = c->GetComponent<platform::Animator>(); a && a->HasState(state)) a->Play(state);
}

void Analitica(const std::string& evento, const std::string& levelNum) {
    AnalyticsManager::AddEventWithParameters(evento, "LevelNum", levelNum);
}

}  // namespace

void UIPopLose::Awake() {
    if (platform::Button* b = btnRevivir.Get()) b->onClick.AddListener([this] { Revivir(); });
    if (platform::Button* b = btnNoRevivir.Get()) b->onClick.AddListener([this] { NoDuplicarValor(); });
}

void UIPopLose::Mostrar(Ref<platform::Button>& b, bool visible) {
    if (platform::Button* button = b.Get())
        if (platform::GameObject* o = button->gameObject()) o->SetActive(visible);
}

// The index counts from zero and the label from one: indice 4 gives "Level_5". Without a current
// campaign level the result is "Level_1".
std::string UIPopLose::LevelNum() const {
    CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual();
    return "Level_" + std::to_string((nivel ? nivel->indice : 0) + 1);
}

// Running out of life can be undone, and so can a loss by objective when that objective is
// NotasPerdidas, whose count can be restarted. A loss on another objective returns false. With no
// gameplay or score manager the answer is true.
bool UIPopLose::PerdidaReversible() {
    MngGameplay* g = MngGameplay::Singleton();
    MngVidaYPuntos* s = g ? g->GetMngVidaYPuntos() : nullptr;
    if (!s || !s->perdioPorObjetivos) return true;  // life at zero
    return GlobalData::CurrentObjective() == TypeOfObjective::NotasPerdidas;
}

void UIPopLose::OpenPopup() {
    Sonar(AudioId::PopPause);
    PopupBase::OpenPopup();
    // Reset before the branches below, which latch it again when there is no offer. Stopping the
    // old countdown keeps a reopened popup from being closed by an earlier timer.
    resuelto_ = false;
    DetenerCuenta();

    if (!PerdidaReversible()) {
        // A revive would put the player back into a loss it cannot undo.
        resuelto_ = true;
        // False leaves out the campaign loss report; a challenge is still ended.
        BotonesFinales(false);
        // Must follow BotonesFinales, which turns this text on.
        MostrarTexto(textIntentaloDeNuevo, false);
        TypeOfObjective objetivo = GlobalData::CurrentObjective();
        // The enum value is the index, so descObjectivos needs an entry for each objective in enum
        // order. An empty key leaves the subtitle blank.
        const std::string& key = CampaniaData::descObjectivos[static_cast<size_t>(objetivo)];
        PonerTexto(textNoCumplisteObjetivo, LanguageManager::Trad("ui_objective_fail"));
        MostrarTexto(textNoCumplisteObjetivo, true);
        PonerTexto(textSubtitleObjetivo,
                   key.empty() ? std::string()
                               : LanguageManager::TradFormat(key, GlobalData::CurrentObjectiveAmount()));
        MostrarTexto(textSubtitleObjetivo, true);
        return;
    }

    MostrarTexto(textNoCumplisteObjetivo, false);
    MostrarTexto(textSubtitleObjetivo, false);
    // Opening does not clear revived, so after one revive the next reversible loss gets the
    // closing buttons without an offer.
    if (revived) {
        resuelto_ = true;
        MostrarBotonesNoRevivir();
        return;
    }

    estado_ = Estado::Oferta;
    Mostrar(btnNoRevivir, true);
    if (platform::GameObject* c = contRevivir.Get()) c->SetActive(true);
    Mostrar(btnReplay, false);
    Mostrar(btnMenu, false);
    Mostrar(btnMenuCentrado, false);
    MostrarTexto(textIntentaloDeNuevo, false);
    PonerTexto(textCuracion, LanguageManager::Trad("ui_heal_life"));
    if (GlobalData::CurrentObjective() == TypeOfObjective::NotasPerdidas) {
        PonerTexto(textPerdiste,
                   LanguageManager::TradFormat("ui_lost_notas_perdidas", GlobalData::CurrentObjectiveAmount()));
        PonerTexto(textRevivir, LanguageManager::Trad("ui_restart_count"));
        PonerTexto(textNoRevivir, LanguageManager::Trad("ui_dont_restart_count"));
    } else {
        PonerTexto(textPerdiste, LanguageManager::Trad("ui_lost_life_zero"));
        PonerTexto(textRevivir, LanguageManager::Trad("ui_revive"));
        PonerTexto(textNoRevivir, LanguageManager::Trad("ui_dont_revive"));
    }
    Reproducir(this, "Revivir");
    timerCor = StartCoroutine(TimerCorroutine(segundosOferta));
}

void UIPopLose::DetenerCuenta() {
    if (timerCor) StopCoroutine(timerCor);
    timerCor = 0;
}

// Waits half a second, then spends 0.99 seconds per number. Starting from 3, it shows 3, 2, 1, 0
// with three sounds and ends after about 3.47 seconds. Zero or less skips the loop and ends the
// offer after the first wait.
platform::Routine UIPopLose::TimerCorroutine(int value) {
    co_await platform::WaitForSecondsRealtime{0.5};
    PonerTexto(textTimer, std::to_string(value));
    while (value > 0) {
        if (platform::Text* t = textTimer.Get())
            if (auto* a = t->GetComponent<platform::Animator>()) a->SetTrigger("DoAnim");
        co_await platform::WaitForSecondsRealtime{0.99};
        Sonar(AudioId::Timer);
        --value;
        PonerTexto(textTimer, std::to_string(value));
    }
    // The routine is finishing by itself, so the handle is cleared to keep DetenerCuenta from
    // stopping it later.
    timerCor = 0;
    if (resuelto_) co_return;
    resuelto_ = true;
    MostrarBotonesNoRevivir();
}

void UIPopLose::Revivir() {
    if (resuelto_ || estado_ != Estado::Oferta) return;
    // Latched before the video is requested, so a second tap or a decline is ignored while it is
    // pending.
    resuelto_ = true;
    PonerTexto(textTimer, "");
    DetenerCuenta();
    Mostrar(btnNoRevivir, true);
    Analitica("Revivir_BtnTouched", LevelNum());
    // The callbacks may run after the popup is gone, so they hold a Ref and check it on each call.
    platform::Ref<UIPopLose> self = this;
    auto fallo = [self](const char* key) {
        // estado_ is still Oferta, so clearing the latch makes both buttons respond again. The
        // countdown stays stopped, and the offer then waits for a tap.
        if (UIPopLose* d = self.Get()) d->resuelto_ = false;  // the player may still decline
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad(key), nullptr, true, "activar_message_gral");
    };
    if (AdManager* ads = AdManager::Instance())
        ads->ShowVideoReward([self] { if (UIPopLose* d = self.Get()) d->OnReward(); },
                             [fallo] { fallo("shop_no_video"); }, [fallo] { fallo("shop_video_before"); }, false);
    else
        OnReward();
}

// The revive itself waits until the message is closed, or happens at once when there is no
// PopupsManager. resuelto_ stays set meanwhile, which keeps the decline button inert.
void UIPopLose::OnReward() {
    DetenerCuenta();
    if (platform::GameObject* c = contRevivir.Get()) c->SetActive(false);
    Sonar(AudioId::PopReviviste);
    platform::Ref<UIPopLose> self = this;
    auto alCerrar = [self] { if (UIPopLose* d = self.Get()) d->OnDuplicated(); };
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad("revived"), alCerrar, true, "activar_message_coin");
    else
        alCerrar();
}

void UIPopLose::OnDuplicated() {
    // Keeps a repeated close callback from reviving twice.
    if (revived) return;
    revived = true;
    estado_ = Estado::Revivido;
    ClosePopup();
    if (MngGameplay* g = MngGameplay::Singleton()) g->Revivir();
    Analitica("Revivir_Obtained", LevelNum());
}

// Ends like an expired countdown, but only this path logs Revivir_Declined.
void UIPopLose::NoDuplicarValor() {
    if (resuelto_ || estado_ != Estado::Oferta) return;
    resuelto_ = true;
    DetenerCuenta();
    MostrarBotonesNoRevivir();
    Analitica("Revivir_Declined", LevelNum());
}

void UIPopLose::MostrarBotonesNoRevivir() { BotonesFinales(true); }

// Common end of each path without a revive. A challenge leaves just the centred menu button, while
// other modes offer replay and menu. reportar matters only in campaign mode.
void UIPopLose::BotonesFinales(bool reportar) {
    estado_ = Estado::Final;
    if (platform::GameObject* c = contRevivir.Get()) c->SetActive(false);
    LevelMode mode = GlobalData::ModoDeNivel();
    if (mode == LevelMode::Challenge) {
        // The stage is lost: the challenge ends, once.
        if (!desafioTerminado_ && GlobalData::CurrentChallenge()) {
            // OpenPopup does not reset this flag, so reopening the popup cannot lose the challenge
            // again.
            desafioTerminado_ = true;
            GlobalData::LoseCurrentChallenge();
        }
        Mostrar(btnReplay, false);
        Mostrar(btnMenu, false);
        Mostrar(btnMenuCentrado, true);
    } else {
        Mostrar(btnReplay, true);
        Mostrar(btnMenu, true);
        Mostrar(btnMenuCentrado, false);
        // Level and difficulty are reported counting from one: indice 4 with dificultad 0 is sent
        // as 5 and 1. A level without a song sends an empty name.
        if (mode == LevelMode::Campaign && reportar)
            if (CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual())
                AnalyticsManager::AddLevelLose(nivel->Song() ? nivel->Song()->strSongName : std::string(),
                                               nivel->indice + 1, nivel->dificultad + 1);
    }
    PonerTexto(textIntentaloDeNuevo, LanguageManager::Trad("ui_try_again"));
    MostrarTexto(textIntentaloDeNuevo, true);
    Reproducir(this, "Lose");
}

}  // namespace game

/*
 * Turns a finished level into its results: score, stars, precision and coins are worked out from
 * the gameplay objects, stored, ranked and paid. OnEnable runs Abrir once, which fills `resultado`
 * and then hands over to a branch for the level mode. The campaign and challenge branches go on to
 * UploadScore, whose coroutines poll the backend, or to OnNewHighScoreFail. `hasToShowPopPremio`
 * holds DoAnimation back until RewardClosed, so a chest comes before the stars. DoAnimation runs
 * its main part once and opens the triple offer, which pays through OnReward or NoDuplicarValor,
 * with `reclamado_` and `triplicated` keeping it to one payment.
 */
#include "gameplay/UIPuntajeFinal.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "core/content/CampaniaData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/PopOnlineWinner.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/PopRanking.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Time.h"
#include "services/AudioManager.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"

namespace game {

using platform::Animator;
using platform::GameObject;

namespace {

// Without an AudioManager the screen goes on silently.
void Sonar(AudioId id) {
    if (AudioManager* a = AudioManager::Instance()) a->PlaySound(id);
}

// An unset reference is skipped, so a layout may leave out texts it does not use.
void PonerTexto(const platform::Ref<platform::Text>& t, const std::string& s) {
    if (platform::Text* text = t.Get()) text->text = s;
}

void Mostrar(const platform::Ref<GameObject>& go, bool visible) {
    if (GameObject* o = go.Get()) o->SetActive(visible);
}

// Switches the whole game object that carries the component, so its children go with it.
template <class T>
void MostrarDe(const platform::Ref<T>& c, bool visible) {
    if (T* t = c.Get())
        if (GameObject* o = t->gameObject()) o->SetActive(visible);
}

void Analitica(const std::string& evento, const std::string& clave, const std::string& valor) {
    AnalyticsManager::AddEventWithParameters(evento, clave, valor);
}

// Rounds half to even, as the results' figures do.
double RedondearPar(double v) {
    // nearbyint obeys the thread's rounding mode, so the mode is set for this call and put back
    // for other code. Ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(v);
    std::fesetround(modo);
    return r;
}

// Places `a` as `de` is placed in its parent.
void CopiarRect(GameObject* de, GameObject* a) {
    const auto* r = de->GetComponent<platform::RectTransform>();
    if (!r) return;
    platform::RectTransform::Of(a)->CopyLayout(*r);
}

// The new row's copy of one of the template row's texts, placed and styled
// alike, so that a cloned row has texts to show its grade on.
platform::Text* CopiarTexto(const platform::Text* t, GameObject* plantilla, GameObject* fila) {
    if (!t) return nullptr;
    GameObject* de = t->gameObject();
    GameObject* a = fila;
    // A text that sits on the template row itself goes on the new row, which the caller has
    // already placed. A text on a child object gets a child of its own, with the same name and
    // layout.
    if (de != plantilla) {
        a = GameObject::Create(de->name(), fila);
        CopiarRect(de, a);
    }
    auto* c = a->AddComponent<platform::Text>();
    c->CopyFrom(*t);
    return c;
}

// The number counts from one: index 0 gives "Level_1", and so does having no campaign level.
std::string LevelNum() {
    CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual();
    return "Level_" + std::to_string((nivel ? nivel->indice : 0) + 1);
}

}  // namespace

// ---- a row of the precision table ----

void UICantidadNotasPrecision::Precision(const ValorDePrecision* grade) {
    // Only the address is kept, so the grade must outlive the row. Null clears the grade but
    // leaves the texts as they were.
    precision_ = grade;
    if (!grade) return;
    NombrePrecision(grade->nombreDePrecision);
    // A graded row is told apart by its name and colour; the empty sprite name switches the image
    // off.
    Sprite("");
    Color(grade->colorDePrecision);
}

// The untranslated key is what gets stored; the translation is made only for the text on show.
void UICantidadNotasPrecision::NombrePrecision(const std::string& key) {
    nombrePrecision_ = key;
    PonerTexto(textoNombreNotas, platform::Format(formatoTextoNombreNotas, LanguageManager::Trad(key)));
}

void UICantidadNotasPrecision::CantNotas(int count) {
    cantNotas_ = count;
    PonerTexto(textoCantNotas, platform::Format(formatoTextoCantNotas, count));
}

void UICantidadNotasPrecision::Sprite(const std::string& sprite) {
    if (platform::Image* i = spriteNota.Get()) {
        i->sprite = sprite;
        i->SetEnabled(!sprite.empty());
    }
}

// Read back from the name text alone, since the setter colours both texts alike. White stands in
// when that text is unset.
platform::Color UICantidadNotasPrecision::Color() const {
    platform::Text* t = textoNombreNotas.Get();
    return t ? t->color : platform::Color::White();
}

void UICantidadNotasPrecision::Color(platform::Color c) {
    if (platform::Text* t = textoNombreNotas.Get()) t->color = c;
    if (platform::Text* t = textoCantNotas.Get()) t->color = c;
}

// ---- a star's sound ----

void SonidoEstrella::PlaySonidoEstrella() {
    // The five sounds are taken as consecutive AudioId values from the base, so id 3 plays base +
    // 2. Any id outside 1 to 5 would reach an unrelated sound.
    if (id < 1 || id > 5) return;
    AudioId base = ingame ? AudioId::EstrellaGame1 : AudioId::EstrellaPop1;
    Sonar(static_cast<AudioId>(static_cast<int>(base) + id - 1));
}

// Answers true only for its own event name; other names are left unhandled.
bool SonidoEstrella::OnAnimationEvent(const std::string& functionName, int) {
    if (functionName != "PlaySonidoEstrella") return false;
    PlaySonidoEstrella();
    return true;
}

// ---- figures ----

int UIPuntajeFinal::MonedasGanadas(float d, float puntos, float puntajeMaximo, bool reduce) {
    // Guards the division below. Written as a negated comparison, it also turns away a NaN
    // maximum.
    if (!(puntajeMaximo > 0)) return 0;
    // With d = 1 and half the maximum score: 100 + 200 * 0.5 + 50 = 250 coins, or 125 when
    // reduced. An odd amount is halved to the even neighbour: 251 gives 125.5 and then 126, 249
    // gives 124.5 and then 124.
    float parte = std::trunc(100.f * d) + std::trunc(150.f * d + 50.f) * (puntos / puntajeMaximo) + 50.f;
    int coins = static_cast<int>(std::trunc(parte));
    if (reduce) coins = static_cast<int>(RedondearPar(static_cast<double>(static_cast<float>(coins) * 0.5f)));
    return coins;
}

// Adds up, for each note, its graded value and its held tail, both times the combo multiplier.
// With a grade share of 0.5, a note worth 100, a multiplier of 2, 1.5 held and a tail worth 10,
// the note gives 100 + 30 = 130.
int UIPuntajeFinal::PuntajeDeNotas(const LevelData::ListaDeNotas& notas, const DefinicionDePuntajesCombosEtc& rules) {
    using TipoDeNota = LevelData::TipoDeNota;
    double suma = 0;
    for (const auto& n : notas) {
        const ValorDePrecision* grade = rules.PrecisionDeNota(*n, true);
        // A note without a grade loses its own value, but the tail term below does not depend on
        // the grade and still counts.
        double pct = grade ? grade->porcentajePuntaje : 0.0;
        double mult = DefinicionDePuntajesCombosEtc::ComboBonus::ComoEntero(n->comboBonus);
        suma += pct * rules.puntos->Get(n->Tipo()) * mult + n->duracionTocado * rules.puntos->Get(TipoDeNota::ColaDeLarga) * mult;
    }
    // The sum is narrowed to float before rounding, which shows in large scores: 16777217 becomes
    // 16777216. Dropping the cast would change such results.
    return static_cast<int>(RedondearPar(static_cast<double>(static_cast<float>(suma))));
}

// Score and stars are each kept at their best, independently: a stored 900 points with 3.2 stars
// and a new 800 with 3.5 give 900 with 3.5. Fields not set below, such as the combo and the
// precision, come from the new run even when it was worse.
LevelResult UIPuntajeFinal::Fusionar(const LevelResult& nuevo, const LevelResult& guardado) {
    bool mejor = nuevo.puntajeFinal > guardado.puntajeFinal;
    LevelResult r = nuevo;
    r.completado = true;
    r.levelID = guardado.levelID.empty() ? nuevo.levelID : guardado.levelID;
    r.cantEstrellasFloat = nuevo.cantEstrellasFloat > guardado.cantEstrellasFloat ? nuevo.cantEstrellasFloat
                                                                                  : guardado.cantEstrellasFloat;
    r.puntajeFinal = mejor ? nuevo.puntajeFinal : guardado.puntajeFinal;
    r.chestOpened = guardado.chestOpened || nuevo.chestOpened;
    // A new record is not in the cloud until its upload succeeds, when CheckRankingSubmitRequest
    // sets the flag again. A tie is not a record and keeps the stored flag.
    r.enNube = mejor ? false : guardado.enNube;
    return r;
}

// The assigned reference wins over the singleton. Both may be missing, so callers check for null.
MngGameplay* UIPuntajeFinal::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

MngVidaYPuntos* UIPuntajeFinal::VidaYPuntos() const {
    MngGameplay* g = Gameplay();
    return g ? g->GetMngVidaYPuntos() : nullptr;
}

// ---- creation and opening ----

void UIPuntajeFinal::Awake() {
    if (platform::Button* b = btnTriplicar.Get()) b->onClick.AddListener([this] { TriplicarValor(); });
    if (platform::Button* b = btnNoTriplicar.Get()) b->onClick.AddListener([this] { NoDuplicarValor(); });
    PonerTexto(noDuplicarTxt, LanguageManager::Trad("score_continue"));
    PonerTexto(textPorcentajeLabel, LanguageManager::Trad("score_precision"));
    PonerTexto(textPuntajeLabel, LanguageManager::Trad("score_score"));
    PonerTexto(textRankingLabel, LanguageManager::Trad("score_position"));
    // In a challenge this pair of texts shows the running total that ChallengeBranch writes, not
    // an earlier record.
    PonerTexto(textPuntajeAnteriorLabel, LanguageManager::Trad(GlobalData::ModoDeNivel() == LevelMode::Challenge
                                                                   ? "challenge_total_score"
                                                                   : "score_record"));
    PonerTexto(textComboLabel, LanguageManager::Trad("score_combo"));
    PonerTexto(rewardLabel, LanguageManager::Trad("score_reward"));
}

void UIPuntajeFinal::OnDestroy() {
    // Only a registered view is withdrawn, and the service may already be gone when the screen is
    // destroyed.
    if (vistaRegistrada_)
        if (platform::IRoomService* s = RoomServiceManager::Servicio()) s->UnregisterView(kViewId);
}

void UIPuntajeFinal::OnEnable() {
    if (abierto_) return;  // one results screen per won level
    // Set before Abrir and not cleared afterwards, so switching the object off and on cannot save
    // the result or advance the challenge a second time.
    abierto_ = true;
    Abrir();
}

void UIPuntajeFinal::GenerarListaDePrecisionNotas() {
    UICantidadNotasPrecision* plantilla = primerCantidadNotas.Get();
    if (!plantilla) return;
    GameObject* padre = plantilla->gameObject()->parent();
    // Rows already laid out under the same parent are reused in child order, row i showing grade
    // i. With two rows in the layout and five grades, three more are built.
    std::vector<UICantidadNotasPrecision*> filas;
    if (padre)
        for (GameObject* c : padre->children())
            if (auto* f = c->GetComponent<UICantidadNotasPrecision>()) filas.push_back(f);
    const auto& grados = GlobalData::PuntosCombosEtc()->valorDePrecisions;
    for (size_t i = 0; i < grados.size(); ++i) {
        if (filas.size() <= i) {
            GameObject* fila = GameObject::Create(plantilla->gameObject()->name(), padre);
            CopiarRect(plantilla->gameObject(), fila);
            platform::Text* nombre = CopiarTexto(plantilla->textoNombreNotas.Get(), plantilla->gameObject(), fila);
            platform::Text* cant = CopiarTexto(plantilla->textoCantNotas.Get(), plantilla->gameObject(), fila);
            // The row needs its texts and formats before Precision and CantNotas write through
            // them further down.
            auto* f = fila->AddComponentWith<UICantidadNotasPrecision>([&](UICantidadNotasPrecision& r) {
                r.textoNombreNotas = nombre;
                r.textoCantNotas = cant;
                r.formatoTextoNombreNotas = plantilla->formatoTextoNombreNotas;
                r.formatoTextoCantNotas = plantilla->formatoTextoCantNotas;
            });
            filas.push_back(f);
        }
        // The row keeps the address of this element, so the list of grades must not be resized
        // while the table exists.
        filas[i]->Precision(&grados[i]);
        filas[i]->CantNotas(0);
    }
    uiCantidadNotas.clear();
    for (auto* f : filas) uiCantidadNotas.emplace_back(f);
}

void UIPuntajeFinal::Abrir() {
    if (AdManager* ads = AdManager::Instance()) ads->DestroyBanner();
    // The animator stays off until DoAnimation switches it on, so the results wait for the ranking
    // answer and any dialog before them.
    if (Animator* a = anim.Get()) a->SetEnabled(false);
    if (uiCantidadNotas.empty()) GenerarListaDePrecisionNotas();
    Mostrar(uploadingScreen, false);
    // The dialogs get their way back to this screen before a branch can show one of them.
    if (PopRanking* p = popRanking.Get()) p->uiPuntajeFinal = this;
    if (PopPremioExtra* p = popPremioExtra.Get()) p->uiPuntajeFinal = this;
    if (PopOnlineWinner* p = popOnlineWinner.Get()) p->uiPuntajeFinal = this;

    // May be null; combo, stars and coins then stay at 0.
    MngVidaYPuntos* keeper = VidaYPuntos();
    const DefinicionDePuntajesCombosEtc* rules = GlobalData::PuntosCombosEtc();
    LevelMode mode = GlobalData::ModoDeNivel();
    CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual();

    resultado = LevelResult{};
    resultado.completado = true;
    resultado.maxCombo = keeper ? keeper->maxCombo : 0;
    PonerTexto(textMaxCombo, platform::Format(formatoMaxCombo, resultado.maxCombo));

    SongData* song = GlobalData::CurrentSong();
    std::string nombre = song ? song->strSongName : std::string();
    switch (mode) {
        case LevelMode::Campaign:
            PonerTexto(textNivelCancion, LanguageManager::Trad("level") + " " +
                                             std::to_string(GlobalData::NivelDeCampaniaActualIndex() + 1) + ": " + nombre);
            break;
        case LevelMode::Custom:
            if (LevelData* n = GlobalData::NivelDeUsuario()) PonerTexto(textNivelCancion, n->strName);
            break;
        case LevelMode::Online: {
            const OnlineSongData* online = GlobalData::CurrentOnlineSong();
            std::string titulo = online && online->song ? online->song->strSongName : nombre;
            RoomServiceManager* room = RoomServiceManager::Instance();
            if (NetworkingPlayer* rival = room ? room->otherPlayer.Get() : nullptr) titulo += " VS " + rival->PlayerName();
            // The title now holds another player's name, so markup typed into that name must show
            // as plain characters.
            if (platform::Text* t = textNivelCancion.Get()) t->supportRichText = false;
            PonerTexto(textNivelCancion, titulo);
            break;
        }
        case LevelMode::Challenge: {
            ChallengeData* c = GlobalData::CurrentChallenge();
            PonerTexto(textNivelCancion, LanguageManager::Trad("challenge") + " " +
                                             (c ? c->ChallengeScreenName() : std::string()) + ": " +
                                             LanguageManager::Trad("level") + " " +
                                             std::to_string(GlobalData::CurrentChallengeLevelIndex + 1));
            break;
        }
    }

    // Stars from the live score, as the HUD showed them.
    resultado.cantEstrellasFloat = 0;
    if (keeper) {
        for (int i = 0; i < static_cast<int>(rules->estrellasDificultad.size()); ++i) {
            // Full stars add 1 each and the first partial one ends the count: shares of 1, 1 and
            // 0.4 give 2.4.
            float f = rules->PorcentajeDeEstrella(i, keeper->puntos, keeper->puntajeMaximo, keeper->DificultadEstrellas());
            resultado.cantEstrellasFloat += f;
            if (f < 1) break;
        }
    }

    MngGameplay* g = Gameplay();
    if (g && g->notas && !g->notas->empty()) {
        const LevelData::ListaDeNotas& notas = *g->notas;
        std::map<const ValorDePrecision*, int> grupos;
        // Notes without a grade gather under the null key. The loop below never looks that key up,
        // yet they remain in the total that divides the sum.
        for (const auto& n : notas) ++grupos[rules->PrecisionDeNota(*n, true)];
        const auto& grados = rules->valorDePrecisions;
        float suma = 0;
        for (size_t i = 0; i < grados.size(); ++i) {
            // Grades are matched by address, which relies on PrecisionDeNota returning elements of
            // this same list.
            auto it = grupos.find(&grados[i]);
            int count = it == grupos.end() ? 0 : it->second;
            // A table with fewer rows than grades only leaves the surplus off the screen; the
            // result still records their counts.
            if (i < uiCantidadNotas.size())
                if (UICantidadNotasPrecision* fila = uiCantidadNotas[i].Get()) fila->CantNotas(count);
            resultado.NotasPorPrecision(&grados[i], count);
            suma += grados[i].impactoEnCalculoDePrecision * static_cast<float>(count);
        }
        // Notes without a grade count as 0.
        float ratio = suma / static_cast<float>(notas.size());
        char buf[32];
        // The text and the stored value are rounded separately, the text to two decimals of a
        // percentage and the value to four of a fraction: 0.87654 shows as 87.65 and is stored as
        // 0.8765.
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(ratio) * 100.0);
        PonerTexto(textPorcentajePrecision, platform::Format(formatoPorcentajePrecision, std::string(buf)));
        resultado.precision = static_cast<float>(RedondearPar(static_cast<double>(ratio) * 10000.0) / 10000.0);
        // The final score is computed again from the notes, whereas stars and coins use the live
        // score. Without notes it stays 0.
        resultado.puntajeFinal = PuntajeDeNotas(notas, *rules);
    }
    PonerTexto(textPuntajeFinal, std::to_string(resultado.puntajeFinal));

    // Read before the branch runs, because CampaignBranch stores the merged result in the same
    // level and needs the earlier state to compare with.
    LevelResult guardado = nivel ? nivel->Resultados() : LevelResult{};
    // The previous record means something only for a stored level or a challenge.
    MostrarDe(textPuntajeAnterior, mode == LevelMode::Campaign || mode == LevelMode::Challenge);
    MostrarDe(textPuntajeAnteriorLabel, mode == LevelMode::Campaign || mode == LevelMode::Challenge);
    PonerTexto(textPuntajeAnterior, std::to_string(guardado.puntajeFinal));

    // Comes last, since the branches read, merge and send the completed `resultado`.
    switch (mode) {
        case LevelMode::Campaign: CampaignBranch(guardado); break;
        case LevelMode::Custom: CustomBranch(); break;
        case LevelMode::Challenge: ChallengeBranch(); break;
        case LevelMode::Online: RamaOnline(); break;
    }
}

// Works out and shows the amounts without paying them. The gems must be drawn before this call, as
// their text is written here too.
void UIPuntajeFinal::CalculateProfit(bool reduce) {
    MngVidaYPuntos* keeper = VidaYPuntos();
    cantCoinsToWin = keeper ? MonedasGanadas(keeper->DificultadEstrellas(), keeper->puntos, keeper->puntajeMaximo, reduce) : 0;
    PonerTexto(textCoinsToWin, std::to_string(cantCoinsToWin));
    PonerTexto(textBtnCoins, "+ " + std::to_string(cantCoinsToWin * COINS_MUTIPLICATION_FACTOR));
    PonerTexto(textBtnGems, "+ " + std::to_string(cantGemas));
}

void UIPuntajeFinal::CampaignBranch(const LevelResult& guardado) {
    CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual();
    // `guardado` is the state before this win, so gems are drawn only the first time the level is
    // completed. The draw gives 2 or 3, both ends included, unless `sorteoGemas` supplies it.
    if (!guardado.completado) {
        if (sorteoGemas)
            cantGemas = sorteoGemas();
        else
            cantGemas = std::uniform_int_distribution<int>(2, 3)(rng_);
    }
    // A level that was already completed pays half.
    CalculateProfit(guardado.completado);
    if (!guardado.completado) GlobalData::animarPasoAlSigNivel = true;
    if (nivel && nivel->HasPremios() && !guardado.chestOpened) {
        if (Animator* a = anim.Get()) a->SetEnabled(false);
        // Must be set before the upload or its failure path, both of which read it to decide
        // whether DoAnimation has to wait for RewardClosed.
        hasToShowPopPremio = true;
        if (PopPremioExtra* p = popPremioExtra.Get()) p->Show(false);
    }
    // DoAnimation compares this count with 4 for its review question, so it is raised before any
    // path below can start the animation.
    GlobalData::CampaignLevelsCompleted(GlobalData::CampaignLevelsCompleted() + 1);
    PonerTexto(textCompleted, LanguageManager::Trad("score_completed"));
    PonerTexto(textCompletedGhost, LanguageManager::Trad("score_completed"));

    bool mejor = resultado.puntajeFinal > guardado.puntajeFinal;
    resultado = Fusionar(resultado, guardado);
    if (nivel) {
        // Remembered so that a late upload answer marks the cloud flag only if this is still the
        // current level.
        indiceCampania_ = nivel->indice;
        nivel->GuardarResultados(resultado);
        // Level and difficulty are sent counting from one. Stars and score are the merged best,
        // while the precision is that of this run.
        AnalyticsManager::AddLevelEnd(nivel->Song() ? nivel->Song()->strSongName : std::string(), nivel->indice + 1,
                                      nivel->dificultad + 1, resultado.CantEstrellas(), resultado.precision * 100.f,
                                      resultado.puntajeFinal);
    }
    // Only a strictly higher score is sent. A tie or a lower one takes the failure path, which
    // still starts the animation.
    if (mejor && nivel) {
        if (Animator* a = anim.Get()) a->SetEnabled(false);
        UploadScore("level_classic_" + std::to_string(nivel->indice + 1), resultado.puntajeFinal);
    } else {
        PonerTexto(textRankingError, LanguageManager::Trad("score_not_ranked"));
        OnNewHighScoreFail(false);
    }
}

void UIPuntajeFinal::CustomBranch() {
    PonerTexto(textRankingError, LanguageManager::Trad("no_ranking"));
    OnNewHighScoreFail(false);
    // DoAnimation makes no triple offer in this mode, so nothing later would bring up the buttons.
    CambiarBotones();
    MostrarDe(textCoinsToWin, false);
    Mostrar(contCoins, false);
}

void UIPuntajeFinal::ChallengeBranch() {
    ChallengeData* c = GlobalData::CurrentChallenge();
    cantGemas = sorteoGemas ? sorteoGemas() : std::uniform_int_distribution<int>(2, 3)(rng_);
    CalculateProfit(true);  // a challenge stage always pays half
    // The stage's score is added by hand because ProgressCurrentChallenge has not run yet: 12000
    // so far and 3000 now show 15000.
    PonerTexto(textPuntajeAnterior, std::to_string((c ? c->AccumulatedScore() : 0) + resultado.puntajeFinal));
    if (platform::Text* t = textPuntajeAnterior.Get()) t->color = colorPuntajeAcumulado;
    if (platform::Text* t = textPuntajeAnteriorLabel.Get()) t->color = colorPuntajeAcumulado;
    // Stages before the last one have no ranking of their own; the failure path only writes that
    // message and starts the animation.
    if (!c || !GlobalData::ProgressCurrentChallenge(resultado.puntajeFinal)) {
        PonerTexto(textRankingError, LanguageManager::Trad("score_ranking_error_challenge"));
        OnNewHighScoreFail(false);
        return;
    }

    // The last stage: the challenge is won.
    if (Animator* a = anim.Get()) a->SetEnabled(false);
    hasToShowPopPremio = true;
    if (PopPremioExtra* p = popPremioExtra.Get()) p->Show(false);
    const std::string& id = c->ChallengeId();
    if (c->WinChallenge()) {
        AnalyticsManager::AddChallengeEnd(id, c->AccumulatedScore());
        AnalyticsManager::AddEventWithParameters("ChallengeEnd_2", "challenge_name", id);
        // The contest challenge ranks only its registered entrants.
        bool entrante = SaveManager::save && SaveManager::save->globalData.dremloChallengePlayerInfo.argentina;
        // The entrant check applies to this one id; the other challenges are sent regardless.
        if (id != "secreto" || entrante) {
            UploadScore("challenge_" + id, c->AccumulatedScore());
        } else {
            PonerTexto(textRankingError, LanguageManager::Trad("score_not_ranked"));
            OnNewHighScoreFail(false);
        }
    } else {
        PonerTexto(textRankingError, LanguageManager::Trad("score_not_ranked"));
        OnNewHighScoreFail(false);
    }
    // Kept after the analytics and the upload, which read the accumulated score of the challenge
    // just won.
    c->RestartChallengeProgress(true);
}

// ---- leaderboard ----

void UIPuntajeFinal::UploadScore(const std::string& leaderboardId, int score) {
    BackendManager* b = BackendManager::Instance;
    // Either a connection or a mail login is enough to try.
    if (!b || !(b->CheckInternetConnection() || b->LoggedWithMail())) {
        PonerTexto(textRankingError, LanguageManager::Trad("score_login"));
        OnNewHighScoreFail(false);
        return;
    }
    // Each way out of the two coroutines ends in MostrarPosicion or OnNewHighScoreFail, and both
    // take this cover away again. A new exit must do the same.
    Mostrar(uploadingScreen, true);
    MostrarDe(textRankingError, false);
    MostrarDe(textRankingLabel, true);
    MostrarDe(textRankingPosition, true);
    PonerTexto(textRankingPosition, LanguageManager::Trad("loading") + "...");
    timeWaitingForUpload = 0;
    b->SubmitScore(leaderboardId, score);
    StartCoroutine(CheckRankingSubmitRequest(leaderboardId));
}

bool UIPuntajeFinal::RespuestaPara(const std::string& leaderboardId) const {
    BackendManager* b = BackendManager::Instance;
    // An answer about another leaderboard is an earlier request's: not ours.
    return b && b->RankingRequestDone && b->rankingLeaderboardId == leaderboardId;
}

// The id is taken by value because the coroutine outlives the caller's string, which is often a
// temporary.
platform::Routine UIPuntajeFinal::CheckRankingSubmitRequest(std::string leaderboardId) {
    while (!RespuestaPara(leaderboardId) && timeWaitingForUpload < maxTimeToUpload) {
        co_await platform::NextFrame{};
        // Unscaled time keeps the limit running even when the game's time scale is zero.
        timeWaitingForUpload += platform::Time::unscaledDeltaTime();
    }
    BackendManager* b = BackendManager::Instance;
    // The loop ends on an answer or on the time limit, so the answer is tested again. Passing this
    // test also proves the backend exists for the lines below.
    if (!RespuestaPara(leaderboardId)) {
        OnNewHighScoreFail(true);
        co_return;
    }
    if (!b->RankingSuccess) {
        PonerTexto(textRankingError, LanguageManager::Trad("score_submit_error"));
        OnNewHighScoreFail(false);
        co_return;
    }
    // The position request gets the full time limit again instead of what the upload left over.
    timeWaitingForUpload = 0;
    if (GlobalData::ModoDeNivel() == LevelMode::Challenge)
        if (ChallengeData* c = GlobalData::CurrentChallenge()) c->SetCloud(true);
    if (GlobalData::ModoDeNivel() == LevelMode::Campaign)
        if (CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual();
            nivel && nivel->indice == indiceCampania_) {
            // The first save was made before the upload was confirmed, so the result is stored
            // once more with the flag.
            resultado.enNube = true;
            nivel->GuardarResultados(resultado);
        }
    co_await platform::WaitForSecondsRealtime{2.0};
    // The pointer from before the pause may no longer be current, so it is fetched again.
    b = BackendManager::Instance;
    if (!b) {
        OnNewHighScoreFail(true);
        co_return;
    }
    b->RequestLeaderboardWithPlayer(leaderboardId);
    StartCoroutine(CheckRankingPositionRequest(leaderboardId));
}

platform::Routine UIPuntajeFinal::CheckRankingPositionRequest(std::string leaderboardId) {
    co_await platform::WaitForSecondsRealtime{0.5};
    while (!RespuestaPara(leaderboardId) && timeWaitingForUpload < maxTimeToUpload) {
        co_await platform::NextFrame{};
        timeWaitingForUpload += platform::Time::unscaledDeltaTime();
    }
    BackendManager* b = BackendManager::Instance;
    // No answer in time, a refused request and an answer without the player's entry all end in the
    // same default message.
    if (!RespuestaPara(leaderboardId) || !b->RankingSuccess || !b->CurrentPlayerLeaderBoard) {
        OnNewHighScoreFail(true);
        co_return;
    }
    MostrarPosicion(b->CurrentPlayerLeaderBoard->position);
}

void UIPuntajeFinal::MostrarPosicion(int p) {
    // Kept for RewardClosed, which opens the ranking dialog later if a chest is in the way now.
    posicionMostrada_ = p;
    PonerTexto(textRankingPosition, "#" + std::to_string(p + 1));
    Mostrar(uploadingScreen, false);
    if (GlobalData::ModoDeNivel() != LevelMode::Online) {
        // Positions count from zero, so 9 shows as "#10" and still makes the top ten, while 10
        // shows as "#11" and goes straight to the animation.
        if (p < 10) {
            if (hasToShowPopPremio)
                hasToShowPopRanking = true;
            else if (PopRanking* r = popRanking.Get())
                r->Show(p + 1);
            else
                DoAnimation();
        } else if (!hasToShowPopPremio) {
            DoAnimation();
        }
    }
    // Online, the position starts the animation only for the loser. A repeated call does no harm,
    // as DoAnimation returns once it has started.
    if (onlineLose) DoAnimation();
}

void UIPuntajeFinal::OnNewHighScoreFail(bool useDefaultText) {
    // With false, the caller has already written its own reason into the text, and it must not be
    // replaced.
    if (useDefaultText) PonerTexto(textRankingError, LanguageManager::Trad("score_highscore_error"));
    Mostrar(uploadingScreen, false);
    MostrarDe(textRankingError, true);
    MostrarDe(textRankingLabel, false);
    MostrarDe(textRankingPosition, false);
    // With a chest pending, RewardClosed starts the animation instead.
    if (!hasToShowPopPremio) DoAnimation();
}

void UIPuntajeFinal::RewardClosed(bool chestOpened) {
    ++recompensasCerradas_;
    if (chestOpened && GlobalData::ModoDeNivel() == LevelMode::Campaign)
        if (CampaniaData::NivelDeCampania* nivel = GlobalData::NivelDeCampaniaActual()) {
            // Saved at once on top of the merged result, so that the next win of this level finds
            // the chest already opened.
            resultado.chestOpened = true;
            nivel->GuardarResultados(resultado);
        }
    // `hasToShowPopPremio` stays set for the life of the screen: a top-ten
    // position that arrives after the chest closed only shows its number, as
    // the results animation has already started here.
    if (hasToShowPopRanking) {
        // Cleared first, so a second closing goes on to the animation instead of opening the
        // ranking again.
        hasToShowPopRanking = false;
        if (PopRanking* r = popRanking.Get(); r && GlobalData::ModoDeNivel() != LevelMode::Online) {
            r->Show(posicionMostrada_ + 1);
            return;
        }
    }
    DoAnimation();
}

// ---- the results animation and the triple offer ----

void UIPuntajeFinal::DoAnimation() {
    // The upload, its failure and the dialogs can all arrive here; the first to get past the
    // review question starts the animation and later calls do nothing.
    if (animacionIniciada_) return;
    LevelMode mode = GlobalData::ModoDeNivel();
    if (mode == LevelMode::Campaign && !reviewDone && GlobalData::CampaignLevelsCompleted() == 4)
        if (PopupsManager* p = PopupsManager::Instance()) {
            // Set before the question opens, because its answer calls DoAnimation again and would
            // otherwise meet the same question.
            reviewDone = true;
            // The dialog may outlast this screen, so the callback looks the screen up when it runs
            // instead of holding a bare pointer.
            platform::Ref<UIPuntajeFinal> self = this;
            auto seguir = [self] {
                if (UIPuntajeFinal* s = self.Get()) s->DoAnimation();
            };
            p->OpenPopUpConfirm(LanguageManager::Trad("review_popup"), seguir, seguir);
            // The back key, or another dialog taking its place, closes the
            // question without an answer: that counts as "no", or the screen
            // would never go on.
            if (PopupBase* pregunta = p->GetPopup(PopupName::CONFIRMATION); pregunta && pregunta->isOpened)
                StartCoroutine(SeguirAlCerrar(pregunta, pregunta->Openings()));
            return;
        }
    // Set only after the review question has been passed; set earlier, the call made by its answer
    // would return at once.
    animacionIniciada_ = true;
    if (updateRank) updateRank();
    Sonar(AudioId::PopWinAnim);
    if (Animator* a = anim.Get()) a->SetEnabled(true);
    StartCoroutine(AnimarEstrellas());
    if (mode == LevelMode::Online)
        if (RoomServiceManager* room = RoomServiceManager::Instance();
            room && room->currentType == RoomServiceManager::ConnectionType::RandomRoom)
            StartCoroutine(UpdateWeeklyLeaderboardScore());
    if (mode == LevelMode::Campaign || mode == LevelMode::Challenge) {
        Mostrar(contTriplicate, true);
        MostrarDe(btnNoTriplicar, true);
        // The handle is kept so that DetenerCuenta can end the countdown when a button settles the
        // offer.
        triplicateTimerCor = StartCoroutine(TriplicateTimerCorroutine(segundosTriplicar));
    }
}

platform::Routine UIPuntajeFinal::SeguirAlCerrar(platform::Ref<PopupBase> pregunta, int apertura) {
    while (PopupBase* p = pregunta.Get()) {
        // The opening number catches a dialog closed and reopened between two frames: it is open
        // again, but as opening 4 instead of 3, so the wait ends.
        if (!p->isOpened || p->Openings() != apertura) break;
        co_await platform::NextFrame{};
    }
    DoAnimation();  // nothing when an answer has already gone on
}

std::vector<Animator*> UIPuntajeFinal::AnimatorsEstrellas() {
    // The list is filled from the parent on first use and then kept. Its entries may have become
    // null, which AnimarEstrella checks.
    if (animatorsEstrellas.empty())
        if (GameObject* padre = padreDeAnimatorsEstrellas.Get())
            for (Animator* a : padre->GetComponentsInChildren<Animator>(true)) animatorsEstrellas.emplace_back(a);
    std::vector<Animator*> out;
    for (auto& a : animatorsEstrellas) out.push_back(a.Get());
    return out;
}

void UIPuntajeFinal::AnimarEstrella(int star, float) {
    std::vector<Animator*> stars = AnimatorsEstrellas();
    if (star < 0 || star >= static_cast<int>(stars.size())) return;
    if (Animator* a = stars[static_cast<size_t>(star)]) a->SetFloat(floatEstadoEstrella, 1);
}

platform::Routine UIPuntajeFinal::AnimarEstrellas() {
    MngVidaYPuntos* keeper = VidaYPuntos();
    // Without the keeper the review request at the end is skipped too.
    if (!keeper) co_return;
    const DefinicionDePuntajesCombosEtc* rules = GlobalData::PuntosCombosEtc();
    for (int i = 0; i < static_cast<int>(rules->estrellasDificultad.size()); ++i) {
        float f = rules->PorcentajeDeEstrella(i, keeper->puntos, keeper->puntajeMaximo, keeper->DificultadEstrellas());
        // Only full stars light up: shares of 1, 1 and 0.4 animate two, although `resultado` holds
        // 2.4.
        if (f < 1) break;
        AnimarEstrella(i, f);
        co_await platform::WaitForSecondsRealtime{0.3};
    }
    if (StoreReviewManager* r = StoreReviewManager::Instance()) r->RequestReview();
}

void UIPuntajeFinal::DetenerCuenta() {
    // Zero means that no countdown is running, so this can be called again at any time.
    if (triplicateTimerCor) StopCoroutine(triplicateTimerCor);
    triplicateTimerCor = 0;
    PonerTexto(textTriplicateTimer, "");
}

platform::Routine UIPuntajeFinal::TriplicateTimerCorroutine(int value) {
    // A value of 5 gives 1.5 seconds of lead and five steps of 0.99, about 6.45 seconds in all,
    // measured in real time.
    co_await platform::WaitForSecondsRealtime{1.5};
    PonerTexto(textTriplicateTimer, std::to_string(value));
    while (value > 0) {
        if (platform::Text* t = textTriplicateTimer.Get())
            if (auto* a = t->GetComponent<Animator>()) a->SetTrigger("DoAnim");
        co_await platform::WaitForSecondsRealtime{0.99};
        Sonar(AudioId::Timer);
        --value;
        PonerTexto(textTriplicateTimer, std::to_string(value));
    }
    triplicateTimerCor = 0;  // this routine is ending: nothing to stop
    // Letting the time run out counts as declining, so the plain coins are still paid.
    NoDuplicarValor();
}

void UIPuntajeFinal::Mensaje(const std::string& text, std::function<void()> alCerrar, const std::string& style) {
    // Without a popup manager the closing callback runs at once, so whatever was chained to the
    // message still happens.
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(text, std::move(alCerrar), true, style);
    else if (alCerrar)
        alCerrar();
}

void UIPuntajeFinal::TriplicarValor() {
    if (reclamado_) return;
    // Shared with NoDuplicarValor: whichever comes first settles the offer, and the other is
    // ignored while the video plays.
    reclamado_ = true;
    // Stopped before the video, so the time cannot run out behind it. After a failed video the
    // count is not restarted, and the offer waits for a button.
    DetenerCuenta();
    Analitica("Duplicar_BtnTouched", "LevelNum", LevelNum());
    platform::Ref<UIPuntajeFinal> self = this;
    auto fallo = [self](const char* key) {
        // Nothing was granted: the offer is open again.
        if (UIPuntajeFinal* s = self.Get()) s->reclamado_ = false;
        if (PopupsManager* p = PopupsManager::Instance())
            p->OpenPopUpMessage(LanguageManager::Trad(key), nullptr, true, "activar_message_gral");
    };
    // With no ad manager the reward is given without a video.
    if (AdManager* ads = AdManager::Instance())
        ads->ShowVideoReward([self] { if (UIPuntajeFinal* s = self.Get()) s->OnReward(); },
                             [fallo] { fallo("shop_no_video"); }, [fallo] { fallo("shop_video_before"); }, false);
    else
        OnReward();
}

namespace {
// The coins or gems of a reward fly to the top bar.
void Volar(CurrencyType moneda) {
    if (CurrencyFXManager* fx = CurrencyFXManager::Instance()) {
        fx->currentCurrency = moneda;
        fx->DoEffect();
    }
}
}  // namespace

void UIPuntajeFinal::OnReward() {
    // A second guard besides `reclamado_`, which TriplicarValor has already set by now: a reward
    // reported twice is paid once.
    if (triplicated) return;
    DetenerCuenta();
    triplicated = true;
    Analitica("Duplicar_Obtained", "CantGemas", "Gemas_" + std::to_string(cantGemas));
    CambiarBotones();
    Mostrar(contOnTriplicated, true);
    // The plain amount is greyed because the multiplied one replaces it; the two are not added
    // together.
    if (platform::Text* t = textCoinsToWin.Get()) t->color = colorGrey;
    PonerTexto(textCoinsDuplicated, std::to_string(cantCoinsToWin * COINS_MUTIPLICATION_FACTOR));
    PonerTexto(textGemsObtained, std::to_string(cantGemas));
    // Both are granted here, once: the notices that follow only tell of them,
    // so closing them (or never closing them) cannot grant again or lose a grant.
    Volar(CurrencyType::Oro);
    MngCurrency::AddMonedas(cantCoinsToWin * COINS_MUTIPLICATION_FACTOR, true);
    MngCurrency::AddGemas(cantGemas, true);
    platform::Ref<UIPuntajeFinal> self = this;
    Mensaje(LanguageManager::Trad("score_tripled"),
            [self] { if (UIPuntajeFinal* s = self.Get()) s->OnClosedPopDuplicated(); }, "activar_message_coin");
}

// Follows the coin notice with the one about the gems. Its own closing has no callback, so the
// chain ends here.
void UIPuntajeFinal::OnClosedPopDuplicated() {
    std::string text = LanguageManager::Trad("shop_got") + " " + std::to_string(cantGemas) + " " +
                       LanguageManager::Trad(cantGemas == 1 ? "shop_gem" : "shop_gems");
    Mensaje(text, nullptr, "activar_message_coin");
    Volar(CurrencyType::Gemas);
}

void UIPuntajeFinal::NoDuplicarValor() {
    // Reached from the button or from the end of the countdown, and ignored once the offer has
    // been accepted.
    if (reclamado_) return;
    reclamado_ = true;
    DetenerCuenta();
    CambiarBotones();
    Volar(CurrencyType::Oro);
    // Only the plain coins are paid; the gems drawn for the offer are not granted on this path.
    // The payment comes before the notice, so it does not depend on the notice being closed.
    MngCurrency::AddMonedas(cantCoinsToWin, true);
    Mensaje(LanguageManager::Trad("shop_got") + " " + std::to_string(cantCoinsToWin) + " " +
                LanguageManager::Trad("score_coins"),
            nullptr, "activar_message_gral");
    Analitica("Duplicar_Declined", "LevelNum", LevelNum());
}

void UIPuntajeFinal::CambiarBotones() {
    // The offer's buttons go away before the group for the current mode is shown in their place.
    Mostrar(contBtnTriplicar, false);
    switch (GlobalData::ModoDeNivel()) {
        case LevelMode::Custom: Mostrar(contBtnsNivelCustom, true); break;
        case LevelMode::Online: Mostrar(contOnline, true); break;
        case LevelMode::Challenge: {
            ChallengeData* c = GlobalData::CurrentChallenge();
            // A challenge still active gets its stage buttons; one that has ended, or is missing,
            // gets the closing ones.
            Mostrar(c && c->Active() ? contBtnsChallenge : contBtnsEndChallenge, true);
            break;
        }
        case LevelMode::Campaign: Mostrar(contBtnsCampania, true); break;
    }
}

}  // namespace game

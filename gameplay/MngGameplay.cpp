/*
 * Runs one level, played or edited: it loads the chart, follows the timeline as the song clock,
 * turns touches and keys into rail presses, judges notes and settles winning or losing. Awake
 * loads and subscribes, StartGame begins after the scene transition, and each Update moves the
 * zone of playable notes before it advances the held rails. PrepararLevelData ties the rails to
 * the playing or the editing handlers. The chart owns the notes; the rails, notasPorRiel and the
 * pending deletion hold plain pointers to them, so removing a note has to clear those too.
 */
#include "gameplay/MngGameplay.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "backend/AnalyticsManager.h"
#include "core/content/MngFiles.h"
#include "core/content/MngFormats.h"
#include "core/content/SongData.h"
#include "core/state/PowerupManager.h"
#include "gameplay/CameraShake.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "menu/ZunMeshReferences.h"
#include "online/RoomServiceManager.h"
#include "platform/anim/Tween.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/store/Preferences.h"
#include "services/AnchoRielesManager.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/PostProcessManager.h"
#include "services/TransicionManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using platform::Log;
using platform::PlayState;
using platform::Vector3;

namespace {
int nextTweenId = 1 << 20;  // away from ids other code picks by hand
}  // namespace

MngGameplay* MngGameplay::Singleton() {
    // Awake normally sets the pointer; the search serves callers that ask earlier, and its result
    // is kept until OnDestroy.
    if (!singleton_)
        if (auto* e = platform::Engine::CurrentOrNull()) singleton_ = e->FindObjectOfType<MngGameplay>();
    return singleton_;
}

// ---- creation and destruction ----

void MngGameplay::Awake() {
    if (singleton_ && singleton_ != this) Log::Error("singleton ya con algo que no soy yo?");
    singleton_ = this;
    // One id for all tweens of this controller, so they can be stopped together without touching
    // those of others.
    tweenId_ = nextTweenId++;

    CargarLevelData();

    mainCamera = platform::Camera::main();

    // OnDestroy removes these ids by their position, so the order here and there must stay the
    // same.
    hubListeners_ = {
        MngInputBasico::OnTouchDown.AddListener([this](const platform::Touch& t) { TouchDown(t); }),
        MngInputBasico::OnTouchHold.AddListener([this](const platform::Touch& t) { TouchHold(t); }),
        MngInputBasico::OnTouchUp.AddListener([this](const platform::Touch& t) { TouchUp(t); }),
        MngInputBasico::OnKeyDown.AddListener([this](int i) { KeyDown(i); }),
        MngInputBasico::OnKeyHold.AddListener([this](int i) { KeyHold(i); }),
        MngInputBasico::OnKeyUp.AddListener([this](int i) { KeyUp(i); }),
    };

    if (platform::Timeline* d = director.Get()) {
        playedListener_ = d->played.AddListener([this] { DirectorPlay(); });
        stoppedListener_ = d->stopped.AddListener([this] { DirectorStopped(); });
    }

    perdiste = ganaste = false;
    platform::Time::SetTimeScale(1);
    if (platform::Timeline* d = director.Get()) d->RebuildGraph();

    if (GlobalData::ModoDeNivel() == LevelMode::Campaign)
        if (auto* nivel = GlobalData::NivelDeCampaniaActual())
            AnalyticsManager::AddLevelBegin(nivel->Song() ? nivel->Song()->strSongName : std::string(),
                                            nivel->indice + 1, nivel->dificultad + 1);

    // Play begins at the end of the transition; until then Start only shows the first frame of the
    // song.
    if (TransicionManager* t = TransicionManager::Instance())
        transicionListener_ = t->alTerminarTransicion.AddListener([this] { StartGame(); });
}

void MngGameplay::OnDestroy() {
    // Cleared only while it still points here, so a controller that has already taken over is not
    // forgotten.
    if (singleton_ == this) singleton_ = nullptr;
    // The list is still empty if Awake did not get as far as subscribing.
    if (hubListeners_.size() == 6) {
        MngInputBasico::OnTouchDown.RemoveListener(hubListeners_[0]);
        MngInputBasico::OnTouchHold.RemoveListener(hubListeners_[1]);
        MngInputBasico::OnTouchUp.RemoveListener(hubListeners_[2]);
        MngInputBasico::OnKeyDown.RemoveListener(hubListeners_[3]);
        MngInputBasico::OnKeyHold.RemoveListener(hubListeners_[4]);
        MngInputBasico::OnKeyUp.RemoveListener(hubListeners_[5]);
    }
    hubListeners_.clear();
    if (platform::Timeline* d = director.Get()) {
        d->played.RemoveListener(playedListener_);
        d->stopped.RemoveListener(stoppedListener_);
    }
    if (TransicionManager* t = TransicionManager::Instance())
        t->alTerminarTransicion.RemoveListener(transicionListener_);
    // The tween callbacks capture this object, so none may run after it is gone.
    platform::Tweens::Kill(tweenId_);
}

// ---- the chart ----

void MngGameplay::CargarLevelData() {
    Log::Message("void CargarLevelData()");
    SongData* song = GlobalData::CurrentSong();
    int divisor = establecerDivisorDeBeats ? divisionDeBeats : 0;
    trackBeatTimes = song ? MngFormats::ConvertTimeListToInternalBeatMode(song->SongBeats(), divisor)
                          : std::vector<double>{};
    indiceMenorEnLaZona = 0;
    std::unique_ptr<LevelData> chart = GetLevelDataFromMode(GlobalData::ModoDeNivel());
    // Cloned before PrepararLevelData moves notes between rails and removes collisions, so undo
    // gets the chart as it was loaded.
    if (Editando()) _levelDataOriginal = std::make_unique<LevelData>(MngFormats::Clonar(*chart));
    PrepararLevelData(std::move(chart));
}

std::unique_ptr<LevelData> MngGameplay::GetLevelDataFromMode(LevelMode mode) {
    // Besides returning the chart, each mode sets dificultad. A missing source throws instead of
    // giving null, which is why CargarLevelData can use the result without a check.
    Log::Message("GetLevelDataFromMode({0})", static_cast<int>(mode));
    auto leer = [](const std::string& json) { return std::make_unique<LevelData>(LevelData::CrearFromJSON(json, nullptr)); };
    switch (mode) {
        case LevelMode::Campaign: {
            auto* nivel = GlobalData::NivelDeCampaniaActual();
            if (!nivel) throw std::logic_error("No hay nivel de campania actual");
            dificultad = nivel->Dificultad();
            const std::string* json = nivel->NivelJson();
            return leer(json ? *json : std::string());
        }
        case LevelMode::Custom: {
            LevelData* usuario = GlobalData::NivelDeUsuario();
            if (!usuario) throw std::logic_error("No hay nivel de usuario");
            // The scene works on a clone, so the level held by GlobalData keeps its notes whatever
            // is edited here.
            auto copia = std::make_unique<LevelData>(MngFormats::Clonar(*usuario));
            // Only a level whose file this scene writes first is the quit rule's to delete.
            if (!archivoVisto_) {
                archivoVisto_ = true;
                // Asked before the write below, because afterwards the file exists in any case.
                // Later loads keep this first answer.
                archivoNuevo_ = copia->strFileName.empty() || !MngFiles::ExisteNivelEnDisco(copia->strFileName);
            }
            copia->GuardarEnDisco();
            // A name given by that first write stays with the level, so later
            // loads (undo, replay) write the same file.
            if (usuario->strFileName.empty()) usuario->strFileName = copia->strFileName;
            // An aliasing pointer with an empty owner: it refers to the shared empty difficulty
            // but never deletes it.
            dificultad = std::shared_ptr<const DefinicionDificultad>(
                std::shared_ptr<const DefinicionDificultad>{}, DefinicionDificultad::DificultadVacia());
            return copia;
        }
        case LevelMode::Online: {
            const OnlineSongData* online = GlobalData::CurrentOnlineSong();
            const OnlineSong* version = online ? online->GetSong(GlobalData::CurrentOnlineDifficulty()) : nullptr;
            if (!version) throw std::logic_error("No hay cancion online actual");
            dificultad = version->songDifficulty;
            return leer(version->song ? *version->song : std::string());
        }
        case LevelMode::Challenge: {
            ChallengeLevelData* stage = GlobalData::CurrentChallengeLevel();
            if (!stage) throw std::logic_error("No hay etapa de desafio actual");
            dificultad = stage->difficulty;
            return leer(stage->songJson);
        }
    }
    throw std::logic_error("El modo de nivel NO esta contemplado");
}

void MngGameplay::PrepararLevelData(std::unique_ptr<LevelData> chart) {
    // With a null chart the current one is prepared again and keeps its notes.
    if (chart) {
        _levelData = std::move(chart);
        notas = &_levelData->notasLevel;
    }
    if (!_levelData) return;
    // Rails are assigned before anything below reads posicion, since notasPorRiel is filled from
    // it.
    _levelData->RepartirNotasEnRielesYEliminarColisiones(CantidadSeccionesRiel());
    customLevelName = _levelData->strName;
    // The note marked for deletion may have belonged to the chart just replaced.
    OlvidarToqueBorrar();
    if (Editando()) {
        // New rails also start without an ActiveNote, which could otherwise still point into the
        // previous chart.
        _railsController = std::make_unique<RailsController>(
            _levelData->cantRielesBase, [this](Rail& r) { OnRailPressedEditando(r); },
            [this](Rail& r) { OnRailReleasedEditando(r); }, [this](Rail& r) { OnUpdateRailHoldEditando(r); });
        notasPorRiel.clear();
        // Naming the key is enough to create an empty list, so a rail without notes has one too.
        for (int i = 0; i < _levelData->cantRielesBase; ++i) notasPorRiel[i];
        // Each list takes over the time order of the chart, which the binary search in
        // InsertarNota depends on.
        for (const auto& n : *notas) notasPorRiel[n->posicion].push_back(n.get());
        return;
    }
    _railsController = std::make_unique<RailsController>(
        _levelData->cantRielesBase, [this](Rail& r) { OnRailPressedJugando(r); },
        [this](Rail& r) { OnRailReleasedJugando(r); }, [this](Rail& r) { OnUpdateRailHoldJugando(r); });
}

// ---- first frame and start ----

void MngGameplay::Start() {
    if (UISuperiorManager* top = UISuperiorManager::Instance()) top->Hide();
    SetAnchoRieles();
    StartCoroutine(PrimerFrame());
}

platform::Routine MngGameplay::PrimerFrame() {
    // Shows the first frame of the song's animation while the scene waits.
    if (platform::Timeline* d = director.Get()) d->Play();
    co_await platform::NextFrame{};
    // StartGame may have run during the awaited frame, and stopping then would halt the song
    // itself.
    if (platform::Timeline* d = director.Get())
        if (!juegoIniciado_) d->Stop();
}

void MngGameplay::StartGame() {
    juegoIniciado_ = true;
    // This removes this controller's listener along with the others, so the stored id is reset
    // below and a later transition does not start the game again.
    if (TransicionManager* t = TransicionManager::Instance()) t->alTerminarTransicion.RemoveAllListeners();
    transicionListener_ = 0;
    RoomServiceManager* room = RoomServiceManager::Instance();
    NetworkingPlayer* rival = room ? room->otherPlayer.Get() : nullptr;
    if (rival) rival->SubmitLocalScore(0);

    // Only a human rival is waited for; against a bot, or with nobody in the room, the song starts
    // at once.
    if (GlobalData::ModoDeNivel() == LevelMode::Online && rival && !rival->IsBot()) {
        if (NetworkingPlayer* me = room->myPlayer.Get()) me->SetLocalReady();
        StartCoroutine(EsperarJugadores());
    } else {
        Play();
    }

    if (!Editando() && GlobalData::CurrentObjective() != TypeOfObjective::None)
        if (UIGameplay* ui = UiGameplay()) ui->StartGame();
    if (GlobalData::ModoDeNivel() == LevelMode::Challenge)
        if (ChallengeData* c = GlobalData::CurrentChallenge()) c->SetChallengeActive();
    LevelMode mode = GlobalData::ModoDeNivel();
    if (mode == LevelMode::Campaign || mode == LevelMode::Challenge) {
        if (PowerupManager* p = PowerupManager::Instance()) p->EquipShield();
        if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->SetShieldActive(true);
        if (UIGameplay* ui = UiGameplay()) ui->ActiveShields();
    }
}

platform::Routine MngGameplay::EsperarJugadores() {
    const double limite = platform::Time::time() + tiempoMaximoListos;
    while (true) {
        // Room and players are looked up again after every wait, since any of them can disappear
        // while the routine is suspended. If the rival is gone, the routine ends without starting
        // the song.
        RoomServiceManager* room = RoomServiceManager::Instance();
        NetworkingPlayer* rival = room ? room->otherPlayer.Get() : nullptr;
        if (!rival) co_return;
        NetworkingPlayer* me = room->myPlayer.Get();
        if (me && me->IsReady() && rival->IsReady()) {
            Log::Message("Both players are ready");
            Play();
            co_return;
        }
        // A rival that stays but never gets ready counts as gone: the room is
        // left and its notice leads on, as when the rival leaves.
        if (platform::Time::time() >= limite) {
            Log::Warning("MngGameplay: el rival no estuvo listo a tiempo");
            if (UIGameplay* ui = UiGameplay()) ui->SalirPorRival();
            co_return;
        }
        co_await platform::EndOfFrame{};
    }
}

// ---- song clock ----

double MngGameplay::Tiempo() const {
    platform::Timeline* d = director.Get();
    return d ? d->time() : 0.0;
}

void MngGameplay::Tiempo(double value) {
    platform::Timeline* d = director.Get();
    if (!d) return;
    d->SetTime(std::clamp(value, 0.0, d->duration()));
    // InvalidarVentana counts on this call: it sets the time to its present value only to have the
    // timeline evaluated again.
    d->Evaluate();
}

double MngGameplay::TiempoNormalizado() const {
    platform::Timeline* d = director.Get();
    return d && d->duration() > 0 ? d->time() / d->duration() : 0.0;
}

void MngGameplay::TiempoNormalizado(double value) {
    platform::Timeline* d = director.Get();
    if (!d) return;
    d->SetTime(d->duration() * value);
    d->Evaluate();
}

bool MngGameplay::TimelineTocando() const {
    platform::Timeline* d = director.Get();
    return d && d->state() == PlayState::Playing;
}

bool MngGameplay::TimelinePausado() const {
    // A stopped timeline counts as paused here as well, since everything except Playing does.
    platform::Timeline* d = director.Get();
    return d && d->state() != PlayState::Playing;
}

void MngGameplay::Play() {
    if (perdiste || ganaste) return;
    if (platform::Timeline* d = director.Get()) d->Play();
    if (PostProcessManager* pp = PostProcessManager::Instance()) pp->SetDepthOfField(false);
    MostrarAutopista(true);
}

void MngGameplay::DirectorPlay() {
    // Any start of the timeline ends up here through its played event. During a rewind or while
    // erasing it is paused again at once, whoever started it.
    if (goingBackwards || (Editando() && borrandoNotas))
        if (platform::Timeline* d = director.Get()) d->Pause();
}

void MngGameplay::PlayDirector() {
    Log::Message("PlayDirector  TimeScale:{0} ", platform::Time::timeScale());
    if (platform::Timeline* d = director.Get()) d->Play();
}

void MngGameplay::StopDirector() {
    Log::Message("StopDirector");
    if (platform::Timeline* d = director.Get()) d->Stop();
}

void MngGameplay::MostrarAutopista(bool visible) {
    if (GameRielesRenderer* r = GetGameRielesRenderer()) r->SetEnabled(visible);
}

GameRielesRenderer* MngGameplay::GetGameRielesRenderer() {
    if (!gameRielesRenderer)
        if (auto* e = platform::Engine::CurrentOrNull()) gameRielesRenderer = e->FindObjectOfType<GameRielesRenderer>(true);
    return gameRielesRenderer.Get();
}

MngVidaYPuntos* MngGameplay::GetMngVidaYPuntos() {
    if (!mngVidaYPuntos)
        if (auto* e = platform::Engine::CurrentOrNull()) mngVidaYPuntos = e->FindObjectOfType<MngVidaYPuntos>();
    return mngVidaYPuntos.Get();
}

int MngGameplay::Combo() {
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    return s ? s->combo : 0;
}

float MngGameplay::Puntos() {
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    return s ? s->puntos : 0.f;
}

float MngGameplay::Vida() {
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    return s ? static_cast<float>(s->vida) : 1.f;
}

platform::Transform* MngGameplay::PosicionTiempoCero() const {
    platform::GameObject* go = posicionTiempoCero.Get();
    return go ? &go->transform() : nullptr;
}

// ---- the frame ----

void MngGameplay::Update() { PasoDeFrame(); }

void MngGameplay::PasoDeFrame() {
    // The zone moves first, so notes that became too late in this frame are announced as lost
    // before the objective is checked and before the holds advance.
    ActualizarIndicesEnLaZona();
    ChequearObjetivosCumplidos();
    platform::Timeline* d = director.Get();
    if (d) {
        // The end is settled once per arrival there, not again on every frame
        // the time holds at the end.
        bool alFinal = d->time() >= d->duration();
        if (alFinal && !finDeCancionAtendido_ && !ganaste && !perdiste) {
            finDeCancionAtendido_ = true;
            Pause();
            // The time is at the end, so this call passes its own check and chooses between Ganar
            // and Perder.
            DirectorStopped();
        } else if (!alFinal) {
            // Leaving the end, through a rewind or a jump in the editor, allows it to be settled
            // again. In the editor ganaste stays false, so this flag alone prevents a repeat on
            // every frame.
            finDeCancionAtendido_ = false;
        }
    }
    if (_railsController) _railsController->UpdateHold();
}

void MngGameplay::ChequearObjetivosCumplidos() {
    TypeOfObjective objetivo = GlobalData::CurrentObjective();
    if (objetivo == TypeOfObjective::None) return;
    UIGameplay* ui = UiGameplay();
    bool cumplido = ObjetivoFueConseguido();
    // Only the change from met to unmet loses the level. With NotasPerdidas and an amount of 3,
    // the objective holds up to the third miss, and the fourth makes it unmet and loses at once. A
    // goal not reached so far has no effect here and is judged when the song ends.
    if (objetivoCompletado && !cumplido) {
        objetivoCompletado = false;
        if (objetivo == TypeOfObjective::NotasPerdidas && ui) ui->MarcarObjetivoFallado();
        Perder(true);
    } else if (cumplido) {
        objetivoCompletado = true;
        if (objetivo == TypeOfObjective::ComboMayor && ui) ui->MarcarObjetivoCompletado();
    }
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    if (ui && s) {
        if (objetivo == TypeOfObjective::ComboMayor) ui->ActualizarComboMayor(s->maxCombo);
        if (objetivo == TypeOfObjective::NotasPerdidas) ui->ActualizarNotasPerdidas(s->cuentaMiss);
    }
}

bool MngGameplay::ObjetivoFueConseguido() {
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    // Without a score keeper there is nothing to measure, and the objective counts as met.
    if (!s) return true;
    int amount = GlobalData::CurrentObjectiveAmount();
    switch (GlobalData::CurrentObjective()) {
        case TypeOfObjective::ComboMayor: return s->maxCombo >= amount;
        case TypeOfObjective::ComboMenor: return s->maxCombo <= amount;
        case TypeOfObjective::NotasPerdidas: return s->cuentaMiss <= amount;
        case TypeOfObjective::Estrellas: {
            const DefinicionDePuntajesCombosEtc* rules = GlobalData::PuntosCombosEtc();
            float suma = 0;
            int estrellas = static_cast<int>(rules->estrellasDificultad.size());
            // Stars fill in order and the first incomplete one ends the sum. Fills of 1, 1 and 0.4
            // add up to 2.4, enough for an amount of 2 but not for 3.
            for (int i = 0; i < estrellas; ++i) {
                float fill = rules->PorcentajeDeEstrella(i, s->puntos, s->puntajeMaximo, s->DificultadEstrellas());
                suma += fill;
                if (fill < 1) break;
            }
            return suma >= static_cast<float>(amount);
        }
        default: return true;
    }
}

void MngGameplay::DirectorStopped() {
    platform::Timeline* d = director.Get();
    // The stopped event also arrives when the timeline is halted early, as PrimerFrame does; a
    // stop before the end settles nothing.
    if (!d || d->time() < d->duration()) return;
    LevelMode mode = GlobalData::ModoDeNivel();
    // Online, edited and custom levels cannot fail at the end of the song; in the other modes the
    // objective decides.
    if (mode == LevelMode::Online || Editando() || mode == LevelMode::Custom || ObjetivoFueConseguido())
        Ganar();
    else
        Perder(true);
}

void MngGameplay::Ganar() {
    if (perdiste || ganaste) return;
    // The editor may reach the end many times, and this flag would block Play and every later
    // touch.
    if (!Editando()) ganaste = true;
    if (CameraShake* shake = cameraShake.Get()) shake->shakeAmount = 0;
    MostrarAutopista(false);
    if (UIGameplay* ui = UiGameplay()) ui->DesactivarVortaku();
    AlGanar.Invoke();
}

void MngGameplay::Perder(bool porObjetivos) {
    LevelMode mode = GlobalData::ModoDeNivel();
    if (mode == LevelMode::Online || perdiste || ganaste) return;
    // Raised before the braking below, which takes time: meanwhile it shuts out new presses and
    // keeps Ganar, Pause and a second Perder from acting.
    perdiste = true;
    TypeOfObjective objetivo = GlobalData::CurrentObjective();
    if (mode == LevelMode::Campaign)
        if (auto* nivel = GlobalData::NivelDeCampaniaActual()) {
            std::string valor = "Level_" + std::to_string(nivel->indice + 1);
            if (!porObjetivos)
                AnalyticsManager::AddEventWithParameters("PerdioPorVida", "LevelNum", valor);
            else if (nivel->objetivo == TypeOfObjective::NotasPerdidas)
                AnalyticsManager::AddEventWithParameters("PerdioObjNotasPerdidas", "LevelNum", valor);
            else if (nivel->objetivo == TypeOfObjective::ComboMayor)
                AnalyticsManager::AddEventWithParameters("PerdioObjComboMayor", "LevelNum", valor);
        }
    if (CameraShake* shake = cameraShake.Get()) shake->shakeAmount = 0;
    // Stored before AlPerder is raised, so its listeners can already tell a failed objective from
    // lost life.
    if (MngVidaYPuntos* s = GetMngVidaYPuntos()) s->perdioPorObjetivos = porObjetivos;
    if (UIGameplay* ui = UiGameplay()) ui->DesactivarBtnPausa();
    if (PostProcessManager* pp = PostProcessManager::Instance()) pp->SetGradient(-100);

    // A failed objective ends the level at once, except for too many misses. That one, like
    // running out of life, first slows the song to a halt and reaches TriggerPerder when the tween
    // completes.
    if (porObjetivos && objetivo != TypeOfObjective::NotasPerdidas) {
        TriggerPerder();
        return;
    }
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->LosePet(kDuracionFrenado);
    // The tween captures this reference by value and asks it on each step, so the timeline may
    // disappear during the braking.
    platform::Ref<platform::Timeline> d = director;
    platform::Tweens::Value(1.f, 0.f, kDuracionFrenado,
                            [d](float k) {
                                if (platform::Timeline* t = d.Get()) t->SetSpeed(k);
                            })
        .SetEase(platform::Ease::OutCirc)
        .SetUpdate(true)
        .SetId(tweenId_)
        .OnComplete([this] { TriggerPerder(); });
}

void MngGameplay::TriggerPerder() {
    platform::Time::SetTimeScale(1);
    if (platform::Timeline* d = director.Get()) d->Pause();
    MostrarAutopista(false);
    AlPerder.Invoke();
    if (UIGameplay* ui = UiGameplay()) ui->DesactivarVortaku();
}

void MngGameplay::Pause() {
    if (perdiste) return;
    if (CameraShake* shake = cameraShake.Get()) shake->shakeAmount = 0;
    if (platform::Timeline* d = director.Get()) d->Pause();
    if (PostProcessManager* pp = PostProcessManager::Instance()) pp->SetDepthOfField(true);
    MostrarAutopista(false);
    if (UIGameplay* ui = UiGameplay()) ui->SwitchUI();
    AlPausar.Invoke();
}

void MngGameplay::ResumeFromPause() {
    // A pause dialog left over a lost or won level must not bring its song back.
    if (perdiste || ganaste) return;
    // The button stays off during the whole rewind; TriggerStopRebobinado arranges for its return.
    if (UIGameplay* ui = UiGameplay()) ui->DesactivarBtnPausa();
    MostrarAutopista(true);
    // The song is not started here: it plays again only when the rewind has finished.
    Rebobinar();
}

void MngGameplay::Rebobinar() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(AudioId::Rebobinar);
    if (platform::Timeline* d = director.Get()) d->Pause();
    // From here until TriggerStopRebobinado, DirectorPlay answers every start of the timeline with
    // a pause.
    goingBackwards = true;
    if (PostProcessManager* pp = PostProcessManager::Instance()) {
        pp->SetGradient(0);
        pp->SetDepthOfField(false);
    }
    // The speed of the rewind eases out as the factor falls from 1 to 0; the
    // distance covered is that speed's integral, so the length rewound is the same
    // at any frame rate.
    double desde = Tiempo();
    platform::Tweens::Value(1.f, 0.f, kDuracionRebobinado,
                            [this, desde](float factor) {
                                // The arcsine and the square root below need a value from 0 to 1,
                                // so a factor slightly outside is brought back.
                                double f = std::clamp(static_cast<double>(factor), 0.0, 1.0);
                                constexpr double kPi = 3.14159265358979323846;
                                // Inverts the OutSine ease: the factor is 1 - sin(s * pi / 2), so
                                // s is the elapsed share of the duration. Another ease on this
                                // tween would need another inverse here.
                                double s = (2 / kPi) * std::asin(1 - f);
                                // The integral of 1 - sin(x * pi / 2) from 0 to s, divided by its
                                // full value 1 - 2 / pi so that it runs from 0 to 1. Halfway
                                // through the duration the factor is about 0.29 and about 0.86 of
                                // the distance is already covered.
                                double cubierto = (s + (2 / kPi) * (std::sqrt(1 - (1 - f) * (1 - f)) - 1)) /
                                                  (1 - 2 / kPi);
                                // Always measured from the starting time, so steps do not add up
                                // rounding errors. Tiempo stops at 0, which shortens a rewind near
                                // the beginning of the song.
                                Tiempo(desde - kSegundosRebobinados * cubierto);
                            })
        .SetEase(platform::Ease::OutSine)
        .SetUpdate(true)
        .SetId(tweenId_)
        .OnComplete([this] { TriggerStopRebobinado(); });
}

void MngGameplay::TriggerStopRebobinado() {
    if (perdiste || ganaste) return;
    // The delayed call holds a reference and not a pointer, since the interface may be gone three
    // seconds later.
    platform::Ref<UIGameplay> ui = _uigameplay;
    Invoke(
        [ui] {
            if (UIGameplay* u = ui.Get()) u->ActivarBtnPausa();
        },
        3.f, true);
    // Lowered before the timeline starts, or DirectorPlay would hear that start and pause the song
    // again.
    goingBackwards = false;
    platform::Time::SetTimeScale(1);
    if (platform::Timeline* d = director.Get()) d->Play();
    AlReanudar.Invoke();
}

void MngGameplay::UsarEscudo() {
    LevelMode mode = GlobalData::ModoDeNivel();
    // A shield works only on a running song in campaign or challenge, so a second hit during the
    // pause or the rewind does not use another one.
    if (!TimelineTocando() || (mode != LevelMode::Campaign && mode != LevelMode::Challenge)) return;
    // Only this controller's own tweens: the HUD's and the effects' keep running.
    platform::Tweens::Kill(tweenId_);
    if (platform::Timeline* d = director.Get()) d->Pause();
    if (UIGameplay* ui = UiGameplay()) {
        ui->DesactivarBtnPausa();
        ui->CheckShieldsStatus();
    }
    if (PowerupManager* p = PowerupManager::Instance()) p->DamageShield();
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->SetDamageShield();
    // The song stays paused for half a second, then the rewind begins.
    Invoke([this] { Rebobinar(); }, 0.5f, false);
}

void MngGameplay::SetAnchoRieles() {
    AnchoRielesManager* m = AnchoRielesManager::Instance();
    if (!m) return;
    const std::string& v = m->GetCurrent();
    // A setting other than these three gives the width 0.5.
    anchoTotal = v == "1" ? 0.6f : v == "1.5" ? 0.7f : v == "2" ? 0.8f : 0.5f;
}

void MngGameplay::Revivir() {
    // Lowered first, because the end of the rewind started below gives up while the level counts
    // as lost.
    perdiste = false;
    MngVidaYPuntos* s = GetMngVidaYPuntos();
    if (GlobalData::CurrentObjective() == TypeOfObjective::NotasPerdidas) {
        // Left above the limit, the count would fail the objective again at the end of the song.
        if (s) s->cuentaMiss = 0;
        if (UIGameplay* ui = UiGameplay()) {
            ui->ActualizarNotasPerdidas(0);
            ui->RestartObjetivo();
        }
    }
    if (s) s->Vida(s->VidaMaxima());
    MostrarAutopista(true);
    // Undoes the braking in Perder, which takes the speed down to 0.
    if (platform::Timeline* d = director.Get()) d->SetSpeed(1);
    if (ZunMeshReferences* rig = ZunMeshReferences::Singleton()) rig->RevivePet();
    Rebobinar();
}

void MngGameplay::UpdateOtherPlayerScore() {
    if (UIGameplay* ui = UiGameplay()) ui->UpdateOtherPlayerScoreLastTime();
}

// ---- touches and keys ----

void MngGameplay::TouchDown(const platform::Touch& touch) {
    // A new touch with an id still on a rail means its lift was lost.
    if (_railsController && _railsController->RailOfFinger(touch.fingerId) >= 0)
        _railsController->Release(touch.fingerId);
    if (ganaste || perdiste) return;
    // The hub makes fingers 7 to 9 from the mouse only while no finger touches the
    // screen; the UI knows the mouse as pointer -1.
    bool delRaton = touch.fingerId >= 7 && touch.fingerId <= 9 && platform::Input::TouchCount() == 0;
    if (platform::Input::IsPointerOverUi(delRaton ? -1 : touch.fingerId)) return;
    // Tested before the check for a playing song, because erasing keeps the timeline paused.
    if (BorrandoNotas()) {
        DownBorrandoNota(touch);
        return;
    }
    if (!TimelineTocando() || !_railsController) return;
    int rail = GetClosestButton(touch.position);
    // The finger id is stored with the press, so TouchUp frees the right rail even when the finger
    // has slid away from it.
    if (rail >= 0) _railsController->Press(rail, touch.fingerId);
}

void MngGameplay::TouchHold(const platform::Touch& touch) {
    if (ganaste || perdiste || !BorrandoNotas()) return;
    // A tap that slides is a scroll, not a deletion.
    if (touch.fingerId == dedoBorrando_ && (touch.deltaPosition.x != 0 || touch.deltaPosition.y != 0))
        OlvidarToqueBorrar();
    if (touch.deltaPosition.y == 0) return;
    // A drag over the full height moves the song by kSegundosScrollPorPantalla times the scale,
    // whatever the resolution. The minimum of 1 avoids a division by zero.
    double alto = std::max(1, platform::Screen::height());
    Tiempo(Tiempo() + touch.deltaPosition.y / alto * kSegundosScrollPorPantalla * escalaScrollBorraNotas);
}

void MngGameplay::TouchUp(const platform::Touch& touch) {
    // Not held back by a finished or paused level, so a finger lifted then does not leave its rail
    // pressed.
    if (_railsController) _railsController->Release(touch.fingerId);
    if (touch.fingerId == dedoBorrando_) {
        // Copied before OlvidarToqueBorrar clears the field. The deletion happens here, on the
        // lift, and only if the mode is still on.
        LevelData::Nota* nota = notaABorrar_;
        OlvidarToqueBorrar();
        if (BorrandoNotas()) BorrarNota(nota);
    }
}

void MngGameplay::KeyDown(int i) {
    // Keys obey the touches' gate: a frozen song cannot be played by keys.
    if (ganaste || perdiste || !TimelineTocando() || !_railsController) return;
    // The key number serves as the rail and as the finger id, so KeyUp can release with the same
    // number.
    if (i < _railsController->Length()) _railsController->Press(i, i);
}

void MngGameplay::KeyHold(int /*i*/) {}

void MngGameplay::KeyUp(int i) {
    if (_railsController && i < _railsController->Length()) _railsController->Release(i);
}

// ---- geometry ----

platform::Plane MngGameplay::PlanoInputEnMundo() const {
    if (platform::Transform* zero = PosicionTiempoCero()) return platform::Plane(zero->up(), zero->position());
    platform::Camera* cam = mainCamera.Get();
    Vector3 down = cam ? -cam->gameObject()->transform().up() : Vector3{0, -1, 0};
    return platform::Plane(down, Vector3::Zero());
}

std::optional<Vector3> MngGameplay::PuntoLocalDeToque(platform::Vector2 screen) const {
    platform::Camera* cam = mainCamera.Get();
    if (!cam) return std::nullopt;
    platform::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    // A ray that misses the plane (parallel, or pointing away) gives no point.
    float enter = 0;
    if (!PlanoInputEnMundo().Raycast(ray, enter)) return std::nullopt;
    Vector3 world = ray.GetPoint(enter);
    platform::Transform* frame = PosicionTiempoCero();
    // Without a hit line the point is expressed in the camera's own space.
    if (!frame) frame = &cam->gameObject()->transform();
    return frame->InverseTransformPoint(world);
}

int MngGameplay::GetClosestButton(platform::Vector2 screen) const {
    std::optional<Vector3> local = PuntoLocalDeToque(screen);
    return local ? RielEnPuntoLocal(local->x, local->z) : -1;
}

int MngGameplay::RielEnPuntoLocal(float x, float z) const {
    int n = CantidadSeccionesRiel();
    // Only the far side is limited: a touch nearer to the player than the hit line still counts.
    if (n <= 0 || z > largoRielTocable) return -1;
    float w = anchoTotal;
    // Beside the highway counts as the outer rail. The rail index itself is
    // clamped, so the outer rails stay reachable however narrow they are.
    int rail = static_cast<int>(std::floor((x + w / 2) / (w / static_cast<float>(n))));
    return std::clamp(rail, 0, n - 1);
}

Vector3 MngGameplay::BotonEnMundo(int riel) const {
    int n = std::max(1, CantidadSeccionesRiel());
    float w = anchoTotal;
    // The centre of the same equal strip that RielEnPuntoLocal uses, halfway up the touchable
    // length, so a touch there finds this rail again.
    Vector3 local{(static_cast<float>(riel) + 0.5f) * w / static_cast<float>(n) - w / 2, 0, largoRielTocable / 2};
    if (platform::Transform* zero = PosicionTiempoCero()) return zero->TransformPoint(local);
    if (platform::Camera* cam = mainCamera.Get()) return cam->gameObject()->transform().TransformPoint(local);
    return local;
}

// ---- judgement ----

bool MngGameplay::NotaEnVentanaTemporal(const LevelData::Nota& nota) const {
    double now = Tiempo();
    // Both limits are exclusive. At time 10, with 0.2 allowed for late and 0.15 for early taps,
    // notes after 9.8 and before 10.15 can be hit.
    return now - retrasoPermitido < nota.segundo && nota.segundo < now + anticipoPermitido;
}

double MngGameplay::PrecisionDeToque(double tiempoApuntado, double tiempoQueSeToco) const {
    // Late and early taps have separate allowances. The result falls evenly from 1 on time to 0 at
    // the limit: 0.05 late out of 0.2 gives 0.75. A tap accepted by NotaEnVentanaTemporal never
    // turns out negative, which matters because a negative precision marks a note as untouched.
    double t = tiempoQueSeToco > tiempoApuntado ? retrasoPermitido : anticipoPermitido;
    return 1 - std::fabs(tiempoApuntado - tiempoQueSeToco) / t;
}

float MngGameplay::PrecisionDeNotaLarga(double tiempoTocado, double tiempoTotal) {
    const auto& grados = GlobalData::PuntosCombosEtc()->valorDePrecisions;
    // Graded by the share held: 96% takes the first grade, 85% the second, and 80% or less the
    // third. The value returned is the minimum of that grade, not the share itself.
    size_t indice = tiempoTocado > 0.95 * tiempoTotal ? 0 : tiempoTocado > 0.8 * tiempoTotal ? 1 : 2;
    if (grados.size() < 3) throw std::logic_error("La tabla de precisiones necesita al menos tres grados");
    return grados[indice].precisionMinimaNecesaria;
}

bool MngGameplay::ElTiempoEstaDentroDelRango() const {
    // With no beats there is no range, which also keeps front and back from being called on an
    // empty list.
    if (trackBeatTimes.empty()) return false;
    double now = Tiempo();
    return trackBeatTimes.front() <= now && now <= trackBeatTimes.back();
}

void MngGameplay::OnRailPressedJugando(Rail& rail) {
    if (!notas) return;
    double now = Tiempo();
    int count = static_cast<int>(notas->size());
    // Only the zone kept by ActualizarIndicesEnLaZona is searched. Notes are in time order, so of
    // two candidates on one rail the earlier is judged, and a press takes one note at most.
    for (int i = indiceMenorEnLaZona; i <= indiceMayorEnLaZona && i < count; ++i) {
        LevelData::Nota& nota = *(*notas)[static_cast<size_t>(i)];
        if (nota.precisionToque >= 0 || nota.bloqueada || nota.posicion != rail.id || !NotaEnVentanaTemporal(nota))
            continue;
        if (nota.duracion > 0) {
            // A long note becomes the rail's active note and gets a provisional precision of 1.
            // Its grade is set when it is released or completed, and AlTocarNota is then raised a
            // second time for it.
            rail.SetActiveNote(&nota);
            nota.PrecisionToque(1.f);
        } else {
            nota.PrecisionToque(static_cast<float>(PrecisionDeToque(nota.segundo, now)));
        }
        AlTocarNota.Invoke(&nota);
        return;
    }
    // A press that finds no note is a wrong tap only between the first and last beat, and only for
    // the first finger on the rail; more fingers on a held rail are not punished.
    if (ElTiempoEstaDentroDelRango() && rail.PressCount() == 1) AlFallarNota.Invoke(rail.id);
}

void MngGameplay::OnUpdateRailHoldJugando(Rail& rail) {
    LevelData::Nota* nota = rail.ActiveNote;
    if (!nota || nota->bloqueada) return;
    double anterior = nota->duracionTocado;
    // Measured to the end of this frame: a note starting at 10, at time 10.99 with a frame of
    // 0.02, has been held for 1.01. A note pressed early starts at 0 instead of a negative length.
    double held = std::clamp(Tiempo() + platform::Time::deltaTime() - nota->segundo, 0.0, nota->duracion);
    nota->DuracionTocado(held);
    if (held >= nota->duracion) {
        // Blocked before the fingers are released, so OnRailReleasedJugando would find the note
        // already judged and not grade it again.
        BloquearNota(*nota);
        nota->PrecisionToque(1.f);
        AlTocarNota.Invoke(nota);
        rail.ForceReleaseAll();
        return;
    }
    nota->PrecisionToque(1.f);
    // Listeners get the length held before this frame and can compare it with the note's new
    // duracionTocado.
    AlCargarNotaLarga.Invoke(nota, anterior);
}

void MngGameplay::OnRailReleasedJugando(Rail& rail) {
    LevelData::Nota* nota = rail.ActiveNote;
    if (nota && !nota->bloqueada) {
        BloquearNota(*nota);
        if (!publicIgnorarPerdidasDebug) {
            // Half the length or less counts as a miss and takes back the provisional precision. A
            // note of 2 seconds let go after 1 is lost, while one let go after 1.7 gets the second
            // grade.
            if (nota->duracionTocado <= 0.5 * nota->duracion) {
                nota->PrecisionToque(-1.f);
                Log::Warning("Nota perdida");
                AlPerderNota.Invoke(nota);
            } else {
                nota->PrecisionToque(PrecisionDeNotaLarga(nota->duracionTocado, nota->duracion));
                AlTocarNota.Invoke(nota);
            }
        }
    }
    rail.ReleaseKey();
}

void MngGameplay::BloquearNota(LevelData::Nota& nota) {
    if (nota.bloqueada) return;
    nota.bloqueada = true;
    // The end of this note is well behind, so its held length is filled up. DibujarNota then finds
    // no remainder and stops drawing it.
    if (nota.duracion > 0 && nota.segundo + nota.duracion < Tiempo() - anticipoPermitido)
        nota.DuracionTocado(nota.duracion);
}

void MngGameplay::ActualizarIndicesEnLaZona() {
    double previo = ultimoTiempoRegistrado;
    double now = Tiempo();
    // Stored even when time runs backwards, so the first step forward after a rewind is recognised
    // as such.
    ultimoTiempoRegistrado = now;
    if (Editando()) {  // the editor moves its beat head instead
        indiceCabezalEditando = BuscarIndiceBeatActualRecursivo(indiceCabezalEditando, now, now > previo ? 1 : -1);
        return;
    }
    // Only forward time moves the zone. After a rewind the indices stay where they were, and notes
    // already judged keep their result.
    if (!notas || !(now > previo)) return;
    int count = static_cast<int>(notas->size());
    for (int i = indiceMenorEnLaZona; i < count; ++i) {
        LevelData::Nota& nota = *(*notas)[static_cast<size_t>(i)];
        // The same limit as in NotaEnVentanaTemporal, so a note is given up exactly when it can no
        // longer be hit.
        if (nota.segundo > now - retrasoPermitido) {
            indiceMenorEnLaZona = i;
            break;
        }
        // Notes already hit are passed over, and so is a long note being held, since its press
        // gave it a precision of 1.
        if (nota.precisionToque < 0 && !nota.bloqueada) {
            BloquearNota(nota);
            if (!publicIgnorarPerdidasDebug) AlPerderNota.Invoke(&nota);
        }
        // With every note behind, the index rests on the last one and stays valid.
        if (i == count - 1) indiceMenorEnLaZona = i;
    }
    for (int i = indiceMayorEnLaZona; i < count; ++i) {
        // The upper index may include one note that is still too early; the press handler tests
        // the time of each candidate itself.
        if ((*notas)[static_cast<size_t>(i)]->segundo > now + anticipoPermitido || i == count - 1) {
            indiceMayorEnLaZona = i;
            break;
        }
    }
}

// ---- the editor: beat head, placing and growing notes ----

int MngGameplay::EditandoDebug() { return platform::Preferences::GetInt("MngGameplay.EditandoDebug", 0); }

void MngGameplay::EditandoDebug(int value) { platform::Preferences::SetInt("MngGameplay.EditandoDebug", value); }

int MngGameplay::BuscarIndiceBeatActualRecursivo(int indiceActual, double t, int direccion) const {
    int n = static_cast<int>(trackBeatTimes.size());
    if (n == 0) return 0;
    // The stored index may come from another list of beats, so it is brought into range first.
    int i = std::clamp(indiceActual, 0, n - 1);
    int paso = direccion >= 0 ? 1 : -1;
    while (true) {
        int j = i + paso;
        if (j < 0 || j >= n) return i;
        double gj = trackBeatTimes[static_cast<size_t>(j)];
        // Walks beat by beat and then picks the nearer neighbour. With beats at 0, 0.5 and 1 and a
        // time of 0.8, going forward from index 0 it passes 0.5, stops before 1 and returns index
        // 2, which is 0.2 away against 0.3. The direction must point toward the time, because the
        // walk never turns round.
        if (paso > 0 ? gj < t : gj > t) {
            i = j;
            continue;
        }
        double gi = trackBeatTimes[static_cast<size_t>(i)];
        return std::fabs(gj - t) < std::fabs(gi - t) ? j : i;
    }
}

void MngGameplay::InsertarNota(std::unique_ptr<LevelData::Nota> nota) {
    LevelData::Nota* n = nota.get();
    // After every earlier note and before every note at the same second.
    auto antes = [](const auto& a, double segundo) { return a->segundo < segundo; };
    std::vector<LevelData::Nota*>& riel = notasPorRiel[n->posicion];
    // Both lists get the note at the place its time demands, since the searches in play and in the
    // editor expect them sorted.
    riel.insert(std::lower_bound(riel.begin(), riel.end(), n->segundo, antes), n);
    notas->insert(std::lower_bound(notas->begin(), notas->end(), n->segundo, antes), std::move(nota));
}

std::unique_ptr<LevelData::Nota> MngGameplay::QuitarNota(LevelData::Nota* nota) {
    if (!nota || !notas) return nullptr;
    if (auto r = notasPorRiel.find(nota->posicion); r != notasPorRiel.end())
        std::erase(r->second, nota);
    auto it = std::find_if(notas->begin(), notas->end(), [nota](const auto& p) { return p.get() == nota; });
    if (it == notas->end()) return nullptr;
    // Ownership goes to the caller, who decides how long the note lives after leaving the chart.
    std::unique_ptr<LevelData::Nota> propia = std::move(*it);
    notas->erase(it);
    // Once the caller lets go of the note, a pending deletion or a rail still pointing to it would
    // use freed memory, so both are cleared here.
    if (notaABorrar_ == nota) OlvidarToqueBorrar();
    if (_railsController)
        for (Rail& rail : _railsController->Rails)
            if (rail.ActiveNote == nota) rail.ReleaseKey();
    return propia;
}

void MngGameplay::InvalidarVentana() {
    if (GameRielesRenderer* r = GetGameRielesRenderer()) {
        int fuera = notas ? static_cast<int>(notas->size()) + 1 : 1;
        // One more than the count is outside any valid range, which SetTime takes as the order to
        // search again from the start.
        r->indiceMenorVisible = r->indiceMayorVisible = fuera;
    }
    Tiempo(Tiempo());  // evaluates at once, so the highway rescans now
}

LevelData::Nota* MngGameplay::EditarRiel(int rielInicial) {
    if (!notas || trackBeatTimes.empty()) return nullptr;
    double now = Tiempo();
    std::vector<LevelData::Nota*>& riel = notasPorRiel[rielInicial];
    // A note that covers the present time is taken up again, so holding the rail makes it longer
    // instead of adding another.
    for (LevelData::Nota* n : riel)
        if (n->segundo <= now && now <= n->SegundoFinal()) return n;

    // The head is brought up to the song time here too: a press can come before
    // this frame's step has moved it (after a jump, say).
    int ultimo = static_cast<int>(trackBeatTimes.size()) - 1;
    int cabezal = std::clamp(indiceCabezalEditando, 0, ultimo);
    indiceCabezalEditando = BuscarIndiceBeatActualRecursivo(
        cabezal, now, now > trackBeatTimes[static_cast<size_t>(cabezal)] ? 1 : -1);
    double segundo = trackBeatTimes[static_cast<size_t>(indiceCabezalEditando)];

    // A note of this rail already on this grid time (a tap there, or a long
    // note over it) is taken again: a second note there would double it.
    constexpr double kMismoPaso = 1e-6;
    for (LevelData::Nota* n : riel)
        if (n->segundo - kMismoPaso <= segundo && segundo <= n->SegundoFinal() + kMismoPaso) return n;

    // A full chart gives no note, and the press then leaves the rail without an active one.
    if (notas->size() >= LevelData::MAX_NOTAS_CUSTOM) return nullptr;
    auto nota = std::make_unique<LevelData::Nota>();
    nota->precisionToque = -1;
    nota->posicion = rielInicial;
    nota->indiceDeBeat = indiceCabezalEditando;
    nota->segundo = segundo;
    nota->duracion = 0;
    int rieles = std::max(1, CantidadSeccionesRiel());
    // The centre of the rail as a share of the whole width: rail 1 of 4 gives 0.375.
    nota->posicionNormalizada = (static_cast<float>(rielInicial) + 0.5f) / static_cast<float>(rieles);
    LevelData::Nota* puesta = nota.get();
    InsertarNota(std::move(nota));
    // The insertion shifted the indices of all later notes, so the visible range no longer fits.
    InvalidarVentana();
    return puesta;
}

void MngGameplay::OnRailPressedEditando(Rail& rail) {
    // While a note is growing on this rail, a second finger does not replace it.
    if (!ElTiempoEstaDentroDelRango() || rail.ActiveNote) return;
    rail.SetActiveNote(EditarRiel(rail.id));
}

void MngGameplay::OnUpdateRailHoldEditando(Rail& rail) {
    LevelData::Nota* activa = rail.ActiveNote;
    if (!activa) return;
    double now = Tiempo();
    // A shorter press leaves a plain tap; the note starts to grow only once the song is this far
    // past its start.
    if (now < activa->segundo + duracionMinimaNotaLarga) return;
    std::vector<LevelData::Nota*>& riel = notasPorRiel[rail.id];
    // Every later note of the rail the end has reached is swallowed (more than
    // one when the time jumped while holding).
    bool cambio = false;
    while (true) {
        // Searched again on each pass, because QuitarNota erases from this same list and makes the
        // iterator invalid.
        auto sig = std::find_if(riel.begin(), riel.end(),
                                [activa](const LevelData::Nota* n) { return n->segundo > activa->segundo; });
        if (sig == riel.end() || now < (*sig)->segundo) break;
        // Merged first, because the result of QuitarNota is not kept and the swallowed note is
        // destroyed there.
        activa->FusionarCon(**sig, true);
        QuitarNota(*sig);
        cambio = true;
    }
    // The end only moves forward, so taking up a long note in its middle does not cut it short.
    activa->SegundoFinal(std::max(now, activa->SegundoFinal()));
    if (cambio) InvalidarVentana();
}

void MngGameplay::OnRailReleasedEditando(Rail& rail) { rail.ReleaseKey(); }

// ---- the editor: erasing ----

void MngGameplay::BorrandoNotas(bool value) {
    if (!Editando() || borrandoNotas == value) return;
    // Changed before the timeline is touched: on leaving the mode, DirectorPlay would otherwise
    // still see it on and pause the song again.
    borrandoNotas = value;
    OlvidarToqueBorrar();
    if (platform::Timeline* d = director.Get()) {
        if (value) d->Pause();
        else d->Play();
    }
}

void MngGameplay::OlvidarToqueBorrar() {
    dedoBorrando_ = -1;
    notaABorrar_ = nullptr;
}

void MngGameplay::DownBorrandoNota(const platform::Touch& touch) {
    // This only marks the note under the finger. It is deleted when the same finger lifts, unless
    // that finger slides first.
    OlvidarToqueBorrar();
    std::optional<Vector3> local = PuntoLocalDeToque(touch.position);
    if (!local) return;
    if (LevelData::Nota* nota = NotaEnPuntoBorrar(*local)) {
        dedoBorrando_ = touch.fingerId;
        notaABorrar_ = nota;
    }
}

LevelData::Nota* MngGameplay::NotaEnPuntoBorrar(Vector3 p) {
    GameRielesRenderer* r = GetGameRielesRenderer();
    if (!r || !notas || notas->empty()) return nullptr;
    int count = static_cast<int>(notas->size());
    float radio = escalaRadioBorrarNotas * r->RadioNotas();
    float limite = radio * radio;
    LevelData::Nota* elegida = nullptr;
    // The window may stand past the end after an edit; only real notes are looked at.
    int desde = std::max(0, r->indiceMenorVisible), hasta = std::min(r->indiceMayorVisible, count - 1);
    for (int i = desde; i <= hasta; ++i) {
        LevelData::Nota* n = (*notas)[static_cast<size_t>(i)].get();
        // The touch point is also in the hit line's local space, so it can be compared with these
        // positions directly.
        Vector3 cabeza = r->Pos3DEnDestinoSpace(r->ProgresoDeTiempo(n->segundo), n->posicion);
        Vector3 cola = r->Pos3DEnDestinoSpace(r->ProgresoDeTiempo(n->SegundoFinal()), n->posicion);
        // How far v lies outside the span between a and b, and 0 within it: for 2 and 5, a v of 6
        // gives 1. The ends are sorted because the tail may have the smaller z. A long note can
        // thus be picked anywhere along its length.
        auto fuera = [](float v, float a, float b) {
            float lo = std::min(a, b), hi = std::max(a, b);
            return v < lo ? lo - v : v > hi ? v - hi : 0.f;
        };
        float dx = fuera(p.x, cabeza.x, cola.x), dy = fuera(p.y, cabeza.y, cola.y), dz = fuera(p.z, cabeza.z, cola.z);
        float d2 = dx * dx + dy * dy + dz * dz;
        // The limit shrinks to the best distance so far, so the nearest note within the radius
        // wins, and the earlier one in a tie.
        if (d2 < limite) {
            elegida = n;
            limite = d2;
        }
    }
    return elegida;
}

void MngGameplay::BorrarNota(LevelData::Nota* nota) {
    // The note lives until the listeners have heard of it.
    std::unique_ptr<LevelData::Nota> borrada = QuitarNota(nota);
    if (!borrada) return;
    AlPerderNota.Invoke(borrada.get());
    // Done after the listeners have run and the note is out of the list, so the new search covers
    // the remaining notes only.
    InvalidarVentana();
}

// ---- the editor: toolbar, save dialog and the level's file ----

void MngGameplay::Aviso(const std::string& key) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key), {}, true, "activar_message_gral");
    else Log::Warning("Aviso sin PopupsManager: {0}", key);
}

void MngGameplay::LimpiarNivel() {
    if (!Editando() || !notas) return;
    // The pending deletion and the active notes are dropped first, because the clear below
    // destroys every note they could point to.
    OlvidarToqueBorrar();
    if (_railsController)
        for (Rail& rail : _railsController->Rails) rail.ReleaseKey();
    notas->clear();
    // The lists are emptied but kept, so each rail still has its own.
    for (auto& [riel, lista] : notasPorRiel) lista.clear();
    InvalidarVentana();
    Tiempo(0);
    Play();
}

void MngGameplay::DeshacerCambiosNivel() {
    if (!Editando()) return;
    if (_levelDataOriginal) _levelDataOriginal->GuardarEnDisco();
    // For a custom level this clones the copy in GlobalData again, and also takes a new original
    // for the next undo.
    CargarLevelData();
    InvalidarVentana();
    Tiempo(0);
    Play();
}

bool MngGameplay::GuardarConNombre(const std::string& name) {
    if (!_levelData || !notas) return false;
    // An empty chart is refused before anything changes, so the file and the name stay as they
    // were.
    if (notas->empty()) {
        Aviso("editor_empty");
        return false;
    }
    std::string nombreAnterior = _levelData->strName;
    bool creadoAntes = _levelData->nivelCreado;
    _levelData->strName = name;
    // From now on OnApplicationQuit leaves the file alone.
    _levelData->nivelCreado = true;
    if (!_levelData->GuardarEnDisco()) {
        // The chart stays as the file is, so leaving without saving still
        // deletes a level that was never written under a name.
        _levelData->strName = nombreAnterior;
        _levelData->nivelCreado = creadoAntes;
        Aviso("editor_save_error");
        return false;
    }
    return true;
}

std::unique_ptr<LevelData> MngGameplay::LeerNivelGuardado() {
    if (!_levelData || _levelData->strFileName.empty()) return nullptr;
    // A file that no longer reads as a chart is kept aside, never replaced by an empty one.
    std::optional<LevelData> archivo = MngFiles::CargarLevelDataDeDisco(_levelData->strFileName);
    if (!archivo) return nullptr;
    auto leido = std::make_unique<LevelData>(std::move(*archivo));
    // If the chart read back has no song attached, it takes the one of the level in memory.
    if (!leido->Song() && _levelData->Song()) leido->Song(_levelData->Song());
    return leido;
}

bool MngGameplay::SaveAndBack(const std::string& name) {
    if (!Editando() || !GuardarConNombre(name)) return false;
    if (UIGameplay* ui = UiGameplay()) ui->NavegarAtras();
    return true;
}

bool MngGameplay::SaveAndPlay(const std::string& name) {
    if (!Editando() || !GuardarConNombre(name)) return false;
    // The level is handed on as read back from its file, not as the chart in memory. The mode
    // changes only after that has worked, so a failed read leaves the editor as it is.
    std::unique_ptr<LevelData> leido = LeerNivelGuardado();
    if (!leido) {
        Aviso("editor_load_error");
        return false;
    }
    elegirModoDeJuego = ModoDeJuego::Jugando;
    GlobalData::ModoDeNivel(LevelMode::Custom);
    // GlobalData must hold the new level before Replay, since loading a custom level starts from
    // it.
    GlobalData::NivelDeUsuario(std::shared_ptr<LevelData>(std::move(leido)));
    if (UIGameplay* ui = UiGameplay()) ui->Replay();
    return true;
}

bool MngGameplay::EditLevel() {
    if (GlobalData::ModoDeNivel() != LevelMode::Custom) return false;
    std::unique_ptr<LevelData> leido = LeerNivelGuardado();
    if (!leido) {
        Aviso("editor_load_error");
        return false;
    }
    // The way back from playing to editing: the same hand-over as in SaveAndPlay, but without a
    // save, so the editor opens what the file holds.
    elegirModoDeJuego = ModoDeJuego::Editando;
    GlobalData::ModoDeNivel(LevelMode::Custom);
    GlobalData::NivelDeUsuario(std::shared_ptr<LevelData>(std::move(leido)));
    if (UIGameplay* ui = UiGameplay()) ui->Replay();
    return true;
}

void MngGameplay::DontSaveAndBack() {
    // An empty name means that the level was never saved by the user, as GuardarConNombre restores
    // the old name when a write fails. Only the automatic file of such a level is deleted.
    if (GlobalData::ModoDeNivel() == LevelMode::Custom && _levelData && _levelData->strName.empty() &&
        !_levelData->strFileName.empty())
        MngFiles::EliminarNivelDeDisco(_levelData->strFileName);
    if (UIGameplay* ui = UiGameplay()) ui->NavegarAtras();
}

void MngGameplay::OnApplicationQuit() {
    if (!Editando() || GlobalData::ModoDeNivel() != LevelMode::Custom || !_levelData || !notas) return;
    // The file goes only if this scene created it, no save under a name succeeded, and the level
    // is empty or unnamed. A file that was there before the first load is kept even if all its
    // notes were erased.
    if ((notas->empty() || _levelData->strName.empty()) && !_levelData->nivelCreado && archivoNuevo_ &&
        !_levelData->strFileName.empty())
        MngFiles::EliminarNivelDeDisco(_levelData->strFileName);
}

}  // namespace game

/*
 * Keeps one participant's state in step between the two clients. The owner's values go out on the
 * participant's view through Enviar, and Recibir checks the sender and the bounds before it stores
 * them. Awake decides between bot and human from _view, so Conectar has to run before it; a
 * human's Start then joins the RoomServiceManager's list and sends the outfit and the song count.
 * The bot registers no view, and GenerateBotScore computes its score locally.
 */
#include "online/NetworkingPlayer.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/state/GlobalData.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "online/RechazosDeRival.h"
#include "online/RoomServiceManager.h"

namespace game {

using platform::Log;

namespace {

platform::IRoomService* Servicio() { return RoomServiceManager::Servicio(); }

float Uniforme(float a, float b) { return std::uniform_real_distribution<float>(a, b)(platform::Random::Generator()); }

}  // namespace

void NetworkingPlayer::Conectar(const platform::RoomObject& object) {
    _view = object.viewId;
    ownerActor = object.ownerActor;
}

void NetworkingPlayer::Awake() {
    // The bot is a local copy and has no view of the room service.
    isBot = _view == 0 || platform::IRoomService::IsSceneView(_view);
    // A _view still at 0 means that Conectar has not run, which marks the bot; SetAsBot then gives
    // it kBotViewId.
    if (isBot) {
        SetAsBot();
    } else if (platform::IRoomService* s = Servicio()) {
        _playerName = s->NicknameOf(ownerActor);
        platform::Ref<NetworkingPlayer> self = this;
        s->RegisterView(_view, [self](const platform::RoomCall& call) {
            if (NetworkingPlayer* p = self.Get()) p->Recibir(call);
        });
        registrado_ = true;
    }
    // The participant has to outlive the menu scene, because scores, readiness and the final score
    // are exchanged during the level.
    platform::DontDestroyOnLoad(gameObject());
}

void NetworkingPlayer::Start() {
    if (isBot) return;
    if (RoomServiceManager* m = RoomServiceManager::Instance()) m->RegistrarParticipante(this);
    // Start also runs for the rival's copy; the IsMine checks inside both sends make them do
    // nothing there.
    SubmitLocalSkin();
    // The song count goes with the outfit, so both lobbies offer the same songs.
    SubmitLocalLevelAmount();
}

void NetworkingPlayer::OnDestroy() {
    if (registrado_)
        if (platform::IRoomService* s = Servicio()) s->UnregisterView(_view);
    registrado_ = false;
}

bool NetworkingPlayer::IsMine() const {
    if (isBot) return false;
    platform::IRoomService* s = Servicio();
    // Without the zero test, a participant with no owner would count as local while this client
    // has no actor number.
    return s && s->LocalActor() != 0 && s->LocalActor() == ownerActor;
}

void NetworkingPlayer::DestroyMe() { platform::Destroy(gameObject()); }

void NetworkingPlayer::SetAsBot() {
    _view = kBotViewId;
    _playerName = _botData.GenerateRandomName();
    int r = platform::Random::Range(0, 10);
    _mySkin = _botData.GenerateSkin();
    OnlineSongList* songs = GlobalData::GetOnlineSongList();
    _levelsAmount = songs ? songs->GetOnlineSongsAmount() : 0;
    // A draw of 0 makes a weak bot that aims at 25 to 50 percent of the maximum score; other draws
    // aim at 50 to 85 percent.
    _botScorePercentage = r != 0 ? Uniforme(0.5f, 0.85f) : Uniforme(0.25f, 0.5f);
    if (RoomServiceManager* m = RoomServiceManager::Instance()) m->AdoptarBot(this);
}

// Moves the stored score towards a target that grows with time, by the share the curve gives, so
// the result depends on the earlier calls. With maxScore 1000, percentage 0.6 and timeElapsed
// 0.55, t is 0.5 and the target 300; from a score of 200 and a curve value of 0.5 the new score is
// 250. The target stops growing at timeElapsed 1.05.
float NetworkingPlayer::GenerateBotScore(float maxScore, float timeElapsed) {
    float t = timeElapsed - 0.05f;
    float target = std::clamp(t, 0.f, 1.f) * _botScorePercentage * maxScore;
    _score = _score + _currentCurve.Evaluate(t) * (target - _score);
    return _score;
}

// ---- sending ----

namespace {

// The default target keeps a message for later joiners, so an outfit or a song count sent early
// still reaches the other client. Returns false outside a room.
bool Enviar(int view, const char* method, const platform::RoomArgs& args,
            platform::RoomCallTarget target = platform::RoomCallTarget::AllBuffered) {
    platform::IRoomService* s = Servicio();
    return s && s->InRoom() && s->Call(view, method, args, target);
}

bool ConRival() {
    RoomServiceManager* m = RoomServiceManager::Instance();
    return m && m->currentConnectionStatus == RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer;
}

}  // namespace

void NetworkingPlayer::SubmitLocalSkin() {
    if (!IsMine()) return;
    std::vector<std::string> skin;
    if (SaveManager::save)
        for (const std::string& id : SaveManager::save->ropaData.ropaEquipadaPorCategoria) skin.push_back(id);
    // Recibir takes this list only with exactly kSkinIds entries, and EsperarParticipantes does
    // not count the rival as arrived before it has them.
    Enviar(_view, "SubmitSkin", {skin, static_cast<std::int32_t>(GlobalData::trophies), GlobalData::trophyHidden});
}

void NetworkingPlayer::SubmitLocalScore(float score) {
    // Stored before the checks, so the score is kept against the bot too, where nothing is sent.
    _score = score;
    // Only the owner speaks for its participant; the score is news of the
    // moment, not kept for later joiners.
    if (ConRival() && IsMine()) Enviar(_view, "SubmitScore", {_score}, platform::RoomCallTarget::All);
}

void NetworkingPlayer::SetLocalReady() {
    if (!IsMine()) return;
    _isReady = true;
    Log::Message("Im ready");
    Enviar(_view, "SetReady", {});
}

void NetworkingPlayer::SetLocalLevelComplete(float puntajeFinal) {
    if (!IsMine()) return;
    // levelEnded and finalScore are not set here; Recibir sets them when the message arrives.
    Enviar(_view, "SetLevelComplete", {puntajeFinal});
}

void NetworkingPlayer::SubmitLocalDifficulty(OnlineDifficulty d) {
    difficulty = d;
    if (IsMine()) Enviar(_view, "SubmitDifficulty", {static_cast<std::int32_t>(d)});
}

void NetworkingPlayer::SubmitLocalLevelAmount() {
    if (!IsMine()) return;
    OnlineSongList* songs = GlobalData::GetOnlineSongList();
    Enviar(_view, "SubmitLevelAmount", {static_cast<std::int32_t>(songs ? songs->GetOnlineSongsAmount() : 0)});
}

// ---- receiving ----

bool NetworkingPlayer::DelDueno(const platform::RoomCall& call) const {
    if (call.senderActor == ownerActor && ownerActor != 0) return true;
    RechazosDeRival::Rechazar(call.senderActor,
                              platform::Format("NetworkingPlayer: {0} rechazado: lo envia el actor {1}, no el dueno {2}",
                                               call.method, call.senderActor, ownerActor));
    return false;
}

// Empty when no level is running. If the whole level allows 10000 and the notes up to now plus the
// margin allow 4000, a running score of 4200 is refused, while the same value passes as a final
// score.
std::optional<float> NetworkingPlayer::MaximoDelNivel(bool enCurso) {
    MngGameplay* g = MngGameplay::Singleton();
    MngVidaYPuntos* v = g ? g->GetMngVidaYPuntos() : nullptr;
    if (!v) return std::nullopt;
    if (!enCurso) return v->puntajeMaximo;
    // No more than a perfect play of the notes the song has reached, with the
    // rival's margin.
    return std::min(v->puntajeMaximo, v->PuntajeMaximoHasta(g->Tiempo() + kMargenSegundos));
}

bool NetworkingPlayer::PuntajeValido(float score, const char* mensaje, bool enCurso) const {
    std::optional<float> max = MaximoDelNivel(enCurso);
    // Outside a level only a reset to 0 makes sense.
    bool ok = std::isfinite(score) && score >= 0 && (max ? score <= *max : score == 0);
    if (!ok)
        RechazosDeRival::Rechazar(ownerActor, platform::Format("NetworkingPlayer: {0} rechazado: puntaje imposible {1} (maximo {2})",
                                                               mensaje, score, max ? *max : 0.f));
    return ok;
}

void NetworkingPlayer::Recibir(const platform::RoomCall& call) {
    const std::string& m = call.method;
    if (!DelDueno(call)) return;
    if (m == "SubmitSkin") {
        // The arguments are read into locals first, so a refused message leaves the earlier outfit
        // and trophy as they were.
        std::vector<std::string> skin;
        std::int32_t trophies = 0;
        bool hidden = false;
        if (!platform::RoomArg(call.args, 0, skin) || !platform::RoomArg(call.args, 1, trophies) ||
            !platform::RoomArg(call.args, 2, hidden) || skin.size() != kSkinIds ||
            std::any_of(skin.begin(), skin.end(), [](const std::string& s) { return s.size() > kMaxSkinIdBytes; })) {
            RechazosDeRival::Rechazar(ownerActor,
                                      "NetworkingPlayer: SubmitSkin rechazado: se esperan 5 ids cortos, un entero y un bool");
            return;
        }
        // A player with 12 trophies who hides them shows none, the same as one with 0.
        _trophy = !hidden && trophies > 0;
        // One outfit per participant: a second send replaces the first.
        _mySkin = std::move(skin);
    } else if (m == "SubmitLevelAmount") {
        std::int32_t v = 0;
        if (!platform::RoomArg(call.args, 0, v) || v < 0 || v > kMaxLevelsAmount) {
            RechazosDeRival::Rechazar(ownerActor, "NetworkingPlayer: SubmitLevelAmount rechazado");
            return;
        }
        _levelsAmount = v;
    } else if (m == "SubmitScore") {
        float v = 0;
        if (!platform::RoomArg(call.args, 0, v)) {
            RechazosDeRival::Rechazar(ownerActor, "NetworkingPlayer: SubmitScore rechazado: falta el puntaje");
            return;
        }
        // A refused score is logged by PuntajeValido and the last accepted one stays.
        if (PuntajeValido(v, "SubmitScore", true)) _score = v;
    } else if (m == "SetReady") {
        if (!IsMine()) Log::Message("Other player is ready");
        _isReady = true;
    } else if (m == "SetLevelComplete") {
        float v = 0;
        // A refusal returns before levelEnded is set, so the participant does not count as
        // finished.
        if (!platform::RoomArg(call.args, 0, v) || !PuntajeValido(v, "SetLevelComplete", false)) return;
        if (!IsMine()) Log::Message("Other player complete the level");
        finalScore = v;
        _score = v;
        levelEnded = true;
    } else if (m == "SubmitDifficulty") {
        std::int32_t v = 0;
        // The bounds guard the cast below and have to change together with the values of
        // OnlineDifficulty.
        if (!platform::RoomArg(call.args, 0, v) || v < 0 || v > 2) {
            RechazosDeRival::Rechazar(ownerActor, "NetworkingPlayer: SubmitDifficulty rechazado");
            return;
        }
        difficulty = static_cast<OnlineDifficulty>(v);
    } else {
        RechazosDeRival::Rechazar(ownerActor, "NetworkingPlayer: mensaje desconocido " + m);
    }
}

}  // namespace game

/*
 * Takes the player from choosing a difficulty to the start of an online song against a human or a
 * bot. OnMatch opens a round: it raises the shared round number, clears the last round's state and
 * builds the song buttons, and a chain of timers then opens the vote. Votes gather in _votes,
 * directly in a bot match and through room calls in a human one, while the CheckVotes coroutine
 * waits for two and settles on one song. LevelToLoad records that song, the roulette displays it,
 * and StartGame takes the stake and the entry fee before changing scene.
 */
#include "online/MatchmakingManager.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "backend/BackendManager.h"
#include "core/content/ContentLoader.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "gameplay/MngGameplay.h"
#include "menu/ChallengesManager.h"
#include "menu/RivalMeshManager.h"
#include "menu/ZunMeshReferences.h"
#include "online/NetworkingPlayer.h"
#include "online/PuntosOnline.h"
#include "online/RechazosDeRival.h"
#include "online/RoomServiceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"

namespace game {

using platform::Log;
using Reasons = RoomServiceManager::DisconnectionReasons;

namespace {

// An unset or destroyed reference is skipped, so scene objects may be left unwired without a check
// at each call.
void Mostrar(const platform::Ref<platform::GameObject>& o, bool on) {
    if (platform::GameObject* g = o.Get()) g->SetActive(on);
}

// Can be null, so callers test the result before using it.
platform::IRoomService* Servicio() { return RoomServiceManager::Servicio(); }

// A curve from [[time, value], ...].
platform::AnimationCurve CurvaDeJson(const platform::Json& j) {
    platform::AnimationCurve c;
    if (!j.is_array()) return c;
    // Malformed keys are dropped one by one, not the whole curve: [[0, 0.2], ["x", 1], [1, 0.8]]
    // gives a curve of two keys. Input with no usable key gives an empty curve, which CargarCurvas
    // discards by its length.
    for (const auto& k : j)
        if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
            c.AddKey(k[0].get<float>(), k[1].get<float>());
    return c;
}

}  // namespace

// ---- song buttons ----

void SongVotingTemplate::SetVotingTemplate(const OnlineSongData* song) {
    _mySong = song;
    // Needs the Button to be on the object already. Each call adds another click listener, so a
    // button is set up once; LoadLevels builds new ones for every round.
    _voteButton = GetComponent<platform::Button>();
    if (platform::Button* b = _voteButton.Get()) {
        platform::Ref<SongVotingTemplate> self = this;
        b->onClick.AddListener([self] {
            if (SongVotingTemplate* s = self.Get()) s->VoteSong();
        });
    }
    // The highlight starts hidden: alpha goes to 0 and the image keeps its scene colour.
    FadeButton(false, platform::Color::Clear());
    if (!song) return;
    if (platform::Image* i = _songThumb.Get()) i->sprite = song->songThumb;
    if (platform::Text* t = _songTitle.Get()) t->text = song->song ? song->song->strSongName : song->name;
}

void SongVotingTemplate::VoteSong() {
    // The button does not know its own index; the manager finds it by looking for this pointer in
    // its list.
    if (MatchmakingManager* m = MatchmakingManager::Instance()) m->EmitLocalVote(this);
}

void SongVotingTemplate::FadeButton(bool on, platform::Color c) {
    platform::Image* i = _voteButtonImage.Get();
    if (!i) return;
    // An all-zero colour means "keep the present colour", which lets the roulette blink a button
    // without losing the voter's colour. The alpha passed in is never kept: it becomes 1 or 0
    // according to `on`.
    if (!(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0)) i->color = c;
    i->color.a = on ? 1.f : 0.f;
}

bool SongVotingTemplate::Encendido() const {
    platform::Image* i = _voteButtonImage.Get();
    // The image's alpha is the only record of the lit state, so a button without an image counts
    // as unlit.
    return i && i->color.a > 0;
}

// ---- life ----

void MatchmakingManager::Awake() {
    // A second manager leaves before it registers the view. Its registrado_ therefore stays false,
    // and its OnDestroy does not unregister the view of the manager that remains.
    if (instance_ && instance_ != this && instance_->IsAlive()) {
        platform::Destroy(static_cast<platform::Component*>(this));
        return;
    }
    instance_ = this;
    if (platform::IRoomService* s = Servicio()) {
        platform::Ref<MatchmakingManager> self = this;
        // Room calls can arrive after this component is destroyed, so the handler holds a Ref and
        // drops the call when it no longer resolves.
        s->RegisterView(_view, [self](const platform::RoomCall& call) {
            if (MatchmakingManager* m = self.Get()) m->Recibir(call);
        });
        registrado_ = true;
    }
    auto atar = [this](platform::Ref<platform::Button>& b, OnlineDifficulty d) {
        if (platform::Button* x = b.Get()) {
            platform::Ref<MatchmakingManager> self = this;
            x->onClick.AddListener([self, d] {
                if (MatchmakingManager* m = self.Get()) m->SetOnlineDifficulty(d);
            });
        }
    };
    atar(_easyButton, OnlineDifficulty::Easy);
    atar(_mediumButton, OnlineDifficulty::Medium);
    atar(_hardButton, OnlineDifficulty::Hard);
    CargarCurvas();
    // The roulette must end, and the bot's vote must come before the countdown does.
    if (!(_effectFinalDelay > _effectInitialDelay) || !(_effectDuration > 0)) {
        Log::Error("MatchmakingManager: ruleta mal configurada; se usan 0.1 / 0.6 / 5");
        _effectInitialDelay = 0.1f;
        _effectFinalDelay = 0.6f;
        _effectDuration = 5;
    }
    // The bot waits at least 1 s and votes at the latest 0.5 s before the countdown ends, so 1.5 s
    // is the shortest time in which both limits hold.
    if (_timeToVote < 1.5f) {
        Log::Error("MatchmakingManager: _timeToVote {0} es muy corto; se usa 10", _timeToVote);
        _timeToVote = 10;
    }
}

void MatchmakingManager::CargarCurvas() {
    // Curves already present win over the content file. The constant fallback below guarantees at
    // least one curve after this call.
    if (botCurves.empty())
        if (auto j = ContentLoader::Load("bot_curves"); j && j->is_object())
            if (auto it = j->find("curves"); it != j->end() && it->is_array())
                for (const auto& c : *it)
                    if (auto curva = CurvaDeJson(c); curva.length() > 0) botCurves.push_back(curva);
    if (botCurves.empty()) {
        Log::Error("MatchmakingManager: no hay curvas para el bot; se usa una constante");
        botCurves.push_back(platform::AnimationCurve::Constant(0, 1, 0.5f));
    }
}

void MatchmakingManager::OnDestroy() {
    // Only the manager that registered the view removes it.
    if (registrado_)
        if (platform::IRoomService* s = Servicio()) s->UnregisterView(_view);
    if (instance_ == this) instance_ = nullptr;
}

void MatchmakingManager::Start() {
    Mostrar(_difficultiesContainer, false);
    Mostrar(_back, false);
    Mostrar(_votingContainer, false);
    Mostrar(_matchFoundAnimation, false);
    Mostrar(_textChoosing, false);
    _votes.clear();
    RoomServiceManager* room = RoomServiceManager::Instance();
    if (!room) return;
    // A rival already in the room at scene start means another round with the same opponent, so
    // voting restarts without a new search.
    if (room->otherPlayer) {
        platform::Ref<MatchmakingManager> self = this;
        Invoke([self] {
            if (MatchmakingManager* m = self.Get()) m->VoteAgain();
        }, 0.2f);
    }
    platform::Ref<MatchmakingManager> self = this;
    // Set in both cases, with or without a rival: a search that finds nobody ends in a bot match.
    room->OnMatchNotFound = [self] {
        if (MatchmakingManager* m = self.Get()) m->InstantiateBot();
    };
}

bool MatchmakingManager::ConRival() const {
    // True for a bot as well as a human; ContraHumano is the test for whether votes travel through
    // the room.
    RoomServiceManager* r = RoomServiceManager::Instance();
    return r && r->otherPlayer;
}

bool MatchmakingManager::ContraHumano() const {
    RoomServiceManager* r = RoomServiceManager::Instance();
    return r && r->currentConnectionStatus == RoomServiceManager::ConnectionStatus::ConnectedWithRealPlayer;
}

// ---- difficulty and entry ----

void MatchmakingManager::OpenDifficultyMenu(bool _customRoom, const std::string& _roomName) {
    customRoom = _customRoom;
    customRoomName = _roomName;
    Mostrar(_difficultiesContainer, true);
    Mostrar(_back, true);
}

void MatchmakingManager::CloseMenus() {
    Mostrar(_difficultiesContainer, false);
    Mostrar(_back, false);
}

void MatchmakingManager::SetOnlineDifficulty(OnlineDifficulty difficulty) {
    GlobalData::CurrentOnlineDifficulty(difficulty);
    CloseMenus();
    // Drops a fee left from an earlier search, so it cannot be charged to this one. The custom
    // room path returns before a new one can be set, so those matches have no entry fee.
    cuotaPendiente.reset();
    if (customRoom) {
        if (RoomServiceManager* r = RoomServiceManager::Instance())
            r->Connect(RoomServiceManager::ConnectionType::CreateRoom, customRoomName);
        return;
    }
    PopupsManager* p = PopupsManager::Instance();
    if (!p) return;
    CurrencyType moneda = GlobalData::GetOnlineSongCurrency();
    int precio = GlobalData::GetOnlineSongCost();
    platform::Ref<MatchmakingManager> self = this;
    // The dialog only checks that the fee can be paid; it is taken when the
    // match starts, so a search that ends without one costs nothing.
    p->OpenPopupPaymethod(
        LanguageManager::Trad("play_now"),
        [self, moneda, precio] {
            if (MatchmakingManager* m = self.Get()) m->cuotaPendiente = Cuota{moneda, precio};
            if (RoomServiceManager* r = RoomServiceManager::Instance())
                r->Connect(RoomServiceManager::ConnectionType::RandomRoom, "");
        },
        [self] {
            // This callback starts the same search but leaves no pending fee, so StartGame takes
            // no currency.
            if (MatchmakingManager* m = self.Get()) m->cuotaPendiente.reset();
            if (RoomServiceManager* r = RoomServiceManager::Instance())
                r->Connect(RoomServiceManager::ConnectionType::RandomRoom, "");
        },
        moneda, precio, true);
}

// ---- the rival ----

void MatchmakingManager::InstantiateBot() {
    platform::GameObject* o = platform::GameObject::Create("Bot");
    NetworkingPlayer* bot = o->AddComponent<NetworkingPlayer>();
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage("Te conectaste con " + bot->PlayerName(), {}, false, "activar_message_sin_boton");
    platform::Ref<MatchmakingManager> self = this;
    // The message stays up for two seconds; StarVoteWithBot then closes it by force before the
    // round opens.
    Invoke([self] {
        if (MatchmakingManager* m = self.Get()) m->StarVoteWithBot();
    }, 2.0f);
}

void MatchmakingManager::StarVoteWithBot() {
    if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
    OnMatch();
    // The coroutine can start this early because it waits for _voting, which turns true only after
    // the encounter animation and the players' entrance.
    StartCoroutine(GenerateBotRandomVote());
}

void MatchmakingManager::VoteAgain() {
    OnMatch();
    RoomServiceManager* r = RoomServiceManager::Instance();
    // A human rival sends its own vote through the room; only a bot needs one generated here.
    if (r && r->otherPlayer && r->otherPlayer->IsBot()) StartCoroutine(GenerateBotRandomVote());
}

void MatchmakingManager::OnMatch() {
    RoomServiceManager* r = RoomServiceManager::Instance();
    // Votes and song choices carry this number, and those of another round are refused. It must
    // rise before the early votes are replayed below, since they were tagged with the new number.
    if (r) ++r->ronda;
    _votes.clear();
    votoPorActor_.clear();
    eleccionRecibida_.reset();
    eleccionHecha_ = false;
    _levelToLoad = -1;
    _localVoteIndex = -1;
    _voted = false;
    juegoIniciado_ = false;
    // Must come before the early votes are submitted: SubmitVote checks each value against the
    // number of buttons, and an empty list would refuse them all.
    LoadLevels();
    // A rival whose lobby opened first may have voted this round already.
    std::map<int, int> adelantados;
    // The swap empties the member before the loop, because SubmitVote can write to that same map.
    // Example: a vote tagged 3 that arrived in round 2 was parked; ronda is now 3, so it passes as
    // a normal vote.
    adelantados.swap(votosSiguienteRonda_);
    for (const auto& [actor, value] : adelantados) SubmitVote(value, actor, r ? r->ronda : 0);
    Mostrar(_matchFoundAnimation, true);
    platform::Ref<MatchmakingManager> self = this;
    // Timers stand in for the animation's own events: they send the same names to
    // SkeletonAnimationEvent at set moments.
    Invoke([self] {
        if (MatchmakingManager* m = self.Get()) m->SkeletonAnimationEvent("playSound");
    }, momentoSonidoEncuentro);
    Invoke([self] {
        if (MatchmakingManager* m = self.Get()) m->SkeletonAnimationEvent("OnAnimationEnd");
    }, duracionAnimacionEncuentro);
}

bool MatchmakingManager::EncuentroMostrandose() const {
    platform::GameObject* g = _matchFoundAnimation.Get();
    return g && g->activeSelf();
}

void MatchmakingManager::LoadLevels() {
    for (auto& b : _songVotingButtons)
        if (SongVotingTemplate* s = b.Get()) platform::Destroy(s->gameObject());
    _songVotingButtons.clear();
    RoomServiceManager* r = RoomServiceManager::Instance();
    NetworkingPlayer* rival = r ? r->otherPlayer.Get() : nullptr;
    OnlineSongList* list = GlobalData::GetOnlineSongList();
    int propias = list ? list->GetOnlineSongsAmount() : 0;
    int n = rival ? rival->LevelAmount() : 0;
    // With no rival, or one that reports no levels, nine songs are offered.
    if (n == 0) n = 9;
    // Against a human both sides offer the same first songs, at most nine.
    if (rival && !rival->IsBot()) n = std::min(n, 9);
    Log::Message("Other player levels amount " + std::to_string(n));
    // Never more than the local list holds, since each index is looked up there. With 12 own
    // songs, a human rival with 14 gives 9 buttons, a bot with 14 gives 12. Without a list there
    // are none.
    n = std::min(n, propias);
    Log::Message("My levels amount " + std::to_string(propias));
    platform::GameObject* grid = _songsContainerGrid.Get();
    for (int i = 0; i < n; ++i) {
        // The prefab is optional. The fallback adds the Button before SetVotingTemplate runs,
        // because that method looks it up to attach the click.
        SongVotingTemplate* t = _songPrefab && grid ? _songPrefab(grid) : nullptr;
        if (!t) {
            platform::GameObject* o = platform::GameObject::Create("Cancion" + std::to_string(i), grid);
            o->AddComponent<platform::Button>();
            t = o->AddComponent<SongVotingTemplate>();
        }
        t->SetVotingTemplate(GlobalData::GetOnlineSong(i));
        _songVotingButtons.emplace_back(t);
    }
}

void MatchmakingManager::SkeletonAnimationEvent(const std::string& name) {
    if (name == "OnAnimationEnd") {
        platform::Ref<MatchmakingManager> self = this;
        // The encounter animation stays on for another 1.5 s while the players are placed and the
        // voting container is shown. Names other than these two are ignored.
        Invoke([self] {
            if (MatchmakingManager* m = self.Get()) m->SetMatchAnimationOff();
        }, 1.5f);
        ShowBothPlayers();
    } else if (name == "playSound") {
        if (AudioManager* a = AudioManager::Instance()) a->PlaySound(AudioId::PvpMatchAnimation);
    }
}

void MatchmakingManager::SetMatchAnimationOff() { Mostrar(_matchFoundAnimation, false); }

void MatchmakingManager::ShowBothPlayers() {
    RoomServiceManager* r = RoomServiceManager::Instance();
    NetworkingPlayer* rival = r ? r->otherPlayer.Get() : nullptr;
    ZunMeshReferences* yo = ZunMeshReferences::Singleton();
    if (yo) yo->MoveToVotePosition();
    // The rival walks in from the right, dressed in its own outfit.
    if (RivalMeshManager* rig = RivalMeshManager::Instance(); rig && rival) {
        // Without a scene marker the rival's place is x = 1.1. It starts 1.5 further right, at x =
        // 2.6, and MoveToVotePosition is given the final place.
        platform::Vector3 lugar =
            rivalPlayerPosition ? rivalPlayerPosition->transform().position() : platform::Vector3{1.1f, 0, 0};
        rig->transform().SetPosition(lugar + platform::Vector3{1.5f, 0, 0});
        rig->VestirRival(rival->MySkin(), rival->Trophy());
        rig->MoveToVotePosition(lugar);
        rig->AnimarIdleOnline();
    }
    if (yo) yo->AnimarIdleOnline();
    for (auto& o : _objectsToTurnOff) Mostrar(o, false);
    Mostrar(_votingContainer, true);
    if (platform::Animator* t = _titleAnimator.Get()) {
        t->gameObject()->SetActive(true);
        t->SetTrigger("empezar");
    }
    platform::Ref<MatchmakingManager> self = this;
    Invoke([self] {
        if (MatchmakingManager* m = self.Get()) m->VotingTurningOn();
    }, 1.0f);
}

void MatchmakingManager::VotingTurningOn() {
    // From here two votes are awaited. A human rival's vote may already be in _votes, because
    // SubmitVote does not depend on _voting.
    StartCoroutine(CheckVotes());
    if (platform::Animator* a = _animator.Get()) a->SetTrigger("levelVote");
    _voting = true;
    _remainingTimeToVote = _timeToVote;
    if (platform::Text* t = _remainingTimeText.Get()) t->gameObject()->SetActive(true);
    if (ChallengesManager* c = ChallengesManager::Instance()) c->ShowChallengeCanvas(false);
    if (platform::Text* t = playerName.Get()) {
        // Names are free text, so rich text is turned off here and for the rival: tags in a name
        // show as plain characters instead of changing the label.
        t->supportRichText = false;
        t->text = GlobalData::authorName;
    }
    RoomServiceManager* r = RoomServiceManager::Instance();
    if (platform::Text* t = rivalName.Get()) {
        t->supportRichText = false;
        t->text = r && r->otherPlayer ? r->otherPlayer->PlayerName() : std::string();
    }
}

// ---- votes ----

void MatchmakingManager::Update() {
    if (!_voting) return;
    _remainingTimeToVote -= platform::Time::deltaTime();
    if (_remainingTimeToVote <= 0) {
        EmitRandomLocalVote();
        return;
    }
    // Rounded to the nearest second: 9.6 shows 10 and 0.4 shows 0.
    if (platform::Text* t = _remainingTimeText.Get())
        t->text = std::to_string(static_cast<int>(std::lround(_remainingTimeToVote)));
}

void MatchmakingManager::EmitRandomLocalVote() {
    // Must run while _voting is still true, or EmitLocalVote ignores it. If the player has already
    // voted, _voted rejects this random vote and the earlier choice stands. With no buttons, every
    // index fails the range check.
    EmitLocalVote(platform::Random::Range(0, static_cast<int>(_songVotingButtons.size())), true);
    if (platform::Text* t = _remainingTimeText.Get()) t->gameObject()->SetActive(false);
    _voting = false;
}

void MatchmakingManager::EmitLocalVote(SongVotingTemplate* vote) {
    if (!_voting || _voted || !vote) return;
    for (size_t i = 0; i < _songVotingButtons.size(); ++i)
        if (_songVotingButtons[i].Get() == vote) EmitLocalVote(static_cast<int>(i), true);
}

void MatchmakingManager::EmitLocalVote(int voteIndex, bool isLocalPlayer) {
    if (!_voting || (isLocalPlayer && _voted)) return;
    if (voteIndex < 0 || voteIndex >= static_cast<int>(_songVotingButtons.size())) return;
    // Only the player's own vote closes the player's choice; the bot's does not.
    if (isLocalPlayer) _voted = true;
    // Against a bot there is nobody to inform, so both votes go straight into the list.
    // _localVoteIndex is kept for the player's vote alone, which later decides the highlight
    // colours.
    if (!ContraHumano()) {
        if (isLocalPlayer) _localVoteIndex = voteIndex;
        _votes.push_back(voteIndex);
        return;
    }
    if (!isLocalPlayer) return;
    _localVoteIndex = voteIndex;
    RoomServiceManager* r = RoomServiceManager::Instance();
    // Nothing is added to _votes here: in a human match every vote, the player's own included,
    // enters through SubmitVote when the room delivers the call.
    if (platform::IRoomService* s = Servicio(); s && s->InRoom())
        s->Call(_view, "SubmitVote", {static_cast<std::int32_t>(voteIndex), static_cast<std::int32_t>(r ? r->ronda : 0)});
}

void MatchmakingManager::Recibir(const platform::RoomCall& call) {
    std::int32_t value = 0, round = 0;
    // Both calls carry the same two integers, value then round, so they are checked once before
    // routing. Who voted is taken from senderActor, not from the arguments.
    if (!platform::RoomArg(call.args, 0, value) || !platform::RoomArg(call.args, 1, round)) {
        RechazosDeRival::Rechazar(call.senderActor,
                                  platform::Format("MatchmakingManager: {0} rechazado: argumentos invalidos", call.method));
        return;
    }
    if (call.method == "SubmitVote")
        SubmitVote(value, call.senderActor, round);
    else if (call.method == "SubmitLevelToLoad")
        SubmitLevelToLoad(value, call.senderActor, round);
    else
        RechazosDeRival::Rechazar(call.senderActor, "MatchmakingManager: mensaje desconocido " + call.method);
}

void MatchmakingManager::SubmitVote(int value, int senderActor, int round) {
    RoomServiceManager* r = RoomServiceManager::Instance();
    platform::IRoomService* s = Servicio();
    // The sender must be in the room's player list at this moment; a vote from an actor who has
    // left is refused.
    bool enSala = false;
    if (s)
        for (const platform::RoomPlayer& p : s->Players()) enSala = enSala || p.actor == senderActor;
    // The rival's lobby may open seconds before this one: its vote for the
    // next round waits for it, one per player.
    if (r && enSala && round == r->ronda + 1 && !votosSiguienteRonda_.count(senderActor)) {
        votosSiguienteRonda_[senderActor] = value;
        return;
    }
    if (!r || round != r->ronda || !enSala) {
        RechazosDeRival::Rechazar(
            senderActor, platform::Format("MatchmakingManager: voto rechazado del actor {0} (ronda {1})", senderActor, round));
        return;
    }
    // Later steps index the buttons with the stored votes without checking again, so out-of-range
    // values must stop here, as they do in EmitLocalVote.
    if (value < 0 || value >= static_cast<int>(_songVotingButtons.size())) {
        RechazosDeRival::Rechazar(senderActor,
                                  platform::Format("MatchmakingManager: voto rechazado: la cancion {0} no se ofrece", value));
        return;
    }
    // One vote per player.
    if (votoPorActor_.count(senderActor) || eleccionHecha_) {
        RechazosDeRival::Rechazar(senderActor,
                                  platform::Format("MatchmakingManager: voto repetido del actor {0} rechazado", senderActor));
        return;
    }
    votoPorActor_[senderActor] = value;
    _votes.push_back(value);
}

void MatchmakingManager::SubmitLevelToLoad(int value, int senderActor, int round) {
    RoomServiceManager* r = RoomServiceManager::Instance();
    platform::IRoomService* s = Servicio();
    // Only the room's master may choose, for the current round, and a new choice is refused while
    // one is waiting or already applied.
    if (!r || !s || round != r->ronda || senderActor != s->MasterActor() || eleccionHecha_ || eleccionRecibida_) {
        RechazosDeRival::Rechazar(senderActor, platform::Format("MatchmakingManager: eleccion rechazada del actor {0} (ronda {1})",
                                                                senderActor, round));
        return;
    }
    // Stored rather than applied, since it may arrive while this client is still waiting for votes
    // or in its two-second pause. CheckVotes picks it up and checks it against the votes.
    eleccionRecibida_ = value;
}

std::vector<int> MatchmakingManager::Votos() const { return _votes; }

void MatchmakingManager::ColorearVotos() {
    // With _localVoteIndex 3 and votes {3, 5}, song 3 gets _myColor and song 5 the other colour.
    // If both voted 3, it shows _myColor. Before the player votes the index is -1, so a rival's
    // early vote gets the other colour.
    for (int v : _votes)
        if (v >= 0 && v < static_cast<int>(_songVotingButtons.size()))
            if (SongVotingTemplate* b = _songVotingButtons[static_cast<size_t>(v)].Get())
                b->FadeButton(true, v == _localVoteIndex ? _myColor : _otherPlayerColor);
}

platform::Routine MatchmakingManager::CheckVotes() {
    // The player's own vote comes with the countdown at the latest; a rival
    // that stays but never votes counts as gone.
    const double limiteVotos = platform::Time::time() + _timeToVote + tiempoMaximoEleccion;
    while (_votes.size() < 2) {
        bool tarde = platform::Time::time() > limiteVotos;
        if (tarde) Log::Warning("MatchmakingManager: el voto del rival no llego a tiempo");
        if (!ConRival() || tarde) {
            DejarSala();
            co_return;
        }
        // Repeated each frame, so a vote is highlighted as soon as it arrives.
        if (!_votes.empty()) ColorearVotos();
        co_await platform::NextFrame{};
    }
    ColorearVotos();
    co_await platform::WaitForSeconds{2.0};
    RoomServiceManager* r = RoomServiceManager::Instance();
    // The rival may have left during the pause, so its presence is checked again before a song is
    // drawn.
    if (!ConRival()) {
        DejarSala();
        co_return;
    }
    // The draw is over votes, not songs: {4, 7} gives either one, {4, 4} can only give 4. In a
    // human match both clients reach this line, but only the master sends its result.
    int elegido = _votes[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(_votes.size())))];
    if (!ContraHumano()) {
        LevelToLoad(elegido);
        co_return;
    }
    // Only the master draws, so both clients play the same song.
    platform::IRoomService* s = Servicio();
    // The master does not apply its own draw here. It waits in the loop below like the other
    // client, until the choice comes in through SubmitLevelToLoad.
    if (s && s->IsMine(_view))
        s->Call(_view, "SubmitLevelToLoad", {static_cast<std::int32_t>(elegido), static_cast<std::int32_t>(r->ronda)});
    double limite = platform::Time::time() + tiempoMaximoEleccion;
    while (!eleccionHecha_) {
        if (!ConRival() || platform::Time::time() > limite) {
            DejarSala();
            co_return;
        }
        if (eleccionRecibida_) {
            int v = *eleccionRecibida_;
            // The choice must be a song someone voted for; StartVotingEffect and ToggleVoteButtons
            // light a winner among the votes. A refused choice is cleared so another can be
            // received, until the time limit ends the wait.
            if (std::find(_votes.begin(), _votes.end(), v) != _votes.end()) {
                LevelToLoad(v);
            } else {
                RechazosDeRival::Rechazar(s ? s->MasterActor() : 0,
                                          platform::Format("MatchmakingManager: eleccion {0} rechazada: nadie voto esa cancion", v));
                eleccionRecibida_.reset();
            }
        }
        co_await platform::NextFrame{};
    }
}

platform::Routine MatchmakingManager::GenerateBotRandomVote() {
    while (!_voting) co_await platform::NextFrame{};
    // Before the countdown ends, so the bot's vote always counts.
    float hasta = std::min(7.0f, _timeToVote - 0.5f);
    float espera = std::uniform_real_distribution<float>(1.0f, std::max(1.0f, hasta))(platform::Random::Generator());
    co_await platform::WaitForSeconds{espera};
    // Passing false leaves _voted untouched, so the player can still choose after the bot has
    // voted.
    EmitLocalVote(platform::Random::Range(0, static_cast<int>(_songVotingButtons.size())), false);
}

// ---- the pick ----

void MatchmakingManager::LevelToLoad(int index) {
    // One choice per round; the flag is cleared by OnMatch and also ends the waiting loop in
    // CheckVotes.
    if (eleccionHecha_) return;
    eleccionHecha_ = true;
    _levelToLoad = index;
    // Buttons are built in list order, so a button's index is also the song's index in the online
    // list.
    GlobalData::SetOnlineSong(index);
    GlobalData::ModoDeNivel(LevelMode::Online);
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
    StartVotingEffect();
}

void MatchmakingManager::StartVotingEffect() {
    if (platform::Text* t = _remainingTimeText.Get()) t->gameObject()->SetActive(false);
    _voting = false;
    platform::Ref<MatchmakingManager> self = this;
    // Equal votes leave nothing to draw, so the roulette is skipped and the game starts after one
    // second.
    if (_votes.size() < 2 || _votes[0] == _votes[1]) {
        Invoke([self] { if (MatchmakingManager* m = self.Get()) m->StartGame(); }, 1.0f);
        return;
    }
    Mostrar(_textChoosing, true);
    _effectLerpPercentage = 0;
    // Progress added by each toggle. With delays 0.1 and 0.6 and a duration of 5 it is 0.5 / 5 =
    // 0.1, about ten toggles; the duration sets the number of steps, not seconds.
    _effectIncremental = (_effectFinalDelay - _effectInitialDelay) / _effectDuration;
    for (int i = 0; i < 2; ++i)
        if (SongVotingTemplate* b = _songVotingButtons[static_cast<size_t>(_votes[static_cast<size_t>(i)])].Get())
            b->FadeButton(false, platform::Color::Clear());
    ToggleVoteButtons();
}

void MatchmakingManager::ToggleVoteButtons() {
    auto boton = [this](int voto) -> SongVotingTemplate* {
        int v = _votes[static_cast<size_t>(voto)];
        return _songVotingButtons[static_cast<size_t>(v)].Get();
    };
    platform::Ref<MatchmakingManager> self = this;
    if (_effectLerpPercentage < 1) {
        if (SongVotingTemplate* b = boton(_voteEffectIndex)) b->FadeButton(false, platform::Color::Clear());
        // Alternates between 0 and 1, the positions of the two votes in _votes. The result is
        // already fixed in _levelToLoad, so it does not matter where the blinking starts or stops.
        _voteEffectIndex = 1 - _voteEffectIndex;
        if (SongVotingTemplate* b = boton(_voteEffectIndex)) b->FadeButton(true, platform::Color::Clear());
        _effectLerpPercentage += _effectIncremental;
        // The wait grows with progress, which slows the roulette down: with 0.1 and 0.6 the first
        // waits are 0.15 s and 0.2 s, and the last is 0.6 s. The clamp keeps rounding from going
        // past the final delay.
        float espera = _effectInitialDelay +
                       (_effectFinalDelay - _effectInitialDelay) * std::clamp(_effectLerpPercentage, 0.f, 1.f);
        Invoke([self] { if (MatchmakingManager* m = self.Get()) m->ToggleVoteButtons(); }, espera);
        return;
    }
    // Whichever button blinked last, the winner ends lit and the other dark. The two votes differ
    // here, so exactly one of them matches _levelToLoad.
    for (int i = 0; i < 2; ++i)
        if (SongVotingTemplate* b = boton(i)) b->FadeButton(_votes[static_cast<size_t>(i)] == _levelToLoad, platform::Color::Clear());
    Mostrar(_textChoosing, false);
    Invoke([self] { if (MatchmakingManager* m = self.Get()) m->StartGame(); }, 1.0f);
}

void MatchmakingManager::DejarSala() {
    // The callback looks the manager up again instead of capturing this, because the component may
    // be gone when the disconnection completes.
    if (RoomServiceManager* r = RoomServiceManager::Instance())
        r->Disconnect([] { if (MatchmakingManager* m = Instance()) m->OnDisconnect(); }, Reasons::NormalDisconnection);
}

void MatchmakingManager::OnDisconnect() {
    // The round's state is cleared before the return to the menu scene; turning _voting off stops
    // Update from casting a vote while the transition runs.
    _levelToLoad = -1;
    _localVoteIndex = -1;
    _remainingTimeToVote = 0;
    _voting = false;
    _voted = false;
    Mostrar(_votingContainer, false);
    if (platform::Text* t = _remainingTimeText.Get()) t->gameObject()->SetActive(false);
    TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
}

void MatchmakingManager::StartGame() {
    // The stake and fee below must be taken only once per round, so repeated calls end here.
    // OnMatch clears the flag for the next round.
    if (juegoIniciado_) return;
    RoomServiceManager* r = RoomServiceManager::Instance();
    NetworkingPlayer* rival = r ? r->otherPlayer.Get() : nullptr;
    // Checked before anything is taken: if the rival left during the roulette, the player loses
    // neither points nor currency.
    if (!rival) {
        DejarSala();
        return;
    }
    juegoIniciado_ = true;
    // A player who joined someone's room plays at the rival's difficulty, set here before the
    // current song is read.
    if (r->currentType == RoomServiceManager::ConnectionType::JoinRoom) GlobalData::CurrentOnlineDifficulty(rival->difficulty);
    if (ZunMeshReferences* yo = ZunMeshReferences::Singleton()) yo->StartFightAnimation();
    if (RivalMeshManager* rig = RivalMeshManager::Instance()) rig->StartFightAnimation();

    // The stake: what is taken now is given back, exactly, at the results.
    if (RanksList* ranks = GlobalData::GetRanksList()) {
        // The exact amount is recorded with the room, so the results need not work it out again
        // from points that have since changed. With 1200 points and a stake of 25, rankPoints
        // becomes 1175 and apuestaTomada 25.
        int stake = PuntosOnline::Apuesta(*ranks, GlobalData::rankPoints);
        GlobalData::rankPoints -= stake;
        r->apuestaTomada = stake;
        r->apuestaPendiente = true;
    }
    // The entry fee of a random match, now that there is one.
    if (cuotaPendiente) {
        if (cuotaPendiente->moneda == CurrencyType::Gemas)
            MngCurrency::RestGemas(cuotaPendiente->precio, false);
        else if (cuotaPendiente->moneda == CurrencyType::Oro)
            MngCurrency::RestMonedas(cuotaPendiente->precio, false);
        // Cleared once charged, so another round against the same rival does not pay the entry fee
        // again.
        cuotaPendiente.reset();
    }
    // Saving comes after both deductions; done earlier, it would store the points and currency
    // from before the match.
    if (GlobalData* g = GlobalData::Singleton()) g->SaveData(false);
    if (SaveManager* s = SaveManager::Instance) s->SaveGameData(false);
    if (BackendManager* b = BackendManager::Instance) b->RequestLeaderboardWithPlayer("online_normal");
    // Only a bot gets a curve, drawn anew for each game. The empty check protects the index, since
    // the upper bound of Range is the list's size.
    if (rival->IsBot() && !botCurves.empty())
        rival->SetBotCurve(botCurves[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(botCurves.size())))]);
    SongData* song = GlobalData::CurrentSong();
    if (!song) {
        Log::Error("MatchmakingManager: la cancion elegida no existe");
        return;
    }
    TransicionManager::IniciarTransicion(song->strSceneForSong, 3, false);
}

}  // namespace game

/*
 * Carries an online match's connection from the search to the leave. Connect resets the state and
 * opens the connection; the service's callbacks then join or create a room, and WaitForPlayers
 * leads through NetworkPlayerCreator and EsperarParticipantes to MatchmakingManager's OnMatch. If
 * nobody comes to a random search, it disconnects and OnDisconnected calls OnMatchNotFound for the
 * bot. Two shared values steer OnDisconnected: currentDisconnectionReasons says why this client
 * left, and buscando_ tells a search that broke off from a match that did. Update has to keep
 * pumping the service for any of this to advance.
 */
#include "online/RoomServiceManager.h"

#include <algorithm>
#include <cctype>

#include "core/state/GlobalData.h"
#include "core/state/NetworkReachability.h"
#include "menu/RivalMeshManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "online/MatchmakingManager.h"
#include "online/NetworkPlayerCreator.h"
#include "online/RechazosDeRival.h"
#include "online/ServicioDeSalas.h"
#include "platform/hosted/BackendService.h"

namespace game {

using platform::Log;
using platform::RoomDisconnectCause;

platform::IRoomService* RoomServiceManager::Servicio() {
    // A service set as current wins over the default one. Awake stores the answer in servicio_, so
    // a service changed later is seen by callers of this method but not by this manager.
    if (platform::IRoomService* s = platform::RoomService::Current()) return s;
    return ServicioDeSalas::PorDefecto();
}

RoomServiceManager::~RoomServiceManager() {
    // Covers an end without OnDestroy, which sets servicio_ to null after removing the callbacks.
    if (servicio_) servicio_->RemoveCallbacks(this);
}

void RoomServiceManager::Awake() {
    // A second manager leaves before it registers anything. Its servicio_ is still null and
    // leerRivalPropio_ false, so its OnDestroy does not disturb the first one.
    if (instance_ && instance_ != this) {
        platform::Destroy(static_cast<platform::Component*>(this));
        return;
    }
    instance_ = this;
    // The rival's rig dresses from the rival's participant, unless someone
    // else already tells it.
    if (!RivalMeshManager::leerRival) {
        // Remembered so that OnDestroy clears the reader only when this manager installed it.
        leerRivalPropio_ = true;
        RivalMeshManager::leerRival = []() -> std::optional<RivalMeshManager::Rival> {
        RoomServiceManager* m = Instance();
        NetworkingPlayer* o = m ? m->otherPlayer.Get() : nullptr;
        if (!o) return std::nullopt;
        return RivalMeshManager::Rival{o->MySkin(), o->Trophy()};
        };
    }
    servicio_ = Servicio();
    if (!servicio_) return;
    servicio_->AddCallbacks(this);
    // OnDestroy removes the callbacks but not this template, so its handlers go through a Ref and
    // do nothing once the manager is gone.
    platform::Ref<RoomServiceManager> self = this;
    servicio_->RegisterTemplate(NetworkingPlayer::kTemplate,
                                {[self](const platform::RoomObject& o) {
                                     if (RoomServiceManager* m = self.Get()) m->ParticipanteCreado(o);
                                 },
                                 [self](const platform::RoomObject& o) {
                                     if (RoomServiceManager* m = self.Get()) m->ParticipanteDestruido(o);
                                 }});
}

void RoomServiceManager::OnDestroy() {
    if (servicio_) servicio_->RemoveCallbacks(this);
    servicio_ = nullptr;
    if (instance_ == this) {
        instance_ = nullptr;
        if (leerRivalPropio_) RivalMeshManager::leerRival = nullptr;
    }
}

void RoomServiceManager::Update() {
    if (servicio_) servicio_->Pump();
    RechazosDeRival::Resumir();
    if (avisoPendiente_ && !TransicionManager::bloqueada)
        if (PopupsManager* p = PopupsManager::Instance()) {
            // The slot is emptied before the popup opens. Without a PopupsManager the notice stays
            // pending and is tried again next frame.
            AvisoPendiente a = std::move(*avisoPendiente_);
            avisoPendiente_.reset();
            p->OpenPopUpMessage(a.text, std::move(a.action), a.closable, a.style);
        }
}

void RoomServiceManager::Aviso(const std::string& text, std::function<void()> action, bool closable,
                               const std::string& style) {
    // During a scene change the notice would go with the scene being left:
    // it waits for the next one.
    if (TransicionManager::bloqueada) {
        // There is one slot: a later notice replaces the one that was waiting.
        avisoPendiente_ = AvisoPendiente{text, std::move(action), closable, style};
        return;
    }
    // A notice shown now drops an older waiting one, which Update would otherwise open on top of
    // it.
    avisoPendiente_.reset();
    if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpMessage(text, std::move(action), closable, style);
}

// ---- searching ----

void RoomServiceManager::Connect(ConnectionType type, const std::string& roomName) {
    currentConnectionStatus = ConnectionStatus::WaitingForConnection;
    // A reason left from an earlier call must not steer this search's reports.
    currentDisconnectionReasons = DisconnectionReasons::None;
    std::string nombre = platform::CanonicalRoomName(roomName);
    // A random search needs no name. When creating, a blank name asks for one and reopens the
    // online dialog; a name with a character that is not allowed, or a blank one when joining,
    // gets the invalid-name notice. Either way the search has not begun and buscando_ is
    // untouched.
    if (type != ConnectionType::RandomRoom && nombre.empty()) {
        // Room names are letters and digits only; an empty or odd one never
        // reaches the service.
        if (type == ConnectionType::CreateRoom && roomName.find_first_not_of(" \t") == std::string::npos) {
            Aviso(LanguageManager::Trad("room_musthave_name"),
                  [] {
                      if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpOnline();
                  },
                  true, "activar_message_gral");
        } else {
            Aviso(LanguageManager::Trad("room_name_invalid"), {}, true, "activar_message_gral");
        }
        return;
    }
    currentType = type;
    customRoomName = nombre;
    // Fixed once per search: JoinRandomRoom looks for these properties and CreateRandomRoom offers
    // the same ones, so both players of a random match chose the same difficulty.
    RandomRoomProperties["Difficulty"] = static_cast<std::int32_t>(GlobalData::CurrentOnlineDifficulty());
    // Left set from the previous match, this flag would stop CrearParticipantePropio and the new
    // room would wait in vain for this client's participant.
    participantePropio_ = false;
    players.clear();
    Aviso(LanguageManager::Trad("connecting"), {}, false, "activar_message_sin_boton");
    if (!servicio_) {
        Log::Error("RoomServiceManager: no hay servicio de salas");
        Aviso(LanguageManager::Trad("connection_lost"), {}, true, "activar_message_gral");
        return;
    }
    // Set before the service connects, so that a failure reported from here on is treated as a
    // search that broke off.
    buscando_ = true;
    // A room server beside the back end takes only its logged-in players.
    platform::IBackendService* backend = platform::Backend::Current();
    servicio_->SetSessionToken(backend && backend->HasSession() ? backend->SessionToken() : "");
    if (!servicio_->Connect()) {
        // Still connected from an earlier match: leave it first; the report of
        // that leave is not this search's.
        Log::Warning("RoomServiceManager: la conexion anterior sigue abierta; se cierra");
        buscando_ = false;
        servicio_->Disconnect();
        Aviso(LanguageManager::Trad("connection_lost"), {}, true, "activar_message_gral");
    }
}

void RoomServiceManager::OnConnectedToMaster() {
    Log::Message("Me conecte al master.");
    if (!servicio_) return;
    // The name has to be in place before the room is entered, because the rival's client reads it
    // there for its notice and its copy of the participant.
    servicio_->SetNickname(GlobalData::authorName);
    switch (currentType) {
        // With no fitting room OnJoinRandomFailed follows, and this client opens one and waits in
        // it.
        case ConnectionType::RandomRoom: servicio_->JoinRandomRoom(RandomRoomProperties, 2); break;
        case ConnectionType::CreateRoom: CreateCustomRoom(customRoomName); break;
        case ConnectionType::JoinRoom: servicio_->JoinRoom(customRoomName); break;
    }
}

void RoomServiceManager::CreateCustomRoom(const std::string& levelName) {
    Log::Message("Creo una room custom.");
    platform::RoomOptions o;
    o.maxPlayers = 2;
    // Keeps the room out of random searches; the rival enters by its name.
    o.isVisible = false;
    if (servicio_) servicio_->CreateRoom(levelName, o);
}

void RoomServiceManager::CreateRandomRoom() {
    Log::Message("Creo una room random.");
    platform::RoomOptions o;
    o.maxPlayers = 2;
    o.properties = RandomRoomProperties;
    // Names the properties that a random search can compare; the difficulty has to be among them
    // for the filter to work.
    o.lobbyKeys = {"RandomRoom", "Difficulty"};
    if (servicio_) servicio_->CreateRoom("", o);
}

void RoomServiceManager::OnJoinRandomFailed(short /*returnCode*/, const std::string& message) {
    Log::Message("Fallo al unirse a una room random. " + message);
    CreateRandomRoom();
}

void RoomServiceManager::OnJoinedRoom() {
    Log::Message("Te conectaste a una sala correctamente");
    _waitForPlayers = StartCoroutine(WaitForPlayers());
}

// Shows the notice for the kind of search, then looks once a second for a second player. contador
// equals the seconds waited: with timeToStop at 10 the search gives up at 11 and leaves to play
// with the bot. A created room has no limit and waits until the rival comes, the player cancels or
// the room is lost.
platform::Routine RoomServiceManager::WaitForPlayers() {
    switch (currentType) {
        case ConnectionType::RandomRoom:
            Aviso(LanguageManager::Trad("looking_another_player"), [] {
                if (RoomServiceManager* m = Instance()) m->CancelSearch();
            }, false, "activar_message_cancel");
            break;
        case ConnectionType::CreateRoom:
            Aviso(LanguageManager::Trad("waiting_other_player"), [] {
                if (RoomServiceManager* m = Instance()) m->CancelSearch();
            }, false, "activar_message_cancel");
            break;
        case ConnectionType::JoinRoom:
            Aviso(LanguageManager::Trad("entering_room"), {}, false, "activar_message_sin_boton");
            break;
    }
    co_await platform::WaitForSeconds{1.0};
    int contador = 1;
    while (true) {
        if (!servicio_ || !servicio_->InRoom()) co_return;
        if (servicio_->Players().size() >= 2) break;
        co_await platform::WaitForSeconds{1.0};
        if (currentType != ConnectionType::CreateRoom) {
            ++contador;
            if (contador > timeToStop) {
                // Cleared before the disconnect, because OnDisconnected can stop the routine held
                // here and this one is still running.
                _waitForPlayers = 0;
                Disconnect([] {}, DisconnectionReasons::ToPlayWithBot);
                co_return;
            }
        }
    }
    // The rival is the other actor of the room, whatever its nickname.
    std::string rival;
    for (const platform::RoomPlayer& p : servicio_->Players())
        if (p.actor != servicio_->LocalActor()) rival = p.nickname;
    // Both clients get here, but InstancePlayer sends only from the one that owns the view.
    if (NetworkPlayerCreator* c = NetworkPlayerCreator::Instance()) c->InstancePlayer();
    Aviso("Te conectaste con " + rival, {}, false, "activar_message_sin_boton");
    _waitForPlayers = 0;
    platform::Ref<RoomServiceManager> self = this;
    // During these two seconds the participants can be created and send their outfits;
    // EsperarParticipantes then waits for whatever is still missing.
    Invoke([self] {
        if (RoomServiceManager* m = self.Get()) m->StartMatch();
    }, 2.0f);
}

void RoomServiceManager::StartMatch() {
    // Both participants may not have arrived yet: wait for them, with a limit.
    StartCoroutine(EsperarParticipantes());
}

// Checks each frame for the local participant and for a rival whose outfit has arrived, since the
// copy exists before its SubmitSkin does. If the room is lost or the time runs out, it closes the
// notice and leaves with NormalDisconnection, which OnDisconnected reports as the opponent having
// left.
platform::Routine RoomServiceManager::EsperarParticipantes() {
    double limite = platform::Time::time() + tiempoMaximoParticipantes;
    while (true) {
        bool mio = false, otro = false;
        for (const auto& r : players)
            if (NetworkingPlayer* p = r.Get()) {
                if (p->IsMine()) mio = true;
                else if (p->MySkin().size() == NetworkingPlayer::kSkinIds) otro = true;
            }
        if (mio && otro) break;
        if (!servicio_ || !servicio_->InRoom() || platform::Time::time() >= limite) {
            Log::Warning("RoomServiceManager: el rival no llego a tiempo");
            buscando_ = false;
            if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
            Disconnect({}, DisconnectionReasons::NormalDisconnection);
            co_return;
        }
        co_await platform::NextFrame{};
    }
    // From here a lost connection belongs to a match, not to a search. The status must change
    // before play, because SubmitLocalScore sends nothing without it.
    buscando_ = false;
    currentConnectionStatus = ConnectionStatus::ConnectedWithRealPlayer;
    // A started match is never joined by a stranger.
    if (servicio_->IsMasterClient()) servicio_->SetRoomOpen(false);
    // Has to come before OnMatch, so that the lobby finds myPlayer and otherPlayer filled.
    GetPlayers();
    if (PopupsManager* p = PopupsManager::Instance()) p->ForceCloseLastPopUp();
    if (MatchmakingManager* mm = MatchmakingManager::Instance()) mm->OnMatch();
}

void RoomServiceManager::GetPlayers() {
    for (const auto& r : players)
        if (NetworkingPlayer* p = r.Get()) {
            if (p->IsMine())
                myPlayer = p;
            else
                otherPlayer = p;
        }
    // The creator chose the difficulty of a custom room, so its participant carries the choice to
    // the one who joined.
    if (currentType == ConnectionType::CreateRoom)
        if (NetworkingPlayer* me = myPlayer.Get()) me->SubmitLocalDifficulty(GlobalData::CurrentOnlineDifficulty());
    // The list serves only to gather arrivals; the participants live on through myPlayer and
    // otherPlayer.
    players.clear();
}

void RoomServiceManager::CrearParticipantePropio() {
    if (!servicio_ || !servicio_->InRoom() || participantePropio_) return;
    // Set before the call, so that a second request makes no second participant; Connect clears it
    // for the next search.
    participantePropio_ = true;
    servicio_->Instantiate(NetworkingPlayer::kTemplate);
}

void RoomServiceManager::ParticipanteCreado(const platform::RoomObject& object) {
    platform::GameObject* o = platform::GameObject::Create("PlayerNet");
    platform::DontDestroyOnLoad(o);
    // Conectar has to run before the participant's Awake, which would take a _view of 0 for a bot.
    o->AddComponentWith<NetworkingPlayer>([&](NetworkingPlayer& p) { p.Conectar(object); });
}

void RoomServiceManager::ParticipanteDestruido(const platform::RoomObject& object) {
    // Clears a reference only if it holds the destroyed view, so the other participant stays.
    auto quitar = [&](platform::Ref<NetworkingPlayer>& r) {
        if (NetworkingPlayer* p = r.Get(); p && p->_view == object.viewId) r.Reset();
    };
    quitar(myPlayer);
    quitar(otherPlayer);
    for (auto it = players.begin(); it != players.end();) {
        NetworkingPlayer* p = it->Get();
        if (!p || p->_view == object.viewId) {
            if (p) platform::Destroy(p->gameObject());
            it = players.erase(it);
        } else {
            ++it;
        }
    }
    // Catches copies that are not in the list: those GetPlayers has already taken out and those
    // whose Start has not registered them yet. Bots are skipped, since their view number does not
    // come from the service.
    for (NetworkingPlayer* p : platform::Engine::Current().FindObjectsOfType<NetworkingPlayer>())
        if (!p->IsBot() && p->_view == object.viewId) platform::Destroy(p->gameObject());
}

void RoomServiceManager::RegistrarParticipante(NetworkingPlayer* p) {
    if (!p) return;
    for (const auto& r : players)
        if (r.Get() == p) return;
    players.emplace_back(p);
}

void RoomServiceManager::AdoptarBot(NetworkingPlayer* bot) {
    buscando_ = false;
    // The bot takes the rival's place directly, without passing through players or GetPlayers.
    otherPlayer = bot;
}

// ---- failures and leaving ----

void RoomServiceManager::OnJoinRoomFailed(short returnCode, const std::string& message) {
    Log::Message("ERROR " + std::to_string(returnCode) + ": " + message);
    // The connection is still open after a failed join, so closing the notice runs CancelSearch to
    // end it.
    Aviso(LanguageManager::Trad("room_name_invalid"), [] {
        if (RoomServiceManager* m = Instance()) m->CancelSearch();
    }, true, "activar_message_gral");
}

void RoomServiceManager::OnCreateRoomFailed(short /*returnCode*/, const std::string& /*message*/) {
    Aviso(LanguageManager::Trad("create_room_error"), [] {
        if (RoomServiceManager* m = Instance()) m->CancelSearch();
    }, true, "activar_message_gral");
}

// The reason is stored before the service disconnects, because OnDisconnected reads it.
// ToPlayWithBot leaves buscando_ on, as the search goes on until AdoptarBot ends it. onDisconnect
// runs last, when the rival has been released.
void RoomServiceManager::Disconnect(std::function<void()> onDisconnect, DisconnectionReasons reasons) {
    currentDisconnectionReasons = reasons;
    if (reasons != DisconnectionReasons::ToPlayWithBot) buscando_ = false;
    if (servicio_) servicio_->Disconnect();
    if (NetworkingPlayer* o = otherPlayer.Get(); o && o->IsBot()) o->DestroyMe();
    otherPlayer.Reset();
    if (onDisconnect) onDisconnect();
}

void RoomServiceManager::DisconnectBot() {
    // Unlike Disconnect, this leaves the connection and the stored reason alone.
    if (NetworkingPlayer* o = otherPlayer.Get(); o && o->IsBot()) o->DestroyMe();
    otherPlayer.Reset();
}

void RoomServiceManager::CancelSearch() {
    Log::Message("Cancelo la busqueda de jugadores online.");
    // A routine left running could still bring in the bot or start a match after the player
    // cancelled. A handle of 0 means that none is running.
    if (_waitForBot) StopCoroutine(_waitForBot);
    if (_waitForPlayers) StopCoroutine(_waitForPlayers);
    _waitForBot = _waitForPlayers = 0;
    Disconnect({}, DisconnectionReasons::CancelSearch);
}

// Stands in for the search when the service is full: the usual searching notice for a random time,
// then OnMatchNotFound. With espera at 6.3 the loop ends when contador reaches 7, about seven
// seconds in; the whole range gives about 5 to 20 seconds.
platform::Routine RoomServiceManager::FalseWait() {
    Aviso(LanguageManager::Trad("looking_another_player"), [] {
        if (RoomServiceManager* m = Instance()) m->CancelSearch();
    }, false, "activar_message_cancel");
    co_await platform::WaitForSeconds{1.0};
    int contador = 1;
    std::uniform_real_distribution<float> d(4.0f, 20.0f);
    float espera = d(platform::Random::Generator());
    while (!(espera < static_cast<float>(contador))) {
        co_await platform::WaitForSeconds{1.0};
        ++contador;
    }
    _waitForBot = 0;
    if (OnMatchNotFound) OnMatchNotFound();
}

// Decides in a fixed order: a full service, a refused account, no network, and last the reason
// this client stored. An earlier case returns, so the reason counts only when none of them
// applies.
void RoomServiceManager::OnDisconnected(RoomDisconnectCause cause) {
    players.clear();
    myPlayer.Reset();
    // A human rival's participant went with the room; the bot stays.
    if (NetworkingPlayer* o = otherPlayer.Get(); o && !o->IsBot()) otherPlayer.Reset();
    if (cause == RoomDisconnectCause::MaxConcurrentUsers) {
        if (currentType == ConnectionType::RandomRoom) {
            // buscando_ stays on during this wait, which the player can still cancel.
            _waitForBot = StartCoroutine(FalseWait());
        } else {
            buscando_ = false;
            Aviso(LanguageManager::Trad("check_internet_connection"), {}, true, "activar_message_gral");
        }
        return;
    }
    PopupsManager* popups = PopupsManager::Instance();
    if (!popups) return;
    if (cause == RoomDisconnectCause::SessionRejected || cause == RoomDisconnectCause::NoDisplayName) {
        // The room server would not take this account: no search goes on.
        buscando_ = false;
        if (_waitForPlayers) StopCoroutine(_waitForPlayers);
        _waitForPlayers = 0;
        currentDisconnectionReasons = DisconnectionReasons::None;
        Log::Warning("RoomServiceManager: el servicio de salas rechazo la cuenta ({0})",
                     platform::RoomDisconnectCauseName(cause));
        popups->ForceCloseLastPopUp();
        Aviso(LanguageManager::Trad(cause == RoomDisconnectCause::SessionRejected ? "session_closed"
                                                                                  : "online_choose_name"),
              {}, true, "activar_message_gral");
        return;
    }
    if (!NetworkReachability::Any()) {
        buscando_ = false;
        Aviso(LanguageManager::Trad("connection_lost"), [] {
            // Emptied so that an action meant for another leave does not run after this return to
            // the menu.
            if (RoomServiceManager* m = Instance()) m->AfterDisconnection = [] {};
            TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
        }, true, "activar_message_gral");
        currentDisconnectionReasons = DisconnectionReasons::None;
        return;
    }
    // Read and cleared in one step: left in place, the reason would be taken for the cause of the
    // next disconnection.
    DisconnectionReasons reason = currentDisconnectionReasons;
    currentDisconnectionReasons = DisconnectionReasons::None;
    switch (reason) {
        case DisconnectionReasons::NormalDisconnection:
            Aviso(LanguageManager::Trad("opponent_disconnect"), [] {
                if (RoomServiceManager* m = Instance()) {
                    // Moved out before it runs, so it runs once and can itself set a new
                    // AfterDisconnection without losing it.
                    auto after = std::move(m->AfterDisconnection);
                    m->AfterDisconnection = [] {};
                    if (after) after();
                }
            }, true, "activar_message_gral");
            break;
        case DisconnectionReasons::ToPlayWithBot:
            Log::Message("Desconectado para jugar con el bot");
            if (OnMatchNotFound) OnMatchNotFound();
            break;
        case DisconnectionReasons::DisconnectOnWinOrLose:
            // Leaving from a finished match goes straight to the menu, with no notice and no
            // pending action.
            AfterDisconnection = [] {};
            TransicionManager::IniciarTransicion(TransicionManager::MENU_SCENE_NAME, 0, false);
            break;
        case DisconnectionReasons::CancelSearch:
            Aviso(LanguageManager::Trad("cancel_search"), {}, true, "activar_message_gral");
            break;
        case DisconnectionReasons::None:
            // Nobody asked for it: a search ends with a notice the player can
            // close, instead of a waiting notice that never goes; in a match
            // the rival is gone and the screens take it from there.
            if (buscando_) {
                buscando_ = false;
                if (_waitForPlayers) StopCoroutine(_waitForPlayers);
                _waitForPlayers = 0;
                Log::Warning("RoomServiceManager: conexion perdida durante la busqueda ({0})",
                             platform::RoomDisconnectCauseName(cause));
                popups->ForceCloseLastPopUp();
                Aviso(LanguageManager::Trad("connection_lost"), {}, true, "activar_message_gral");
            }
            break;
    }
}

}  // namespace game

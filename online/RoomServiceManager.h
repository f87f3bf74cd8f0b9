#pragma once
// The run-long manager of online matches: the only code that talks to the
// room service about connections and rooms. It connects, finds a two-seat room
// (random by difficulty, or named, to create or to join), waits for the rival
// under a notice the player can cancel, falls back to the bot when nobody
// comes in time or the service is full, starts the match once both
// participants exist, and disconnects with a reason whose handling decides what
// the player sees next. It pumps the room service once a frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/NetworkingPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/hosted/RoomService.h"

namespace game {

class RoomServiceManager : public platform::Component, public platform::RoomCallbacks {
public:
    enum class ConnectionType { RandomRoom = 0, CreateRoom = 1, JoinRoom = 2 };
    enum class ConnectionStatus { WaitingForConnection = 0, ConnectedWithRealPlayer = 1, ConnectedWithBot = 2 };
    enum class DisconnectionReasons { None = 0, NormalDisconnection = 1, ToPlayWithBot = 2, DisconnectOnWinOrLose = 3,
                                      CancelSearch = 4 };

    static RoomServiceManager* Instance() { return instance_; }
    // The room service this manager talks to: the installed one, else its own
    // in-process default, where nobody else ever joins.
    static platform::IRoomService* Servicio();

    RoomServiceManager() { wantsLateUpdate_ = false; }
    ~RoomServiceManager() override;

    std::vector<platform::Ref<NetworkingPlayer>> players;
    platform::Ref<NetworkingPlayer> myPlayer;
    platform::Ref<NetworkingPlayer> otherPlayer;
    bool betaTesters = false;
    std::function<void()> OnMatchNotFound = [] {};
    int timeToStop = 10;
    // Seconds StartMatch waits for both participants before the rival counts as gone.
    float tiempoMaximoParticipantes = 10;
    ConnectionType currentType = ConnectionType::RandomRoom;
    ConnectionStatus currentConnectionStatus = ConnectionStatus::WaitingForConnection;
    DisconnectionReasons currentDisconnectionReasons = DisconnectionReasons::None;
    std::string customRoomName;
    platform::RoomProperties RandomRoomProperties{{"RandomRoom", true}, {"Difficulty", std::int32_t{0}}};
    int _waitForPlayers = 0;
    int _waitForBot = 0;
    std::function<void()> AfterDisconnection = [] {};

    // The vote round of the match: grows at every vote, so a message of an
    // earlier round is told apart.
    int ronda = 0;
    // Rank points taken as the stake when the match started, given back as
    // they are by the results.
    int apuestaTomada = 0;
    bool apuestaPendiente = false;

    void Connect(ConnectionType type, const std::string& roomName);
    void CancelSearch();
    void Disconnect(std::function<void()> onDisconnect, DisconnectionReasons reasons);
    void DisconnectBot();
    // A search is under way: from Connect to the match, the bot or its end.
    bool Buscando() const { return buscando_; }
    // The bot was made locally: the manager keeps it as the rival.
    void AdoptarBot(NetworkingPlayer* bot);

    // Room-service callbacks.
    void OnConnectedToMaster() override;
    void OnDisconnected(platform::RoomDisconnectCause cause) override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(short returnCode, const std::string& message) override;
    void OnJoinRoomFailed(short returnCode, const std::string& message) override;
    void OnJoinRandomFailed(short returnCode, const std::string& message) override;

    // Internal steps, public for the creator and for tests.
    void CreateCustomRoom(const std::string& levelName);
    void CreateRandomRoom();
    void StartMatch();
    void GetPlayers();
    // The local client asks for its own participant (once per room).
    void CrearParticipantePropio();
    // Participants made by the room service.
    void RegistrarParticipante(NetworkingPlayer* p);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Routine WaitForPlayers();
    platform::Routine FalseWait();
    platform::Routine EsperarParticipantes();
    void Aviso(const std::string& text, std::function<void()> action, bool closable, const std::string& style);
    void ParticipanteDestruido(const platform::RoomObject& object);
    void ParticipanteCreado(const platform::RoomObject& object);

    // A notice raised while the scene changes, shown once the next scene is up
    // (the scene being left takes its popup layer with it).
    struct AvisoPendiente {
        std::string text;
        std::function<void()> action;
        bool closable = true;
        std::string style;
    };
    std::optional<AvisoPendiente> avisoPendiente_;
    bool buscando_ = false;
    bool leerRivalPropio_ = false;
    bool participantePropio_ = false;
    platform::IRoomService* servicio_ = nullptr;
    static inline RoomServiceManager* instance_ = nullptr;
};

}  // namespace game

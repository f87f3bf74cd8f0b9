#pragma once
// What every room-service client does the same way, whatever carries its
// messages: the connection state, the room as the service told it, objects,
// views with held calls, and delivery inside Pump(). A transport sends payloads
// and feeds what arrives into the inbox, from any thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/hosted/RoomProtocol.h"
#include "platform/hosted/RoomService.h"

namespace platform {

class RoomClientBase : public IRoomService {
public:
    RoomClientBase();
    ~RoomClientBase() override;

    void Pump() override;
    void AddCallbacks(RoomCallbacks* callbacks) override;
    void RemoveCallbacks(RoomCallbacks* callbacks) override;
    bool Connect() override;
    void Disconnect() override;
    RoomClientState State() const override { return state_; }
    void SetNickname(const std::string& nickname) override;
    std::string Nickname() const override { return nickname_; }
    void SetSessionToken(const std::string& token) override;
    void JoinRandomRoom(const RoomProperties& expected, int maxPlayers) override;
    void CreateRoom(const std::string& name, const RoomOptions& options) override;
    void JoinRoom(const std::string& name) override;
    void LeaveRoom() override;
    void SetRoomOpen(bool open) override;
    const RoomInfo& Room() const override { return room_; }
    const std::vector<RoomPlayer>& Players() const override { return players_; }
    int LocalActor() const override { return localActor_; }
    int MasterActor() const override { return master_; }
    void RegisterTemplate(const std::string& name, RoomTemplate make) override;
    int Instantiate(const std::string& templateName, const RoomArgs& data = {}) override;
    void Destroy(int viewId) override;
    std::vector<RoomObject> Objects() const override;
    void RegisterView(int viewId, RoomCallHandler handler) override;
    void UnregisterView(int viewId) override;
    int ViewOwner(int viewId) const override;
    bool Call(int viewId, const std::string& method, const RoomArgs& args,
              RoomCallTarget target = RoomCallTarget::AllBuffered) override;

    // Held calls are bounded: per view and in all.
    static constexpr size_t kMaxHeldPerView = 64;
    static constexpr size_t kMaxHeld = 256;

protected:
    // The transport. Open starts a connection for `epoch` (Hello is sent by
    // the base); Send queues a payload on the open connection; Close ends it
    // quietly (the base reports it).
    virtual void TransportOpen(std::uint64_t epoch) = 0;
    virtual void TransportSend(std::string payload) = 0;
    virtual void TransportClose() = 0;
    // Runs at the start of every Pump().
    virtual void BeforePump() {}
    // Whether a secret (the session token) may travel on this transport.
    virtual bool TransportKeepsSecrets() const { return true; }

    // From the transport, any thread: a payload, or the connection's end.
    void Arrived(std::uint64_t epoch, std::string payload);
    void Ended(std::uint64_t epoch, RoomDisconnectCause cause);

    std::string logPrefix_ = "Rooms client";

private:
    struct Incoming {
        std::uint64_t epoch = 0;
        bool ended = false;
        bool requested = false;  // the answer of a Disconnect()
        RoomDisconnectCause cause = RoomDisconnectCause::None;
        std::string payload;
    };
    void Apply(const RoomMessage& m);
    void ApplyEnd(const Incoming& in);
    void ClearRoom();
    void DestroyObject(int viewId);
    void Dispatch(const RoomCall& call);
    void Send(const RoomMessage& m);
    template <class F>
    void Notify(F&& f);
    void Queue(Incoming in);
    // False (answered by a failure in the next Pump) unless connected and out of a room.
    bool ReadyForRoom(int kind);
    bool Connected() const { return state_ == RoomClientState::Connected || state_ == RoomClientState::JoiningRoom || state_ == RoomClientState::InRoom; }

    std::mutex inboxMutex_;
    std::deque<Incoming> inbox_;
    std::atomic<std::uint64_t> epoch_{0};
    RoomDisconnectCause refusedCause_ = RoomDisconnectCause::None;
    std::string refusedWhy_;
    static constexpr int kMaxLoggedWarnings = 20;
    int warnings_ = 0;  // on this connection
    // What peers send that this client drops: logged whole up to the same
    // count, then only counted, so a flooding peer costs a bounded log.
    bool LogDropped();
    long dropped_ = 0;  // on this connection
    std::string sessionToken_;  // never logged

    RoomClientState state_ = RoomClientState::Disconnected;
    std::string nickname_;
    RoomInfo room_;
    std::vector<RoomPlayer> players_;
    int localActor_ = 0;
    int master_ = 0;
    int nextView_ = 1;
    std::map<int, RoomObject> objects_;
    std::map<std::string, RoomTemplate> templates_;
    std::map<int, RoomCallHandler> views_;
    std::map<int, std::deque<RoomCall>> held_;
    size_t heldCount_ = 0;
    std::deque<RoomCall> ready_;  // released by RegisterView, delivered in the next Pump
    std::vector<RoomCallbacks*> callbacks_;
    std::set<RoomCallbacks*> removed_;
};

}  // namespace platform

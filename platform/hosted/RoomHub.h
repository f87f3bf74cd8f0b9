#pragma once
// The rooms themselves: matching, names, actors, the master client, networked
// objects, the buffer, sender stamping and every check on what a client sends.
// Transport-free and single-threaded: the in-process service calls it directly,
// the room server from its network thread. Peers are numbered by the hub; what
// it says to a peer goes out through `send` (a payload, no length prefix), and
// `close` asks the transport to end a peer's connection (after which the hub has
// already forgotten it).
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/hosted/RoomProtocol.h"

namespace platform {

class RoomHub {
public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        int maxClients = 1000;
        double timeoutSeconds = kDefaultRoomTimeoutSeconds;  // 0: no one is ever declared silent
        size_t maxBufferedCalls = 1024;  // per room; the oldest call goes first
        std::string logPrefix = "Rooms";  // developer log lines begin with it
        // Where those lines go; empty: the developer log (main-thread users only).
        std::function<void(LogLevel, const std::string&)> log;
    };
    using Send = std::function<void(int peer, std::string payload)>;
    using Close = std::function<void(int peer)>;

    RoomHub(Options options, Send send, Close close);
    ~RoomHub();
    RoomHub(const RoomHub&) = delete;
    RoomHub& operator=(const RoomHub&) = delete;

    // A new connection; it must say Hello before anything else.
    int AddPeer();
    // One received payload.
    void Receive(int peer, std::string_view payload);
    // The transport skipped a frame over kMaxMessageBytes.
    void Oversized(int peer, std::uint32_t bytes);
    // The transport lost the peer (closed, reset); it leaves its room.
    void RemovePeer(int peer, const char* why);
    // Declares peers silent past the time-out gone (and closes them).
    void Sweep(Clock::time_point now);
    // The peer was heard from (anything it sends counts).
    void Touch(int peer, Clock::time_point now);

    const Options& options() const { return options_; }
    size_t PeerCount() const { return peers_.size(); }
    size_t RoomCount() const { return rooms_.size(); }
    // Counters for diagnostics and benchmarks.
    std::uint64_t refusals() const { return refusals_; }

private:
    struct Object {
        int owner = 0;
        std::string templateName;
        RoomArgs data;
    };
    struct Buffered {
        bool isObject = false;
        int viewId = 0;
        int sender = 0;
        std::string payload;
    };
    struct Room {
        std::string name;
        std::uint64_t order = 0;
        int maxPlayers = 2;
        bool open = true, visible = true, everFull = false;
        RoomProperties props;
        std::vector<std::string> lobbyKeys;
        int nextActor = 1;
        int master = 0;
        std::map<int, int> actors;  // actor -> peer
        std::map<int, Object> objects;
        std::deque<Buffered> buffer;
        bool trimmedLogged = false;
    };
    struct Peer {
        bool welcomed = false;
        std::string nickname;
        std::string room;  // "" outside a room
        int actor = 0;
        Clock::time_point lastHeard;
    };

    void Handle(int peer, Peer& p, RoomMessage& m);
    void Refuse(int peer, const std::string& why);
    void Fail(int peer, int kind, short code, const std::string& message);
    void Enter(int peer, Peer& p, Room& room, bool created);
    void Leave(int peer, Peer& p, bool tellPeer);
    void SendTo(int peer, const RoomMessage& m);
    void SendPayload(int peer, const std::string& payload);
    void Broadcast(const Room& room, const std::string& payload, int exceptActor = 0);
    std::string NewRoomName();
    bool Matches(const Room& room, const RoomProperties& expected, int maxPlayers) const;
    void Drop(int peer, RoomDisconnectCause cause, const char* why);
    template <class... Args>
    void Say(LogLevel level, std::string_view pattern, const Args&... args);

    Options options_;
    Send send_;
    Close close_;
    std::map<int, Peer> peers_;
    std::map<std::string, Room> rooms_;  // by canonical name
    int nextPeer_ = 1;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t refusals_ = 0;
    std::mt19937_64 random_;
};

}  // namespace platform

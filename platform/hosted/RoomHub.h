#pragma once
// The rooms themselves: matching, names, actors, the master client, networked
// objects, the buffer, sender stamping and every check on what a client sends.
// Transport-free and single-threaded: the in-process service calls it directly,
// the room server from its network thread. Peers are numbered by the hub; what
// it says to a peer goes out through `send` (a payload, no length prefix), and
// `close` asks the transport to end a peer's connection (after which the hub has
// already forgotten it).
//
// What one client may make the hub hold is bounded: its objects (count and
// bytes) and its buffered calls count against its own budget, a room's buffer
// against the room's, and the oldest buffered calls go first. Refusals are
// counted per peer: its first one is logged, then a count at most every
// refusalLogSeconds.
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
        size_t maxBufferedBytes = 256 * 1024;  // per room, objects included
        int maxObjectsPerPlayer = 8;
        size_t maxHeldBytesPerPlayer = 64 * 1024;  // its objects and buffered calls
        double refusalLogSeconds = 10.0;
        // Set: a hello must carry a back-end session, which this is asked to
        // check (it answers later through SessionChecked()), and the player is
        // named by its account's display name. Unset: any hello is welcome,
        // under the nickname it brings.
        std::function<void(int peer, const std::string& token)> checkSession;
        std::string logPrefix = "Rooms";  // developer log lines begin with it
        // Where those lines go; empty: the developer log (main-thread users only).
        std::function<void(LogLevel, const std::string&)> log;
    };
    // The answer to a session check: a refusal cause (and why), or the name.
    struct Account {
        RoomDisconnectCause refusal = RoomDisconnectCause::None;
        std::string displayName;
        std::string why;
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
    // The answer to checkSession for that peer (ignored once it is gone).
    void SessionChecked(int peer, const Account& account);

    const Options& options() const { return options_; }
    size_t PeerCount() const { return peers_.size(); }
    size_t RoomCount() const { return rooms_.size(); }
    // Counters for diagnostics and benchmarks.
    std::uint64_t refusals() const { return refusals_; }
    // Payload bytes held for every room's objects and buffer.
    size_t HeldBytes() const { return heldBytes_; }

private:
    // Its data lives in its buffered creation only.
    struct Object {
        int owner = 0;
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
        size_t bufferBytes = 0, bufferedCalls = 0;
        struct Held {
            int objects = 0;
            size_t bytes = 0;
        };
        std::map<int, Held> held;  // by actor
        bool trimmedLogged = false;
    };
    struct Peer {
        bool welcomed = false;
        std::string nickname;
        std::string room;  // "" outside a room
        int actor = 0;
        Clock::time_point lastHeard;
        bool checking = false;  // its session is being checked
        bool named = false;     // named by its account: no other nickname
        // Refusals: the first is logged, the rest counted into a summary.
        bool refusalLogged = false;
        std::uint64_t unlogged = 0;
        std::string lastRefusal;
        Clock::time_point lastRefusalLog;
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
    // `tell` is the reason the peer is given (`why` when empty).
    void Drop(int peer, RoomDisconnectCause cause, const std::string& why, const std::string& tell = {});
    void Welcome(int peer, Peer& p, std::string nickname);
    int Admitted() const;
    std::string Who(int peer, const Peer& p) const;
    void LogRefusals(int peer, Peer& p, Clock::time_point now);
    static size_t Cost(const Buffered& b);
    void Buffer(Room& room, Buffered b);
    void Uncount(Room& room, const Buffered& b);
    template <class Pred>
    void Unbuffer(Room& room, Pred pred);
    // Drops the oldest buffered call of `sender` (any sender when 0); false when none.
    bool DropOldestCall(Room& room, int sender);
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
    size_t heldBytes_ = 0;
    std::mt19937_64 random_;
};

}  // namespace platform

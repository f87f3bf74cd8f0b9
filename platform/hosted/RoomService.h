#pragma once
// The real-time room service as the game sees it: a connection, two-seat (or
// larger) rooms found at random by properties or by name, the players of the
// room with their actor numbers and nicknames, a master client, networked
// objects made from named templates on every client, and remote calls by
// method name on networked views.
//
// Two implementations share this contract (and one test suite):
// - LocalRoomService (LocalRoomService.h): in-process; clients made from one
//   LocalRoomHub meet each other. The game's default when no room server is
//   configured: its single client never meets a human, so a search ends in the
//   game's bot fallback.
// - NetRoomService (NetRoomService.h): a client of the room server inside
//   zunquenzo-server, over TCP.
//
// Threading and delivery. Every operation is called on the main thread and
// returns at once. Nothing it causes is reported inside the call: every
// callback, every object creation or destruction and every remote call
// (including the sender's own copy) is delivered inside a later Pump(), which
// the game calls once a frame on the main thread. State that the queries below
// return (players, master, room, views) also changes only inside Pump(), just
// before the callback that reports the change, so queries and callbacks agree.
// (Only State() moves at once on Connect() and Disconnect(): to Connecting and
// to Disconnected, so a new Connect() may follow a Disconnect() right away.)
//
// Actors and views. On joining a room every client gets an actor number, unique
// in that room and never reused there (the first player is 1). A networked
// view is addressed by an int32 id:
// - scene views: ids 1..kMaxSceneViewId, fixed by the game on scene objects and
//   equal on every client; they belong to the room's current master client;
// - object views: the id of a networked object, allocated by its creator as
//   actor * kViewIdsPerActor + n (n from 1); they belong to that actor.
// The server (or hub), not the client, stamps each remote call with its
// sender's actor number (RoomCall::senderActor). It refuses a call on an
// object view the sender does not own, a message over kMaxMessageBytes, a
// string over kMaxStringBytes and an array over kMaxArrayItems; each refusal
// is a developer log line (and a warning to the sender), and the room goes on.
// Calls on scene views are accepted from any player of the room (the lobby's
// votes and the results' rematch come from both players): receivers that take
// a message only from the master, or only from a view's owner, compare
// senderActor with MasterActor() / ViewOwner(), which the service keeps.
//
// Held calls. A call for a scene view, or for a live object whose copy has not
// registered a handler yet, is held (in order, bounded) until RegisterView()
// for that id, then delivered in the next Pump(). Calls for a view that does not
// exist are dropped with a developer log line.
//
// Rooms. A room is open to new joiners until it is full or its master closes
// it; once it has been full it stays closed (a started match is never joined
// by a stranger, nor its buffer replayed to one). Room names are trimmed and
// upper-cased: 1..kMaxRoomNameChars ASCII letters or digits (create "abc", join
// "ABC"); an empty name on create lets the service name the room. Nicknames are
// cut to kMaxNicknameChars characters, with control characters and markup
// (<...>) removed, by the service for every player.
//
// Buffer. A buffered call is delivered to every player in the room (the sender
// included) and kept in the room's buffer; a later joiner gets, right after
// its OnJoinedRoom(), every live object (in creation order) and every buffered
// call, in their original order. When a player leaves, its objects are
// destroyed on every client and every buffered call it sent, or that targets
// its objects, is dropped. Unbuffered calls reach the players in the room now.
//
// Disconnections. Every Disconnect() is answered by exactly one
// OnDisconnected(RoomDisconnectCause::ClientRequest), even when not connected.
// A connection the client did not end is reported once with its cause. Either
// way, the local copies of the room's objects are destroyed first and the room
// state is cleared. A peer that goes silent is declared gone within the
// service's time-out (10 s by default; configurable for tests).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Limits that the service enforces.
inline constexpr int kMaxMessageBytes = 4096;   // one encoded message
inline constexpr int kMaxStringBytes = 256;     // one string argument or property
inline constexpr int kMaxArrayItems = 16;       // one array argument, or arguments of a call
inline constexpr int kMaxNicknameChars = 25;    // characters (UTF-8 code points), as a display name
inline constexpr int kMaxRoomNameChars = 20;    // ASCII letters and digits
inline constexpr int kMaxSceneViewId = 999;
inline constexpr int kViewIdsPerActor = 1000;
inline constexpr double kDefaultRoomTimeoutSeconds = 10.0;

// A boxed value: a remote-call argument, a room property or instantiation
// data. Ints are int32 (enums travel as their int value), floats are float32.
using RoomValue = std::variant<std::monostate, bool, std::int32_t, float, std::string,
                               std::vector<std::string>, std::vector<std::int32_t>,
                               std::vector<float>>;
using RoomArgs = std::vector<RoomValue>;
using RoomProperties = std::map<std::string, RoomValue>;

// Typed reads of an argument: false when the index is missing or of another type.
bool RoomArg(const RoomArgs& args, size_t index, bool& out);
bool RoomArg(const RoomArgs& args, size_t index, std::int32_t& out);
bool RoomArg(const RoomArgs& args, size_t index, float& out);
bool RoomArg(const RoomArgs& args, size_t index, std::string& out);
bool RoomArg(const RoomArgs& args, size_t index, std::vector<std::string>& out);
bool RoomArg(const RoomArgs& args, size_t index, std::vector<std::int32_t>& out);

// Why a connection ended.
enum class RoomDisconnectCause {
    None = 0,
    ClientRequest = 1,       // Disconnect() was called
    MaxConcurrentUsers = 2,  // the service refused the client: its client limit is reached
    ConnectFailed = 3,       // no service at the configured address
    Timeout = 4,             // the service went silent
    ServerClosed = 5,        // the service closed the connection
    ProtocolError = 6,       // the other side spoke a version or form we do not understand
    SessionRejected = 7,     // the service takes only players with a valid session of its back end
    NoDisplayName = 8,       // the session's account has no display name to play under
};
const char* RoomDisconnectCauseName(RoomDisconnectCause cause);

// Answer codes of failed room operations (OnCreateRoomFailed, OnJoinRoomFailed,
// OnJoinRandomFailed).
namespace RoomCode {
inline constexpr short Ok = 0;
inline constexpr short NotConnected = 32701;      // not connected, or already in a room
inline constexpr short InvalidName = 32702;       // the room name breaks the rules above
inline constexpr short RoomExists = 32766;        // create: the name is taken
inline constexpr short RoomFull = 32765;          // join: no seat left
inline constexpr short RoomClosed = 32764;        // join: closed to new joiners
inline constexpr short RoomNotFound = 32758;      // join: no room of that name
inline constexpr short NoMatchFound = 32760;      // random join: no open room matches
inline constexpr short InvalidOptions = 32703;    // a player limit or property over the limits
}  // namespace RoomCode

struct RoomPlayer {
    int actor = 0;
    std::string nickname;  // as the service cleaned it
    bool isMaster = false;
    bool isLocal = false;
};

struct RoomOptions {
    int maxPlayers = 2;  // 1..16
    bool isVisible = true;  // random joins may find it
    bool isOpen = true;
    RoomProperties properties;           // every room property
    std::vector<std::string> lobbyKeys;  // the properties random joins match on
};

struct RoomInfo {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = false;
    RoomProperties properties;
};

// One networked object as this client knows it.
struct RoomObject {
    int viewId = 0;
    int ownerActor = 0;
    std::string templateName;
    RoomArgs data;  // instantiation data
    bool isMine = false;
};

// One remote call as delivered.
struct RoomCall {
    int viewId = 0;
    std::string method;
    RoomArgs args;
    int senderActor = 0;  // stamped by the service
};

enum class RoomCallTarget {
    AllBuffered,  // every player, the sender included, and kept in the room's buffer
    All,          // every player now in the room, the sender included
    Others,       // every other player now in the room
};

// Connection and room callbacks; every one runs inside Pump(). Override what
// you need.
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(RoomDisconnectCause /*cause*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(short /*returnCode*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(short /*returnCode*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(short /*returnCode*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const RoomPlayer& /*player*/) {}
    // The player is already gone from Players(); its objects are destroyed.
    virtual void OnPlayerLeftRoom(const RoomPlayer& /*player*/) {}
    virtual void OnMasterClientSwitched(const RoomPlayer& /*newMaster*/) {}
    virtual void OnRoomOpenChanged(bool /*isOpen*/) {}
};

// Makes and unmakes this client's copy of a networked object. `create` runs
// inside Pump() when the object appears (the creator's own copy included) and
// normally registers a handler for object.viewId; `destroy` runs inside
// Pump() when the object goes (destroyed by its owner, the owner left, or this
// client left the room or disconnected).
struct RoomTemplate {
    std::function<void(const RoomObject&)> create;
    std::function<void(const RoomObject&)> destroy;
};

using RoomCallHandler = std::function<void(const RoomCall&)>;

enum class RoomClientState { Disconnected, Connecting, Connected, JoiningRoom, InRoom };

class IRoomService {
public:
    virtual ~IRoomService() = default;

    // Delivers everything that arrived since the last Pump(). Main thread,
    // once a frame. Events caused by a call made inside Pump() wait for the
    // next Pump().
    virtual void Pump() = 0;

    // Callbacks (not owned; remove before destroying). Safe to add or remove
    // inside a callback.
    virtual void AddCallbacks(RoomCallbacks* callbacks) = 0;
    virtual void RemoveCallbacks(RoomCallbacks* callbacks) = 0;

    // Connection. Connect() with the service's stored settings: answered by
    // OnConnectedToMaster() or OnDisconnected(cause). False (and no answer)
    // when already connected or connecting.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual RoomClientState State() const = 0;
    bool IsConnected() const { return State() != RoomClientState::Disconnected && State() != RoomClientState::Connecting; }
    bool InRoom() const { return State() == RoomClientState::InRoom; }

    // The local player's nickname (cleaned at once, as the service will);
    // may be set before or after connecting.
    virtual void SetNickname(const std::string& nickname) = 0;
    virtual std::string Nickname() const = 0;
    // The back end's session token, sent with the next Connect(). A service
    // that runs beside a back end takes only players with a valid session and
    // names them by their account's display name (Nickname() then reads it
    // once connected); the in-process service keeps the local nickname.
    virtual void SetSessionToken(const std::string& token) = 0;

    // Rooms; each answered by OnJoinedRoom() (after OnCreatedRoom() for a
    // created room) or by its failure callback. A random join matches an open,
    // visible room, not full, whose lobby properties hold every expected
    // key with an equal value, and (when maxPlayers > 0) the same player limit.
    virtual void JoinRandomRoom(const RoomProperties& expected, int maxPlayers) = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void LeaveRoom() = 0;  // answered by OnLeftRoom()
    // Master client only: open or close the room to new joiners. A room that
    // has been full never opens again.
    virtual void SetRoomOpen(bool open) = 0;

    // The current room; empty values outside a room.
    virtual const RoomInfo& Room() const = 0;
    virtual const std::vector<RoomPlayer>& Players() const = 0;  // by actor number
    virtual int LocalActor() const = 0;                          // 0 outside a room
    virtual int MasterActor() const = 0;                         // 0 outside a room
    bool IsMasterClient() const { return InRoom() && LocalActor() == MasterActor(); }
    // The nickname of an actor of the room, "" when none.
    std::string NicknameOf(int actor) const;

    // Networked objects. Templates are registered by name on every client
    // (for example "NetworkingInstance/PlayerNet"). Instantiate() returns the
    // new object's view id at once (0 outside a room or with an over-long
    // argument); the object is created on every client, its creator
    // included, inside a later Pump(). Destroy() is for the owner only.
    virtual void RegisterTemplate(const std::string& name, RoomTemplate make) = 0;
    virtual int Instantiate(const std::string& templateName, const RoomArgs& data = {}) = 0;
    virtual void Destroy(int viewId) = 0;
    // Live objects of the room on this client.
    virtual std::vector<RoomObject> Objects() const = 0;

    // Views: a handler per view id, for scene views and for objects. Calls held
    // for the id are delivered in the next Pump().
    virtual void RegisterView(int viewId, RoomCallHandler handler) = 0;
    virtual void UnregisterView(int viewId) = 0;
    // Owner of a view: the object's owner, the master for a scene view; 0 when
    // unknown or outside a room.
    virtual int ViewOwner(int viewId) const = 0;
    bool IsMine(int viewId) const { return LocalActor() != 0 && ViewOwner(viewId) == LocalActor(); }
    static bool IsSceneView(int viewId) { return viewId >= 1 && viewId <= kMaxSceneViewId; }

    // A remote call by method name. False (with a developer log line) outside
    // a room, on a view this client may not call, or over the limits; the
    // service checks again.
    virtual bool Call(int viewId, const std::string& method, const RoomArgs& args,
                      RoomCallTarget target = RoomCallTarget::AllBuffered) = 0;
};

// The room service the game uses: the one installed, else none. Not owned.
class RoomService {
public:
    static IRoomService* Current();
    static void Install(IRoomService* service);
};

// Clean-ups the service applies, for displays that want the same rules.
// Nickname: control characters, markup (<...>) and invalid UTF-8 removed,
// spaces trimmed, cut to kMaxNicknameChars code points.
std::string CleanNickname(const std::string& nickname);
// Room name: trimmed and upper-cased; "" when it is not 1..kMaxRoomNameChars
// ASCII letters or digits.
std::string CanonicalRoomName(const std::string& name);

}  // namespace platform
